// The demo inside the process: its profile, the embedded service, the demo's notices and the
// way out of a damaged demo profile.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include "app/demo_run.h"
#include "base/program_profile.h"
#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/sender_list.h"
#include "gateway/ui/sign_in_dialog.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/temp_env.h"
#include "widgets/web_opener.h"

namespace pelikon {
namespace {

using test::control;

constexpr int kCapMs = 60000;  // a cap on waiting for the service, not a speed target

// Each test gets a fixture of its own, so the profile is shared between the demo runs within one
// test and not with other tests.
class DemoTest : public ::testing::Test {
  protected:
    // Each call names the same data folder and keyring service. A second DemoRun in a test
    // therefore meets what the first one left, unless reset is true.
    DemoRun::Options demoOptions(bool reset = false) const {
        DemoRun::Options options;
        options.paths = demo::Paths::under(data_.path());
        options.reset = reset;
        options.keyringService = keyring_;
        return options;
    }

    // The demo's windows as `pelikon --demo` builds them, with a tray to hide in.
    ProgramWindows& start(DemoRun& run) {
        ProgramWindows::Options options = run.programOptions();
        options.main.trayAvailable = true;
        // The new windows are built before the old ones are released. A test that starts twice
        // resets windows_ first, so that two sets do not hold one profile. If building throws,
        // windows_ keeps what it had.
        windows_ = std::make_unique<ProgramWindows>(options);
        return *windows_;
    }

    // Needs start() to have been called, as windows_ is empty until then.
    bool signedIn() const {
        return windows_->objects().account.signedInLogin() == QLatin1String(demo::kLogin);
    }

    test::TempSettings settings_;
    QTemporaryDir data_;
    const QString keyring_ = test::uniqueKeyringService();
    test::BoxRecorder boxes_;
    // Declared last and so destroyed first, while the folders and the box recorder still exist.
    std::unique_ptr<ProgramWindows> windows_;
};

TEST_F(DemoTest, SignsInAtStartThroughTheEmbeddedServiceAndSaysItIsTheDemo) {
    DemoRun run(demoOptions());
    ProgramWindows& windows = start(run);
    windows.start();
    ASSERT_FALSE(windows.main().isVisible());  // in the tray, as every start
    run.started(windows.main());
    // The sign-in completes while the event loop runs, so the state is polled rather than read
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn(); }, kCapMs));

    // The port is not fixed here, so the prefix checks the loopback host and the next line
    // compares the whole address with the running service.
    EXPECT_TRUE(
        windows.objects().values.gatewayAddress().startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_EQ(windows.objects().values.gatewayAddress(), run.address());
    EXPECT_FALSE(run.service().requests().empty());
    EXPECT_EQ(windows.main().windowTitle(), QStringLiteral(" Pelikon — демо"));
    EXPECT_EQ(control<QSystemTrayIcon>(windows.main(), "CoolTrayIcon1")->toolTip(),
              QStringLiteral("Pelikon — демо\ndemo@pelikon.example\nбаланс: 500 SMS"));
    EXPECT_EQ(windows.objects().senders.names(), (QStringList{"Pelikon", "SalonLuna", "Info"}));
    // The first run's welcome tells the password the transfer asks for; nothing else is shown.
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes.front().caption, QStringLiteral("Pelikon — демо"));
    const std::optional<emulator::Account> account = run.service().account(demo::kLogin);
    ASSERT_TRUE(account.has_value());
    EXPECT_TRUE(boxes_.boxes.front().text.contains(QString::fromStdString(account->password)));
    // The welcome suggests a send: the main window to send from is open behind it.
    EXPECT_TRUE(windows.main().isVisible());
    EXPECT_EQ(boxes_.boxes.front().parent, &windows.main());

    // The service's web site is the emulator's too.
    QStringList opened;
    // Records the address instead of opening it. The recorder holds a reference to a local list,
    // so the previous opener is put back right after the click.
    const WebOpener previous = setWebOpener([&](const QString& url) { opened << url; });
    windows.main().findChild<QAction*>(QStringLiteral("N4"))->trigger();
    setWebOpener(previous);
    EXPECT_EQ(opened, QStringList{run.address() + QStringLiteral("/page.asp?page=soft&id=345")});
}

TEST_F(DemoTest, ASecondRunKeepsTheBookAndThePassword) {
    {
        DemoRun run(demoOptions());
        start(run);
        // The windows go before the run they were built from, and before the second run opens the
        // same profile.
        windows_.reset();
    }
    const QString book = demo::Paths::under(data_.path()).book;
    SettingsStore::Options storeOptions = demo::storeOptions(demo::Paths::under(data_.path()));
    // The same service name as in demoOptions(), so that this store looks where the demo run put
    // its password.
    storeOptions.keyringService = keyring_;
    const QString password = SettingsStore(storeOptions).Read(settings::kPassword);
    // Also proves that something was stored: two empty strings would pass the comparison with the
    // service's password below.
    EXPECT_EQ(password.size(), 12);

    DemoRun run(demoOptions());
    ProgramWindows& windows = start(run);
    // 16 rows, as in a fresh book: filling the kept book a second time would raise the count.
    EXPECT_EQ(windows.objects().book.snapshot()->size(), 1 + 3 + 12);  // "Общая", groups, contacts
    ASSERT_TRUE(run.service().account(demo::kLogin).has_value());
    EXPECT_EQ(QString::fromStdString(run.service().account(demo::kLogin)->password), password);
    windows.start();
    // The first run ended without a call to started(), so no welcome has been shown yet. There is
    // still none here: what counts is that the profile exists, not that its welcome was seen.
    run.started(windows.main());
    EXPECT_TRUE(boxes_.boxes.isEmpty()) << "a welcome on a later run";
    EXPECT_FALSE(windows.main().isVisible()) << "a later run leaves the tray";
}

TEST_F(DemoTest, MailTheServiceWouldSendIsShownAsTheDemosNotice) {
    DemoRun run(demoOptions());
    ProgramWindows& windows = start(run);
    const QString email = QStringLiteral("new@example.test");
    // Registers an address other than the demo's login. The windows are built but not started, so
    // no welcome comes first and the front box below is the notice.
    const QString reply =
        windows.objects().gateway.request(gatewayAddress(run.address(), {{"reg", email}}));
    ASSERT_EQ(reply, QStringLiteral("ok"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.boxes.isEmpty(); }, kCapMs));
    const BoxRequest& notice = boxes_.boxes.front();
    EXPECT_EQ(notice.caption, QStringLiteral("Pelikon — демо"));
    EXPECT_TRUE(notice.text.contains(email));
    // The password is read from the service's own account, so the notice must tell the one that
    // really works there.
    const std::optional<emulator::Account> made = run.service().account(email.toStdString());
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(notice.text.contains(QString::fromStdString(made->password)))
        << notice.text.toStdString();
}

TEST_F(DemoTest, ADamagedProfileIsReportedWithTheWayOutAndAResetMendsIt) {
    const demo::Paths paths = demo::Paths::under(data_.path());
    struct Row {
        const char* what;
        QString file;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"book", paths.book, QByteArrayLiteral("not a database, just text\n")},
        // A section header without its end: the INI reader gives up.
        {"settings", settings_.path() + QStringLiteral("/Orlund/pelko-demo.conf"),
         QByteArrayLiteral("[General\nlogin=someone@example.org\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Lets go of the mended windows of the previous row before their profile is reset again.
        windows_.reset();
        {
            // A reset gives each row a whole profile, so the damaged book of the first row cannot
            // be what fails the settings row.
            DemoRun first(demoOptions(true));
            start(first);
            windows_.reset();
        }
        QFile file(row.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.bytes);
        // Closing writes out the buffered bytes, so the next run reads the damage.
        file.close();

        // Built outside the try: the damage is expected to surface when the windows are made, and
        // an error from this constructor would fail the test.
        DemoRun damaged(demoOptions());
        try {
            start(damaged);
            ADD_FAILURE() << "a damaged " << row.what << " opened";
        } catch (const Error& error) {
            // The error itself has to name the damaged file, while withWayOut() gets the same text
            // to complete with the reset command.
            const QString text = DemoRun::withWayOut(error.text());
            EXPECT_TRUE(text.contains(QStringLiteral("pelikon --demo --reset")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(row.file)) << text.toStdString();
        }

        // The failed start left windows_ empty, so no windows hold the damaged files while the
        // reset replaces them.
        DemoRun mended(demoOptions(true));
        ProgramWindows& windows = start(mended);
        EXPECT_EQ(windows.objects().book.snapshot()->size(), 1 + 3 + 12);
    }
}

}  // namespace
}  // namespace pelikon
