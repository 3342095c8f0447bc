// A message sent from the command line is the message the send dialog sends: the same request,
// byte for byte, and the same history row.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

using test::SendDialogTest;

TEST_F(SendDialogTest, TheCommandLineSendsWhatTheDialogSends) {
    const int clients = add(0, QStringLiteral("Клиенты"));
    add(clients, QStringLiteral("Анна"), QStringLiteral("79161112233"));
    add(clients, QStringLiteral("Борис"), QStringLiteral("79031112233"));
    const QString text = QStringLiteral("Скидка 10%? Да = да & нет\nдо пятницы");
    prepareFor(clients);
    send(text);
    const std::string fromDialog = sendRequest().target;
    ASSERT_EQ(historyRows(), 1);
    const QString dialogTo = history(2);
    const QString dialogText = history(3);
    const QString sender = senderBox().currentText();

    // The user's own profile, as the command line finds it: the same gateway and login.
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Orlund"))));
    QFile settings(home.filePath(QStringLiteral("config/Orlund/pelko.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[General]\nweb=%1\nlogin=%2\npasw=\n")
                       .arg(QString::fromStdString(server_.baseUrl()), test::kDemo)
                       .toUtf8());
    settings.close();
    server_.clearRecord();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PELIKON_PROGRAM),
                  {"send", "--group", "Клиенты", "--sender", sender, "--yes", "--password-stdin",
                   "--database", data_.filePath(QStringLiteral("pelko.lst"))});
    ASSERT_TRUE(process.waitForStarted());
    process.write("demo\n" + text.toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    EXPECT_EQ(sendRequest().target, fromDialog);
    ASSERT_EQ(historyRows(), 2);
    EXPECT_EQ(history(2), dialogTo);
    EXPECT_EQ(history(3), dialogText);
}

}  // namespace
}  // namespace pelikon
