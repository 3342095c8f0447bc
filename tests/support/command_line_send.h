// `pelikon send` to a group, run as the user's own profile runs it beside the windows: the same
// gateway, login and book, the password and the text on standard input.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>

namespace pelikon::test {

// Returns void because the ASSERT macros need it. A failed one leaves only this function, so the
// caller's test runs on unless it checks for a fatal failure.
inline void sendGroupFromCommandLine(const QString& program, const std::string& gatewayUrl,
                                     const QString& login, const QString& book,
                                     const QString& group, const QString& sender,
                                     const QString& text) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Orlund"))));
    QFile settings(home.filePath(QStringLiteral("config/Orlund/pelko.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The password is left empty here, as it comes on standard input. Both values go in with a
    // single arg() call, so a percent sign in the address is not taken for a place to fill.
    settings.write(QStringLiteral("[General]\nweb=%1\nlogin=%2\npasw=\n")
                       .arg(QString::fromStdString(gatewayUrl), login)
                       .toUtf8());
    // Closing writes the buffered text out before the program starts and reads it.
    settings.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    process.setProcessEnvironment(env);
    process.start(program,
                  {QStringLiteral("send"), QStringLiteral("--group"), group,
                   QStringLiteral("--sender"), sender, QStringLiteral("--yes"),
                   QStringLiteral("--password-stdin"), QStringLiteral("--database"), book});
    ASSERT_TRUE(process.waitForStarted());
    // The first line is the password and the rest is the text. Closing the channel marks the end
    // of the text; a program reading to the end would otherwise wait until the 60 seconds ran out.
    process.write("demo\n" + text.toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

}  // namespace pelikon::test
