// A later start of the program, as far as the stored password goes: a process of its own, with
// its own connection to the session bus, on a settings folder and keyring service a test names.
//   pelikon_store_probe SETTINGS_FOLDER KEYRING_SERVICE write PASSWORD
//   pelikon_store_probe SETTINGS_FOLDER KEYRING_SERVICE read
//   pelikon_store_probe SETTINGS_FOLDER KEYRING_SERVICE read-direct
// `read` prints the password `pasw` reads as (UTF-8, nothing when none is stored). Status 1
// with the store's error on stderr when it fails, 2 for a wrong command line. `read-direct`
// reads as the program does, the Secret Service asked first, and prints after the password a
// line saying whether libsecret was loaded into the process.
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <chrono>
#include <cstdio>

#include "base/settings_store.h"
#include "base/store_error.h"
#include "base/values_in_effect.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool write = args.size() == 5 && args[3] == QLatin1String("write");
    const bool direct = args.size() == 4 && args[3] == QLatin1String("read-direct");
    const bool read = direct || (args.size() == 4 && args[3] == QLatin1String("read"));
    if (!write && !read) {
        std::fputs(
            "usage: pelikon_store_probe FOLDER SERVICE write PASSWORD | read | read-direct\n",
            stderr);
        return 2;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, args[1]);
    pelikon::SettingsStore::Options options;
    options.keyringService = args[2];
    options.keyringTimeout = std::chrono::seconds(10);
    options.readKeyringDirectly = direct;
    pelikon::SettingsStore store(options);
    try {
        if (write) {
            store.Write(pelikon::settings::kPassword, args[4]);
        } else {
            std::fputs(store.Read(pelikon::settings::kPassword).toUtf8(), stdout);
            if (direct) {
                QFile maps(QStringLiteral("/proc/self/maps"));
                const bool loaded =
                    maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libsecret");
                std::fputs(loaded ? "\nlibsecret loaded" : "\nlibsecret not loaded", stdout);
            }
        }
    } catch (const pelikon::StoreError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
