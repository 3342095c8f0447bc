// The demo where no keyring answers: the session bus address leads nowhere. A process of its
// own, as the bus is connected once per process. The demo keeps its password in memory for the
// run, so it signs in by itself, as the program's self-check does too.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>

#include "app/demo_run.h"
#include "base/password_vault.h"
#include "gateway/core/account.h"
#include "gateway/ui/sign_in_dialog.h"
#include "support/box_recorder.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

constexpr int kCapMs = 60000;  // a cap on waiting for the service, not a speed target

class DemoNoKeyring : public ::testing::Test {
  protected:
    // Before any keyring job of the process: the bus address is read on first use.
    void SetUp() override {
        ASSERT_TRUE(busDir_.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busDir_.filePath("no-bus").toUtf8());
        // Really no keyring, so nothing below can pass through one.
        ASSERT_FALSE(PasswordVault(keyring_, std::chrono::seconds(10))
                         .write(QStringLiteral("probe"), QStringLiteral("probe"))
                         .ok());
    }

    DemoRun::Options demoOptions(bool reset) const {
        DemoRun::Options options;
        options.paths = demo::Paths::under(data_.path());
        options.reset = reset;
        options.keyringService = keyring_;
        return options;
    }

    QByteArray settingsFile() const {
        QFile file(settings_.path() + QStringLiteral("/Orlund/pelko-demo.conf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir busDir_;
    test::TempSettings settings_;
    QTemporaryDir data_;
    const QString keyring_ = test::uniqueKeyringService();
    test::BoxRecorder boxes_;
};

TEST_F(DemoNoKeyring, SignsInByItselfWithAPasswordOfTheRunThatTheWelcomeTells) {
    // The first start, a later one (the password of the first is gone with its process) and a
    // reset, which no keyring can refuse for the demo.
    struct Start {
        const char* what;
        bool reset;
    };
    std::string earlier;
    for (const Start start : {Start{"first", false}, Start{"later", false}, Start{"reset", true}}) {
        SCOPED_TRACE(start.what);
        boxes_.boxes.clear();
        std::unique_ptr<DemoRun> run;
        ASSERT_NO_THROW(run = std::make_unique<DemoRun>(demoOptions(start.reset)));
        ProgramWindows::Options options = run->programOptions();
        options.main.trayAvailable = true;
        auto windows = std::make_unique<ProgramWindows>(options);
        // Should the start-up sign-in ask instead, it is noted and closed, not left to hang.
        TForm6& signIn = *windows->dialogs().signIn;
        bool asked = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!signIn.isVisible()) return;
            asked = true;
            signIn.done(-1);
        });
        watch.start(20);
        windows->start();
        run->started(windows->main());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return asked ||
                       windows->objects().account.signedInLogin() == QLatin1String(demo::kLogin);
            },
            kCapMs));
        watch.stop();
        EXPECT_FALSE(asked) << "the start-up sign-in asked for the password";
        EXPECT_EQ(windows->objects().account.signedInLogin(), QLatin1String(demo::kLogin));

        const std::optional<emulator::Account> account = run->service().account(demo::kLogin);
        ASSERT_TRUE(account.has_value());
        EXPECT_NE(account->password, earlier);
        earlier = account->password;
        // The welcome tells this run's password; nothing else is shown.
        ASSERT_EQ(boxes_.boxes.size(), 1);
        EXPECT_TRUE(boxes_.boxes.front().text.contains(QString::fromStdString(account->password)));
        EXPECT_EQ(boxes_.boxes.front().icon, BoxIcon::Information);
        // Never on disk.
        const QByteArray file = settingsFile();
        EXPECT_TRUE(file.contains("login=demo@pelikon.example")) << file.toStdString();
        EXPECT_FALSE(file.contains(QByteArray::fromStdString(account->password)));
        windows.reset();
    }
}

TEST_F(DemoNoKeyring, TheSelfCheckPasses) {
    QProcess check;
    // The bus that leads nowhere (set above) goes to the program too.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ASSERT_TRUE(env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).contains(busDir_.path()));
    check.setProcessEnvironment(env);
    check.start(QStringLiteral(PELIKON_PROGRAM),
                {QStringLiteral("--demo"), QStringLiteral("--self-check")});
    ASSERT_TRUE(check.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(check.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(check.readAllStandardError());
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Самопроверка пройдена"))) << out.toStdString();
}

}  // namespace
}  // namespace pelikon
