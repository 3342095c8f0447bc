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

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "support/box_recorder.h"
#include "support/demo_gateway.h"
#include "support/modal.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::execWhile;
using test::whenShown;

const QString kDemo = QStringLiteral("demo@pelikon.example");
const QString kNoConnection =
    QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");

class SignInDialogTest : public ::testing::Test {
  protected:
    SignInDialogTest() {
        server_ = std::make_unique<emulator::GatewayEmulator>(test::quietDemo());
        server_->start();
        store_ = std::make_unique<SettingsStore>(options_.settings);
        // The start reads the gateway address from the store.
        store(QStringLiteral("web"), QString::fromStdString(server_->baseUrl()));
    }

    void store(const QString& name, const QString& value) {
        store_->WriteString(QStringLiteral("pelko"), name, value);
    }
    QString stored(const QString& name) {
        return store_->ReadString(QStringLiteral("pelko"), name, QStringLiteral("<none>"));
    }

    // The program's windows as at start; the start-up sign-in is left to each test.
    TForm6& start() {
        windows_ = std::make_unique<ProgramWindows>(options_);
        main().Loads->stop();
        return *windows_->dialogs().signIn;
    }
    TForm1& main() { return windows_->main(); }

    std::vector<std::string> targets() const {
        std::vector<std::string> result;
        for (const auto& request : server_->requests()) result.push_back(request.target);
        return result;
    }

    test::TempSettings settings_;
    test::BoxRecorder boxes_;
    QTemporaryDir data_;
    std::unique_ptr<emulator::GatewayEmulator> server_;
    TForm1::Options options_ = test::windowOptionsIn(data_);
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<ProgramWindows> windows_;
};

TEST_F(SignInDialogTest, FirstStartAsksOnTheRegistrationPageAndCancelEndsTheProgram) {
    TForm6& dialog = start();
    bool seen = false;
    whenShown(dialog, [&] {
        seen = true;
        EXPECT_EQ(dialog.Notebook1->currentIndex(), TForm6::RegistrationMode);
        EXPECT_EQ(dialog.ComboBox1->currentIndex(), TForm6::RegistrationMode);
        EXPECT_FALSE(main().N1->isEnabled());
        EXPECT_FALSE(main().N3->isEnabled());
        EXPECT_TRUE(main().findChild<QAction*>(QStringLiteral("N5"))->isEnabled());
        dialog.Button1->click();
    });
    dialog.startupSignIn();

    EXPECT_TRUE(seen);
    EXPECT_TRUE(main().ExitRequested);  // "Отмена" with Tag 0 ends the program
    EXPECT_TRUE(main().N1->isEnabled());
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SignInDialogTest, StartUpSignsInWithTheStoredCredentials) {
    store(QStringLiteral("login"), kDemo);
    store(QStringLiteral("pasw"), QStringLiteral("demo"));
    TForm6& dialog = start();
    QSignalSpy closed(&dialog, &QDialog::finished);

    dialog.startupSignIn();

    EXPECT_EQ(closed.count(), 0);  // the dialog never opened
    EXPECT_EQ(main().LabelLogin->text(), kDemo);
    EXPECT_EQ(main().LabelBalans->text(), QStringLiteral("баланс: 100 SMS"));
    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo",
                                        "/shlus/shlus.asp?ot=1"}));
}

TEST_F(SignInDialogTest, TheStartUpSignInRunsOnceTheProgramRuns) {
    store(QStringLiteral("login"), kDemo);
    store(QStringLiteral("pasw"), QStringLiteral("demo"));  // through the keyring
    // Reading the password at start waits on the keyring; the first tick must still wait
    // for the running program, not go off while the windows are being made.
    windows_ = std::make_unique<ProgramWindows>(options_);
    EXPECT_TRUE(main().Loads->isActive());

    EXPECT_TRUE(QTest::qWaitFor([&] { return main().LabelLogin->text() == kDemo; }, 10000));
    EXPECT_FALSE(main().Loads->isActive());
    EXPECT_EQ(main().LabelBalans->text(), QStringLiteral("баланс: 100 SMS"));
}

TEST_F(SignInDialogTest, PasswordAtEveryStartAsksWithTheStoredLoginAndSendsNothing) {
    store(QStringLiteral("login"), kDemo);
    store(QStringLiteral("pasw"), QStringLiteral("demo"));
    store(QStringLiteral("enter"), QStringLiteral("1"));
    TForm6& dialog = start();
    QString loginShown;
    int page = -1;
    whenShown(dialog, [&] {
        loginShown = dialog.Edit1->text();
        page = dialog.Notebook1->currentIndex();
    });
    dialog.startupSignIn();

    EXPECT_EQ(loginShown, kDemo);
    EXPECT_EQ(page, TForm6::SignInMode);
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SignInDialogTest, ARejectedStoredPasswordIsReportedThenAskedFor) {
    store(QStringLiteral("login"), kDemo);
    store(QStringLiteral("pasw"), QStringLiteral("wrong"));
    TForm6& dialog = start();
    qsizetype boxesWhenShown = -1;
    whenShown(dialog, [&] { boxesWhenShown = boxes_.boxes.size(); });
    dialog.startupSignIn();

    EXPECT_EQ(boxesWhenShown, 1);
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes.front().text, QStringLiteral("Указанные логин или пароль не верные"));
    EXPECT_EQ(main().LabelLogin->text(), QStringLiteral("не подключен"));
}

TEST_F(SignInDialogTest, RefreshSignsInTwice) {
    store(QStringLiteral("login"), kDemo);
    store(QStringLiteral("pasw"), QStringLiteral("demo"));
    TForm6& dialog = start();
    main().findChild<QAction*>(QStringLiteral("N11"))->trigger();

    EXPECT_EQ(targets().size(), 4u);  // sign-in and sender names, twice
    EXPECT_TRUE(boxes_.boxes.isEmpty());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SignInDialogTest, RefreshWithoutConnectionReportsAsksAndReportsAgain) {
    store(QStringLiteral("login"), kDemo);
    store(QStringLiteral("pasw"), QStringLiteral("demo"));
    TForm6& dialog = start();
    server_->stop();
    QStringList seenWhenShown;
    whenShown(dialog, [&] {
        for (const BoxRequest& box : boxes_.boxes) seenWhenShown << box.text;
        dialog.Tag = 1;  // leave without ending the program
        dialog.Button1->click();
    });
    dialog.N11Click();

    EXPECT_EQ(seenWhenShown, QStringList{kNoConnection});
    QStringList all;
    for (const BoxRequest& box : boxes_.boxes) all << box.text;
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
        boxes_.boxes.clear();
        server_->clearRecord();
        dialog.Edit3->setText(c.email);
        dialog.Button2Click();
        ASSERT_EQ(boxes_.boxes.size(), 1) << c.email.toStdString();
        if (c.sent) {
            ASSERT_EQ(server_->requests().size(), 1u) << c.email.toStdString();
            EXPECT_EQ(server_->requests().front().param("reg"), c.email.toStdString());
            EXPECT_TRUE(boxes_.boxes.front().text.startsWith(
                QStringLiteral("Вы успешно зарегистрировались в системе\n")));
            EXPECT_EQ(stored(QStringLiteral("login")), c.email);
        } else {
            EXPECT_TRUE(server_->requests().empty()) << c.email.toStdString();
            EXPECT_EQ(boxes_.boxes.front().text, refused);
            EXPECT_EQ(boxes_.boxes.front().icon, BoxIcon::Warning);
        }
    }
}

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
        store_->WriteString(QStringLiteral("pelko"), QStringLiteral("login"), {});
        QSettings(settings_.file(), QSettings::IniFormat).remove(QStringLiteral("login"));
        TForm6& dialog = start();
        dialog.Tag = c.tag;
        dialog.show();
        dialog.selectMode(c.mode);
        (c.mode == TForm6::RegistrationMode ? dialog.Edit3 : dialog.Edit4)->setText(c.email);
        boxes_.boxes.clear();
        dialog.Button2Click();

        const std::string what = c.email.toStdString() + " tag " + std::to_string(c.tag);
        ASSERT_EQ(boxes_.boxes.size(), 1) << what;
        EXPECT_EQ(boxes_.boxes.front().text, c.message) << what;
        EXPECT_EQ(dialog.isVisible(), c.staysOpen) << what;
        EXPECT_EQ(dialog.Notebook1->currentIndex(), c.mode) << what;
        EXPECT_EQ(stored(QStringLiteral("login")), c.storedLogin) << what;
        EXPECT_TRUE(main().valuesInEffect().login().isEmpty()) << what;  // only the store changes
        dialog.hide();
    }
}

TEST_F(SignInDialogTest, NoReplyToRegistrationOrRecoveryIsReported) {
    TForm6& dialog = start();
    server_->stop();
    for (int mode : {TForm6::RegistrationMode, TForm6::RecoveryMode}) {
        boxes_.boxes.clear();
        dialog.selectMode(mode);
        dialog.Edit3->setText(QStringLiteral("x@pelikon.example"));
        dialog.Button2Click();
        ASSERT_EQ(boxes_.boxes.size(), 1) << mode;
        EXPECT_EQ(boxes_.boxes.front().text, kNoConnection);
        EXPECT_EQ(boxes_.boxes.front().icon, BoxIcon::Warning);
    }
}

TEST_F(SignInDialogTest, OpenedFromSettingsTheSignInChoiceTurnsIntoRegistration) {
    store(QStringLiteral("login"), kDemo);
    store(QStringLiteral("pasw"), QStringLiteral("wrong"));
    TForm6& dialog = start();
    dialog.Tag = 1;
    dialog.ComboBox1->setCurrentIndex(TForm6::SignInMode);
    dialog.ComboBox1Change();
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), TForm6::RegistrationMode);
    EXPECT_EQ(dialog.Notebook1->currentIndex(), TForm6::RegistrationMode);

    // The same when a failed refresh shows it later in the run.
    int page = -1;
    whenShown(dialog, [&] {
        dialog.ComboBox1->setCurrentIndex(TForm6::SignInMode);
        Q_EMIT dialog.ComboBox1->activated(TForm6::SignInMode);
        page = dialog.Notebook1->currentIndex();
        dialog.Button1->click();
    });
    dialog.N11Click();
    EXPECT_EQ(page, TForm6::RegistrationMode);
    EXPECT_FALSE(main().ExitRequested);
}

TEST_F(SignInDialogTest, ASuccessfulSignInStoresTheCredentialsAndCloses) {
    TForm6& dialog = start();
    dialog.Edit1->setText(kDemo);
    dialog.Edit2->setText(QStringLiteral("wrong"));
    const int result = execWhile(dialog, [&] {
        // With no login in effect the dialog opens on registration; the user picks sign-in.
        EXPECT_EQ(dialog.Notebook1->currentIndex(), TForm6::RegistrationMode);
        dialog.selectMode(TForm6::SignInMode);
        dialog.Button2Click();  // refused: stays open, nothing stored
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(stored(QStringLiteral("login")), QStringLiteral("<none>"));

        dialog.Edit2->setText(QStringLiteral("demo"));
        server_->failNext(1, Fault::fixedBody("0"));  // a balance of 0 is a success
        dialog.Button2Click();
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("login")), kDemo);
    EXPECT_EQ(stored(QStringLiteral("pasw")), QStringLiteral("demo"));
    EXPECT_EQ(main().valuesInEffect().login(), kDemo);
    EXPECT_EQ(main().valuesInEffect().password(), QStringLiteral("demo"));
    EXPECT_EQ(main().LabelBalans->text(), QStringLiteral("баланс: 0 SMS"));
}

TEST_F(SignInDialogTest, ThePasswordShowsAsStars) {
    TForm6& dialog = start();
    dialog.Edit2->clear();
    QTest::keyClicks(dialog.Edit2, QStringLiteral("secret1"));
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("secret1"));
    EXPECT_EQ(dialog.Edit2->displayText(), QStringLiteral("*******"));
}

TEST_F(SignInDialogTest, FieldsTakeOnlyWhatTheGatewayCanCarry) {
    TForm6& dialog = start();
    for (QLineEdit* field : {dialog.Edit1, dialog.Edit2, dialog.Edit3, dialog.Edit4}) {
        field->clear();
        field->insert(QStringLiteral("Иван"));
        field->insert(QStringLiteral("日本"));
        EXPECT_EQ(field->text(), QStringLiteral("Иван")) << field->objectName().toStdString();
    }
}

}  // namespace
}  // namespace pelikon
