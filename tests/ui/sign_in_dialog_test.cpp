// The account dialog through the program's real windows against the gateway emulator: the
// start-up sign-in, the refresh, registration, recovery and sign-in by hand.
#include "gateway/ui/sign_in_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/modal.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using test::control;

using emulator::Fault;
using test::execWhile;
using test::whenShown;

// Runs the account dialog, TForm6, inside the program's windows while an emulated gateway answers
// and records the requests. Tests put credentials in the settings store first, because start()
// builds the windows from what is stored, and then take one path: startupSignIn(), the refresh
// behind N11, or Button2Click() on the page picked with selectMode(). What happened is read back
// from the widgets, the boxes collected in boxes_, the store and the emulator's request record. A
// call that opens the dialog does not return until it has closed, so whatever must happen
// meanwhile is handed over beforehand to whenShown or execWhile.
const QString kDemo = QStringLiteral("demo@pelikon.example");
// Compared as a whole, and expected alike from the sign-in, registration and recovery when the
// gateway gives no reply.
const QString kNoConnection =
    QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");

class SignInDialogTest : public ::testing::Test {
  protected:
    // Runs ahead of every test body, so the emulator's address is already stored when start() is
    // called with onEmulator false.
    SignInDialogTest() {
        // The start reads the gateway address from the store.
        store(QStringLiteral("web"), program_.gatewayUrl());
    }

    // Writes to the same "pelko" group that stored() reads. The password does not go this way:
    // tests write it with settings::kPassword, which passes through the keyring.
    void store(const QString& name, const QString& value) {
        program_.store().WriteString(QStringLiteral("pelko"), name, value);
    }
    QString stored(const QString& name) {
        return program_.store().ReadString(QStringLiteral("pelko"), name, QStringLiteral("<none>"));
    }

    // The program's windows as at start; the start-up sign-in is left to each test.
    TForm6& start() { return *program_.start(/*onEmulator=*/false).dialogs().signIn; }
    TForm1& main() { return program_.main(); }
    std::vector<std::string> targets() const { return program_.targets(); }

    test::ProgramHarness program_;
    // A live reference, so callbacks see the boxes raised so far and a loop can clear them between
    // cases. It must stay declared after program_, since members are initialised in the order of
    // declaration and this one binds to program_.
    QList<BoxRequest>& boxes_ = program_.boxes();
};

// With neither login nor password stored, the start-up sign-in has nothing to send and goes
// straight to the dialog.
TEST_F(SignInDialogTest, FirstStartAsksOnTheRegistrationPageAndCancelEndsTheProgram) {
    TForm6& dialog = start();
    // Set inside the callback and checked at the end; without it the test would skip the
    // expectations in the callback unnoticed if the dialog never opened.
    bool seen = false;
    whenShown(dialog, [&] {
        seen = true;
        EXPECT_EQ(control<QStackedWidget>(dialog, "Notebook1")->currentIndex(),
                  TForm6::RegistrationMode);
        EXPECT_EQ(control<QComboBox>(dialog, "ComboBox1")->currentIndex(),
                  TForm6::RegistrationMode);
        // N1 and N3 are disabled only while the start-up dialog is open, and N5 stays usable. N1
        // is checked again after the dialog closes to show that the block is lifted even when the
        // user cancels.
        EXPECT_FALSE(control<QAction>(main(), "N1")->isEnabled());
        EXPECT_FALSE(control<QAction>(main(), "N3")->isEnabled());
        EXPECT_TRUE(main().findChild<QAction*>(QStringLiteral("N5"))->isEnabled());
        control<QPushButton>(dialog, "Button1")->click();
    });
    dialog.startupSignIn();

    EXPECT_TRUE(seen);
    EXPECT_TRUE(main().ExitRequested);  // "Отмена" with Tag 0 ends the program
    EXPECT_TRUE(control<QAction>(main(), "N1")->isEnabled());
    EXPECT_TRUE(program_.gateway().requests().empty());
}

TEST_F(SignInDialogTest, StartUpSignsInWithTheStoredCredentials) {
    store(QStringLiteral("login"), kDemo);
    program_.store().Write(settings::kPassword, QStringLiteral("demo"));
    TForm6& dialog = start();
    // Attached before the sign-in so that a dialog which opened and closed again would still be
    // counted; looking at its visibility afterwards could not tell.
    QSignalSpy closed(&dialog, &QDialog::finished);

    dialog.startupSignIn();

    EXPECT_EQ(closed.count(), 0);  // the dialog never opened
    EXPECT_EQ(control<QLabel>(main(), "LabelLogin")->text(), kDemo);
    EXPECT_EQ(control<QLabel>(main(), "LabelBalans")->text(), QStringLiteral("баланс: 100 SMS"));
    // The order matters: the credentials go first, with "@" sent as %40, and the sender names are
    // asked for with ot=1 only after that.
    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo",
                                        "/shlus/shlus.asp?ot=1"}));
}

TEST_F(SignInDialogTest, TheStartUpSignInRunsOnceTheProgramRuns) {
    store(QStringLiteral("login"), kDemo);
    program_.store().Write(settings::kPassword, QStringLiteral("demo"));  // through the keyring
    // Reading the password at start waits on the keyring; the first tick must still wait
    // for the running program, not go off while the windows are being made.
    ProgramWindows& windows = program_.start(/*onEmulator=*/false);
    EXPECT_FALSE(control<QTimer>(main(), "Loads")->isActive());
    // Creating the windows leaves the Loads timer idle; this separate call is what arms it, hence
    // the check on either side.
    windows.start();
    EXPECT_TRUE(control<QTimer>(main(), "Loads")->isActive());

    // The timer fires only while events are processed, which qWaitFor does. It returns as soon as
    // the label shows the login and gives up after 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return control<QLabel>(main(), "LabelLogin")->text() == kDemo; }, 10000));
    // The timer is idle again after its tick, so the sign-in is not repeated for as long as the
    // program runs.
    EXPECT_FALSE(control<QTimer>(main(), "Loads")->isActive());
    EXPECT_EQ(control<QLabel>(main(), "LabelBalans")->text(), QStringLiteral("баланс: 100 SMS"));
}

// Valid credentials are stored, as in the silent sign-in, and the "enter" setting alone makes the
// difference: the dialog opens on the sign-in page with the login filled in, and no request leaves
// before the user acts.
TEST_F(SignInDialogTest, PasswordAtEveryStartAsksWithTheStoredLoginAndSendsNothing) {
    store(QStringLiteral("login"), kDemo);
    program_.store().Write(settings::kPassword, QStringLiteral("demo"));
    store(QStringLiteral("enter"), QStringLiteral("1"));
    TForm6& dialog = start();
    QString loginShown;
    // No page has the index -1, so the comparison below also fails if the callback never ran.
    int page = -1;
    whenShown(dialog, [&] {
        loginShown = control<QLineEdit>(dialog, "Edit1")->text();
        page = control<QStackedWidget>(dialog, "Notebook1")->currentIndex();
    });
    dialog.startupSignIn();

    EXPECT_EQ(loginShown, kDemo);
    EXPECT_EQ(page, TForm6::SignInMode);
    EXPECT_TRUE(program_.gateway().requests().empty());
}

TEST_F(SignInDialogTest, ARejectedStoredPasswordIsReportedThenAskedFor) {
    store(QStringLiteral("login"), kDemo);
    program_.store().Write(settings::kPassword, QStringLiteral("wrong"));
    TForm6& dialog = start();
    // Stays at -1 if the dialog never opens. The count is taken at the moment it appears, so 1
    // proves that the refusal was reported before the user was asked, not after.
    qsizetype boxesWhenShown = -1;
    whenShown(dialog, [&] { boxesWhenShown = boxes_.size(); });
    dialog.startupSignIn();

    EXPECT_EQ(boxesWhenShown, 1);
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_.front().text, QStringLiteral("Указанные логин или пароль не верные"));
    EXPECT_EQ(control<QLabel>(main(), "LabelLogin")->text(), QStringLiteral("не подключен"));
}

// One trigger of N11 runs the whole sign-in two times. Each run makes two requests, so 2 x 2 gives
// the four targets expected, and with good credentials neither run shows a box or the dialog.
TEST_F(SignInDialogTest, RefreshSignsInTwice) {
    store(QStringLiteral("login"), kDemo);
    program_.store().Write(settings::kPassword, QStringLiteral("demo"));
    TForm6& dialog = start();
    main().findChild<QAction*>(QStringLiteral("N11"))->trigger();

    EXPECT_EQ(targets().size(), 4u);  // sign-in and sender names, twice
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SignInDialogTest, RefreshWithoutConnectionReportsAsksAndReportsAgain) {
    store(QStringLiteral("login"), kDemo);
    program_.store().Write(settings::kPassword, QStringLiteral("demo"));
    TForm6& dialog = start();
    // Stopped only after start(), so the windows come up normally and the refresh is the first
    // thing to meet a dead gateway.
    program_.gateway().stop();
    QStringList seenWhenShown;
    whenShown(dialog, [&] {
        for (const BoxRequest& box : boxes_) seenWhenShown << box.text;
        // Button1 acts by Tag: with 0 it ends the program, as on the first start, and with 1 it
        // only closes the dialog. This has to be set before the click.
        dialog.Tag = 1;  // leave without ending the program
        control<QPushButton>(dialog, "Button1")->click();
    });
    dialog.N11Click();

    // Copied while the dialog was opening, this list holds just the first report. The full list
    // below has two, so the second attempt was made after the user had left the dialog.
    EXPECT_EQ(seenWhenShown, QStringList{kNoConnection});
    QStringList all;
    for (const BoxRequest& box : boxes_) all << box.text;
    EXPECT_EQ(all, (QStringList{kNoConnection, kNoConnection}));
    EXPECT_FALSE(main().ExitRequested);
}

TEST_F(SignInDialogTest, RegistrationChecksTheAddressBeforeSendingIt) {
    const QString refused = QStringLiteral("Данный e-mail не существует или введён неверно!");
    struct Case {
        QString email;
        bool sent;
    };
    const Case cases[] = {
        {QStringLiteral("user.example.com"), false},      // no "@"
        {QStringLiteral("user@examplecom"), false},       // no "."
        {QStringLiteral("user@www.example.com"), false},  // "www." anywhere
        {QStringLiteral("www.user@example.com"), false},
        {QStringLiteral("user@WWW.example.com"), true},  // the test minds the case
        {QStringLiteral("@."), true},
        {QStringLiteral("new@pelikon.example"), true},
    };
    TForm6& dialog = start();
    dialog.selectMode(TForm6::RegistrationMode);
    for (const Case& c : cases) {
        // One dialog serves all the cases, so both records are emptied each time; otherwise the
        // second case would already find two boxes where one is expected.
        boxes_.clear();
        program_.gateway().clearRecord();
        control<QLineEdit>(dialog, "Edit3")->setText(c.email);
        dialog.Button2Click();
        // Fatal, because front() on an empty list is undefined. It also ends the whole test, so
        // the cases after a failing one are not run.
        ASSERT_EQ(boxes_.size(), 1) << c.email.toStdString();
        if (c.sent) {
            ASSERT_EQ(program_.gateway().requests().size(), 1u) << c.email.toStdString();
            EXPECT_EQ(program_.gateway().requests().front().param("reg"), c.email.toStdString());
            EXPECT_TRUE(boxes_.front().text.startsWith(
                QStringLiteral("Вы успешно зарегистрировались в системе\n")));
            // A registration the gateway accepts stores the address as the login at once, before
            // any sign-in with it.
            EXPECT_EQ(stored(QStringLiteral("login")), c.email);
        } else {
            // A refused address must be stopped before the network: the box alone would not prove
            // that, as the gateway could have refused it too.
            EXPECT_TRUE(program_.gateway().requests().empty()) << c.email.toStdString();
            EXPECT_EQ(boxes_.front().text, refused);
            EXPECT_EQ(boxes_.front().icon, BoxIcon::Warning);
        }
    }
}

// Crosses the dialog's origin, held in Tag, with the page and the gateway's answer. After a
// success the dialog stays open with Tag 0 and closes with Tag 1. After a refusal, tried here with
// Tag 0, it stays open and no login is stored.
TEST_F(SignInDialogTest, RegistrationAndRecoveryRepliesByOrigin) {
    const QString mailComes = QStringLiteral(
        "На указанный e-mail через несколько минут придёт пароль для доступа к системе.");
    const QString useRecovery = QStringLiteral(
        "\nЕсли Вы являетесь владельцем данного e-mail, воспользуйтесь востановлением пароля!");
    struct Case {
        int tag;
        int mode;
        QString email;
        QString message;
        bool staysOpen;
        QString storedLogin;
    };
    // The emulator already knows kDemo, so registering it is refused while recovering it succeeds;
    // the "nobody" address is unknown, so its recovery is refused. The other two addresses are new
    // and can each be registered once.
    const Case cases[] = {
        {0, TForm6::RegistrationMode, QStringLiteral("one@pelikon.example"),
         QStringLiteral("Вы успешно зарегистрировались в системе\n") + mailComes, true,
         QStringLiteral("one@pelikon.example")},
        {1, TForm6::RegistrationMode, QStringLiteral("two@pelikon.example"),
         QStringLiteral("Вы успешно зарегистрировались в системе\n") + mailComes, false,
         QStringLiteral("two@pelikon.example")},
        {0, TForm6::RegistrationMode, kDemo,
         QStringLiteral("Указанный e-mail зарегистрирован в системе!") + useRecovery, true,
         QStringLiteral("<none>")},
        {0, TForm6::RecoveryMode, kDemo, mailComes, true, kDemo},
        {1, TForm6::RecoveryMode, kDemo, mailComes, false, kDemo},
        {0, TForm6::RecoveryMode, QStringLiteral("nobody@pelikon.example"),
         QStringLiteral("Указанный e-mail за зарегистрирован в системе!") + useRecovery, true,
         QStringLiteral("<none>")},
    };
    for (const Case& c : cases) {
        program_.store().WriteString(QStringLiteral("pelko"), QStringLiteral("login"), {});
        program_.removeRaw(QStringLiteral("login"));
        TForm6& dialog = start();
        dialog.Tag = c.tag;
        // show() returns at once, unlike a modal run, so the button handler can be called directly
        // and isVisible() then tells whether the handler closed the dialog.
        dialog.show();
        dialog.selectMode(c.mode);
        (c.mode == TForm6::RegistrationMode ? control<QLineEdit>(dialog, "Edit3")
                                            : control<QLineEdit>(dialog, "Edit4"))
            ->setText(c.email);
        boxes_.clear();
        dialog.Button2Click();

        // The address alone would not name the failing case, since kDemo occurs with both tags.
        const std::string what = c.email.toStdString() + " tag " + std::to_string(c.tag);
        ASSERT_EQ(boxes_.size(), 1) << what;
        EXPECT_EQ(boxes_.front().text, c.message) << what;
        EXPECT_EQ(dialog.isVisible(), c.staysOpen) << what;
        EXPECT_EQ(control<QStackedWidget>(dialog, "Notebook1")->currentIndex(), c.mode) << what;
        EXPECT_EQ(stored(QStringLiteral("login")), c.storedLogin) << what;
        // The login in effect changes through a sign-in; registration and recovery prepare the
        // stored login without making it the current one.
        EXPECT_TRUE(program_.objects().values.login().isEmpty()) << what;  // only the store changes
        // Cases with Tag 0 leave the dialog open, so it is put away before the next round.
        dialog.hide();
    }
}

TEST_F(SignInDialogTest, NoReplyToRegistrationOrRecoveryIsReported) {
    TForm6& dialog = start();
    program_.gateway().stop();
    // Both modes go through the same button handler and must end in the same warning, so one loop
    // covers them. The boxes are emptied each round to keep the expected count at one.
    for (int mode : {TForm6::RegistrationMode, TForm6::RecoveryMode}) {
        boxes_.clear();
        dialog.selectMode(mode);
        control<QLineEdit>(dialog, "Edit3")->setText(QStringLiteral("x@pelikon.example"));
        dialog.Button2Click();
        ASSERT_EQ(boxes_.size(), 1) << mode;
        EXPECT_EQ(boxes_.front().text, kNoConnection);
        EXPECT_EQ(boxes_.front().icon, BoxIcon::Warning);
    }
}

TEST_F(SignInDialogTest, OpenedFromSettingsTheSignInChoiceTurnsIntoRegistration) {
    store(QStringLiteral("login"), kDemo);
    // The wrong password serves the second half: it makes the refresh fail, which is what brings
    // up the dialog there.
    program_.store().Write(settings::kPassword, QStringLiteral("wrong"));
    TForm6& dialog = start();
    dialog.Tag = 1;
    control<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(TForm6::SignInMode);
    // Called by hand because QComboBox emits activated only for a choice made by the user, not for
    // setCurrentIndex().
    dialog.ComboBox1Change();
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBox1")->currentIndex(), TForm6::RegistrationMode);
    EXPECT_EQ(control<QStackedWidget>(dialog, "Notebook1")->currentIndex(),
              TForm6::RegistrationMode);

    // The same when a failed refresh shows it later in the run.
    int page = -1;
    whenShown(dialog, [&] {
        control<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(TForm6::SignInMode);
        // Imitates the user's choice through the signal, so this half also covers the connection
        // from the box to its handler, which the direct call above bypasses.
        Q_EMIT control<QComboBox>(dialog, "ComboBox1")->activated(TForm6::SignInMode);
        page = control<QStackedWidget>(dialog, "Notebook1")->currentIndex();
        control<QPushButton>(dialog, "Button1")->click();
    });
    dialog.N11Click();
    EXPECT_EQ(page, TForm6::RegistrationMode);
    // Button1 was clicked in a dialog opened by the refresh, and there leaving it must not end the
    // program as it does on the first start.
    EXPECT_FALSE(main().ExitRequested);
}

TEST_F(SignInDialogTest, ASuccessfulSignInStoresTheCredentialsAndCloses) {
    TForm6& dialog = start();
    control<QLineEdit>(dialog, "Edit1")->setText(kDemo);
    control<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("wrong"));
    // execWhile runs the callback while the dialog is open and hands back the dialog's result, so
    // a refused attempt and a good one can share one opening.
    const int result = execWhile(dialog, [&] {
        // With no login in effect the dialog opens on registration; the user picks sign-in.
        EXPECT_EQ(control<QStackedWidget>(dialog, "Notebook1")->currentIndex(),
                  TForm6::RegistrationMode);
        dialog.selectMode(TForm6::SignInMode);
        dialog.Button2Click();  // refused: stays open, nothing stored
        EXPECT_TRUE(dialog.isVisible());
        // Checked between the two attempts: a login written before the gateway had answered would
        // show up here.
        EXPECT_EQ(stored(QStringLiteral("login")), QStringLiteral("<none>"));

        control<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("demo"));
        program_.gateway().failNext(1, Fault::fixedBody("0"));  // a balance of 0 is a success
        dialog.Button2Click();
    });

    // Accepted shows that the dialog closed itself on success; nothing in the callback closes it.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("login")), kDemo);
    EXPECT_EQ(program_.store().Read(settings::kPassword), QStringLiteral("demo"));
    // A sign-in updates the store and the values in effect together, whereas registration and
    // recovery touch only the store.
    EXPECT_EQ(program_.objects().values.login(), kDemo);
    EXPECT_EQ(program_.objects().values.password(), QStringLiteral("demo"));
    // The emulator normally reports 100 for this account, so 0 here can only come from the fixed
    // reply, taken as a balance and not as a failure.
    EXPECT_EQ(control<QLabel>(main(), "LabelBalans")->text(), QStringLiteral("баланс: 0 SMS"));
}

TEST_F(SignInDialogTest, ThePasswordShowsAsStars) {
    TForm6& dialog = start();
    // keyClicks types into what is already there, so leftover text would lengthen both results.
    control<QLineEdit>(dialog, "Edit2")->clear();
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit2"), QStringLiteral("secret1"));
    EXPECT_EQ(control<QLineEdit>(dialog, "Edit2")->text(), QStringLiteral("secret1"));
    // text() keeps the real password for sending, while displayText() is what the screen shows:
    // one star for each of the seven characters typed.
    EXPECT_EQ(control<QLineEdit>(dialog, "Edit2")->displayText(), QStringLiteral("*******"));
}

TEST_F(SignInDialogTest, FieldsTakeOnlyWhatTheGatewayCanCarry) {
    // Which characters get in is the filter's own test; here, that each field has it.
    TForm6& dialog = start();
    for (QLineEdit* field :
         {control<QLineEdit>(dialog, "Edit1"), control<QLineEdit>(dialog, "Edit2"),
          control<QLineEdit>(dialog, "Edit3"), control<QLineEdit>(dialog, "Edit4")}) {
        field->clear();
        // insert() is used because it passes through the field's validator as typing does;
        // setText() would bypass it. The Cyrillic text gets in and the Japanese text is dropped.
        // They are inserted separately so that refusing the second leaves the first in place.
        field->insert(QStringLiteral("Иван"));
        field->insert(QStringLiteral("日本"));
        EXPECT_EQ(field->text(), QStringLiteral("Иван")) << field->objectName().toStdString();
    }
}

}  // namespace
}  // namespace pelikon
