#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace pelikon::test {

// The environment a command runs in from a test: the test's own profile folders under `home`
// and no display at all, as a script on a server runs Pelikon.
inline QProcessEnvironment commandLineEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

}  // namespace pelikon::test
