// The transfer dialog through the program's real windows against the gateway emulator: the
// commission, the amount checks, the confirmation, the paying sign-in, the transfer replies
// and the main window's account bar, hidden while a transfer runs and back on every way out.
#include "gateway/ui/transfer_dialog.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTest>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/transfer.h"
#include "pelikon/build_config.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/modal.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::control;

const std::string kPayer = "payer@pelikon.example";
const std::string kFriend = "friend@pelikon.example";
const QString kNoConnection =
    QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");

// A message box as the user met it, with the state of the windows behind it.
struct SeenBox {
    QString text;
    BoxIcon icon;
    BoxButtons buttons;
    bool barHidden;
    bool buttonEnabled;
    bool waitCursor;
};

// What one press of "Отправить" left behind.
struct Outcome {
    int result = 0;           // what exec() gave: Accepted when the dialog closed itself
    bool stayedOpen = false;  // still open right after the press
};

class TransferDialogTest : public ::testing::Test {
  protected:
    static emulator::Config gatewayConfig() {
        auto config = test::quietDemo();
        config.accounts.push_back({kPayer, "pw", 500});
        config.accounts.push_back({kFriend, "f", 0});
        config.accounts.push_back({build::kServiceAccount, "svc", 1000});
        return config;
    }

    TransferDialogTest() {
        // The account the program is signed in with, and returns to after a transfer.
        store(QStringLiteral("login"), QStringLiteral("demo@pelikon.example"));
        program_.store().Write(settings::kPassword, QStringLiteral("demo"));
        program_.start();
        previous_ = setBoxHandler([this](const BoxRequest& box) {
            seen.append({box.text, box.icon, box.buttons, barHidden(), button1()->isEnabled(),
                         QApplication::overrideCursor() != nullptr});
            return box.buttons == BoxButtons::YesNo ? answer : BoxAnswer::Ok;
        });
    }
    ~TransferDialogTest() override { setBoxHandler(std::move(previous_)); }

    void store(const QString& name, const QString& value) {
        program_.store().WriteString(QStringLiteral("pelko"), name, value);
    }
    TForm1& main() { return program_.main(); }
    TForm8& dialog() { return *program_.dialogs().transfer; }
    QLabel* bar(const char* name) { return control<QLabel>(main(), name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(dialog(), name); }
    QPushButton* button1() { return control<QPushButton>(dialog(), "Button1"); }

    bool barHidden() {
        return bar("Label5")->isHidden() && bar("LabelLogin")->isHidden() &&
               bar("LabelBalans")->isHidden();
    }
    bool barShown() {
        return !bar("Label5")->isHidden() && !bar("LabelLogin")->isHidden() &&
               !bar("LabelBalans")->isHidden();
    }

    // Opens the dialog, fills it in as the user would and presses "Отправить" once.
    Outcome send(const std::string& payer, const QString& password, const std::string& recipient,
                 const QString& amount) {
        Outcome outcome;
        outcome.result = test::execWhile(dialog(), [&] {
            edit("Edit1")->setText(QString::fromStdString(payer));
            edit("Edit2")->setText(password);
            edit("Edit3")->setText(QString::fromStdString(recipient));
            edit("Edit4")->setText(amount);
            requestsBefore_ = program_.gateway().requests().size();
            button1()->click();
            outcome.stayedOpen = dialog().isVisible();
        });
        return outcome;
    }

    // The requests the press sent, after the commission query of the showing.
    std::vector<std::string> sent() const {
        std::vector<std::string> targets;
        const auto requests = program_.gateway().requests();
        for (std::size_t i = requestsBefore_; i < requests.size(); ++i)
            targets.push_back(requests[i].target);
        return targets;
    }

    // After every press the bar, the button and the cursor are as before it.
    void expectUndone() {
        EXPECT_TRUE(barShown());
        EXPECT_TRUE(button1()->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    test::ProgramHarness program_{gatewayConfig()};
    BoxHandler previous_;
    std::size_t requestsBefore_ = 0;

    QList<SeenBox> seen;
    BoxAnswer answer = BoxAnswer::Yes;
};

TEST_F(TransferDialogTest, TheWindowHasItsFieldsLimitsAndTexts) {
    EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Перевод SMS"));
    EXPECT_EQ(dialog().size(), QSize(341, 219));
    struct Field {
        const char* name;
        int maxLength;
        const char* label;
        const char* labelText;
    };
    for (const Field& f :
         {Field{"Edit1", 64, "Label1", "Логин: "}, Field{"Edit2", 64, "Label2", "Пароль: "},
          Field{"Edit3", 64, "Label3", "Логин: "}, Field{"Edit4", 8, "Label4", "Сумма: "}}) {
        EXPECT_EQ(edit(f.name)->maxLength(), f.maxLength) << f.name;
        QLabel* label = control<QLabel>(dialog(), f.label);
        EXPECT_EQ(label->buddy(), edit(f.name)) << f.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(f.labelText)) << f.name;
    }
    EXPECT_EQ(edit("Edit4")->text(), QStringLiteral("100"));
    EXPECT_EQ(edit("Edit2")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QLabel>(dialog(), "Label5")->text(), QStringLiteral("не менее 100 SMS"));
    EXPECT_EQ(control<QLabel>(dialog(), "Label7")->text(), QStringLiteral("0%"));
    EXPECT_TRUE(control<QLabel>(dialog(), "Label7")->font().bold());
    EXPECT_EQ(button1()->text(), QStringLiteral("Отправить"));
    QPushButton* cancel = control<QPushButton>(dialog(), "Button2");
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    // Enter starts nothing: neither button is the default.
    EXPECT_FALSE(button1()->autoDefault() || button1()->isDefault());
    EXPECT_FALSE(cancel->autoDefault() || cancel->isDefault());
}

TEST_F(TransferDialogTest, TheCommissionShowsAsItArrivesWithAPercentSign) {
    program_.gateway().setCommission(7);
    int shownResult = test::execWhile(dialog(), [&] {
        EXPECT_EQ(control<QLabel>(dialog(), "Label7")->text(), QStringLiteral("7%"));
        // What the gateway sent is text, never markup (a captive portal's page, say).
        EXPECT_EQ(control<QLabel>(dialog(), "Label7")->textFormat(), Qt::PlainText);
        control<QPushButton>(dialog(), "Button2")->click();  // "Отмена" closes
    });
    EXPECT_EQ(shownResult, QDialog::Rejected);
    ASSERT_EQ(program_.gateway().requests().size(), 1u);
    EXPECT_EQ(program_.gateway().requests()[0].target, "/shlus/shlus.asp?perev=1");
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(TransferDialogTest, WithoutACommissionReplyItWarnsAndClosesByItself) {
    program_.gateway().failNext(5, Fault::httpStatus(500));
    // Should it stay open, this ends it with -1 and the check below fails.
    QTimer::singleShot(20000, &dialog(), [this] { dialog().done(-1); });
    const int result = dialog().exec();

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialog().isVisible());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].text, kNoConnection);
    EXPECT_EQ(seen[0].icon, BoxIcon::Warning);
    EXPECT_EQ(program_.gateway().requests().size(), 5u);
    EXPECT_EQ(control<QLabel>(dialog(), "Label7")->text(), QStringLiteral("0%"));
}

TEST_F(TransferDialogTest, TheAmountFieldTakesDigitsFromTheKeyboard) {
    QLineEdit* amount = edit("Edit4");
    amount->clear();
    QTest::keyClicks(amount, QStringLiteral("1a2-3 ,4"));
    EXPECT_EQ(amount->text(), QStringLiteral("1234"));
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_EQ(amount->text(), QStringLiteral("123"));
    QTest::keyClicks(amount, QStringLiteral("456789"));
    EXPECT_EQ(amount->text(), QStringLiteral("12345678"));  // at most 8
}

TEST_F(TransferDialogTest, AnAmountThatIsNoWholeNumberIsAnErrorAndNothingIsSent) {
    // Empty, or letters that came in by pasting.
    for (const char* amount : {"", "12a", "1,5", " "}) {
        SCOPED_TRACE(amount);
        seen.clear();
        const Outcome outcome = send(kPayer, "pw", kFriend, QString::fromUtf8(amount));

        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(
            seen[0].text,
            QStringLiteral("'%1' is not a valid integer value.").arg(QString::fromUtf8(amount)));
        EXPECT_EQ(seen[0].icon, BoxIcon::Error);
        // The button and the bar step came first, and is undone after the message.
        EXPECT_TRUE(seen[0].barHidden);
        EXPECT_FALSE(seen[0].buttonEnabled);
        EXPECT_TRUE(outcome.stayedOpen);
        EXPECT_TRUE(sent().empty());
        expectUndone();
    }
}

TEST_F(TransferDialogTest, TheMinimumHoldsExceptForTheServiceAccount) {
    answer = BoxAnswer::No;
    send(kPayer, "pw", kFriend, QStringLiteral("99"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("Минимальная сумма переводимых SMS должна, быть не менее 100!"));
    EXPECT_EQ(seen[0].icon, BoxIcon::Information);
    EXPECT_TRUE(seen[0].barHidden);
    EXPECT_TRUE(sent().empty());
    expectUndone();

    seen.clear();
    send(build::kServiceAccount, "svc", kFriend, QStringLiteral("99"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].buttons, BoxButtons::YesNo);  // straight to the confirmation
    EXPECT_TRUE(sent().empty());                    // answered No
    expectUndone();
}

TEST_F(TransferDialogTest, ADoneTransferReportsSignsBackInAndCloses) {
    program_.gateway().setBalance(kPayer, 150);
    // A leading zero: the checks read 150, the question and the request carry the text.
    const Outcome outcome = send(kPayer, "pw", kFriend, QStringLiteral("0150"));

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("Произвести перевод 0150 SMS c счёта: "
                             "payer@pelikon.example на счёт: friend@pelikon.example ?"));
    EXPECT_TRUE(seen[0].text.contains(QLatin1String(" SMS c ")));  // a Latin "c"
    EXPECT_EQ(seen[0].icon, BoxIcon::Question);
    EXPECT_EQ(seen[0].buttons, BoxButtons::YesNo);
    EXPECT_FALSE(seen[0].waitCursor);
    EXPECT_TRUE(seen[0].barHidden);

    EXPECT_EQ(seen[1].text, QStringLiteral("Перевод средств успешно произведён!\nКомиссия системы "
                                           "за перевод: 5%"));
    EXPECT_EQ(seen[1].icon, BoxIcon::Information);
    EXPECT_TRUE(seen[1].waitCursor);
    EXPECT_TRUE(seen[1].barHidden);
    EXPECT_FALSE(seen[1].buttonEnabled);

    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "/shlus/shlus.asp?login=payer%40pelikon.example&pasw=pw",
                          "/shlus/shlus.asp?ot=1",
                          "/shlus/shlus.asp?log1=payer%40pelikon.example&pas1=pw"
                          "&log2=friend%40pelikon.example&sumb=0150",
                          "/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo",
                          "/shlus/shlus.asp?ot=1",
                      }));
    EXPECT_EQ(outcome.result, QDialog::Accepted);
    EXPECT_FALSE(outcome.stayedOpen);
    EXPECT_EQ(bar("LabelLogin")->text(), QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(bar("LabelBalans")->text(), QStringLiteral("баланс: 100 SMS"));
    EXPECT_EQ(program_.gateway().account(kPayer)->balance,
              0);  // a balance equal to the amount will do
    EXPECT_EQ(program_.gateway().account(kFriend)->balance, 143);
    expectUndone();
}

TEST_F(TransferDialogTest, ABalanceBelowTheAmountIsReportedAndNothingIsTransferred) {
    struct Case {
        long long balance;
        const char* amount;
    };
    for (const Case c : {Case{99, "100"}, Case{500, "99999999"}}) {
        SCOPED_TRACE(c.amount);
        program_.gateway().setBalance(kPayer, c.balance);
        seen.clear();
        const Outcome outcome = send(kPayer, "pw", kFriend, QString::fromUtf8(c.amount));

        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[1].text, QStringLiteral("На счёту: payer@pelikon.example недостаточно "
                                               "средств для перевода SMS!"));
        EXPECT_EQ(seen[1].icon, BoxIcon::Warning);
        EXPECT_EQ(sent(), (std::vector<std::string>{
                              "/shlus/shlus.asp?login=payer%40pelikon.example&pasw=pw",
                              "/shlus/shlus.asp?ot=1"}));
        EXPECT_TRUE(outcome.stayedOpen);
        // The main window goes on showing the paying account until the next sign-in.
        EXPECT_EQ(bar("LabelLogin")->text(), QString::fromStdString(kPayer));
        expectUndone();
    }
}

TEST_F(TransferDialogTest, ARefusedPayingAccountIsReportedBySignInAlone) {
    const Outcome outcome = send(kPayer, "wrong", kFriend, QStringLiteral("100"));

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].text, QStringLiteral("Указанные логин или пароль не верные"));
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"/shlus/shlus.asp?login=payer%40pelikon.example&pasw=wrong",
                                        "/shlus/shlus.asp?ot=1"}));
    EXPECT_TRUE(outcome.stayedOpen);
    EXPECT_EQ(bar("LabelLogin")->text(), QStringLiteral("не подключен"));
    expectUndone();
}

TEST_F(TransferDialogTest, AnUnknownRecipientIsReportedAndTheDialogStays) {
    const Outcome outcome = send(kPayer, "pw", "nobody@pelikon.example", QStringLiteral("100"));

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].text, QStringLiteral("Указанный логин получателя: nobody@pelikon.example "
                                           "не существует!\nПеревод средств не произведён!"));
    EXPECT_EQ(seen[1].icon, BoxIcon::Information);
    EXPECT_EQ(sent().size(), 3u);  // no sign-in back
    EXPECT_TRUE(outcome.stayedOpen);
    EXPECT_EQ(program_.gateway().account(kPayer)->balance, 500);
    expectUndone();
}

TEST_F(TransferDialogTest, AnyOtherReplyOrNoneShowsNothingAndTheDialogStays) {
    struct Case {
        const char* what;
        int count;
        Fault fault;
        std::size_t transferAttempts;
    };
    const Case cases[] = {
        {"another code", 1, Fault::fixedBody("err0"), 1},
        {"ok with a line break", 1, Fault::fixedBody("ok\r\n"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program_.gateway().failNext(c.count, c.fault.forQuery("log1"));
        seen.clear();
        const Outcome outcome = send(kPayer, "pw", kFriend, QStringLiteral("100"));

        ASSERT_EQ(seen.size(), 1);  // the question only
        std::size_t transfers = 0;
        for (const std::string& target : sent())
            if (target.starts_with("/shlus/shlus.asp?log1=")) ++transfers;
        EXPECT_EQ(transfers, c.transferAttempts);
        EXPECT_EQ(sent().size(), 2 + c.transferAttempts);  // and no sign-in back
        EXPECT_TRUE(outcome.stayedOpen);
        expectUndone();
    }
}

// Once the transfer may have reached the gateway it is never sent again: a repeat could move the
// balance twice. The user hears that the outcome is unknown, and the dialog keeps the entry.
TEST_F(TransferDialogTest, ATransferWhoseReplyIsLostGoesOnceAndIsReportedAsUnknown) {
    struct Case {
        const char* what;
        Fault fault;
        long long payerAfter;  // the gateway carried it out or not; the client cannot know
    };
    const Case cases[] = {
        {"carried out, reply lost", Fault::acceptThenDrop(), 400},
        {"HTTP 500", Fault::httpStatus(500), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program_.gateway().setBalance(kPayer, 500);
        program_.gateway().failNext(5, c.fault.forQuery("log1"));
        seen.clear();
        const Outcome outcome = send(kPayer, "pw", kFriend, QStringLiteral("100"));

        std::size_t transfers = 0;
        for (const std::string& target : sent())
            if (target.starts_with("/shlus/shlus.asp?log1=")) ++transfers;
        EXPECT_EQ(transfers, 1u);
        EXPECT_EQ(program_.gateway().account(kPayer)->balance, c.payerAfter);
        ASSERT_EQ(seen.size(), 2);  // the question, then the warning
        EXPECT_EQ(seen[1].text, transferOutcomeUnknownText());
        EXPECT_EQ(seen[1].icon, BoxIcon::Warning);
        EXPECT_TRUE(outcome.stayedOpen);
        EXPECT_EQ(edit("Edit3")->text(), QString::fromStdString(kFriend));
        EXPECT_EQ(edit("Edit4")->text(), QStringLiteral("100"));
        program_.gateway().clearFaults();
        expectUndone();
    }
}

// A restore after minimising is no new opening: no new commission query, and with the gateway
// gone meanwhile the dialog does not close under the user's hands.
TEST_F(TransferDialogTest, ASpontaneousShowAsksNothingAndKeepsTheDialogOpen) {
    const int result = test::execWhile(dialog(), [&] {
        edit("Edit3")->setText(QString::fromStdString(kFriend));
        const std::size_t before = program_.gateway().requests().size();
        program_.gateway().failNext(5, Fault::httpStatus(500));
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        // Delivered as the window system delivers it (sendEvent would clear the flag).
        QCoreApplication::instance()->notify(&dialog(), &restored);
        QTest::qWait(50);  // a close timer would have fired by now
        EXPECT_EQ(program_.gateway().requests().size(), before);
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(edit("Edit3")->text(), QString::fromStdString(kFriend));
        program_.gateway().clearFaults();
    });
    EXPECT_EQ(result, -1);  // closed by the test, not by itself
}

TEST_F(TransferDialogTest, AnErrorOnTheWayIsShownAfterTheBarIsBack) {
    // A recipient that Windows-1251 cannot carry (set past the field's check) cannot be sent.
    const Outcome outcome = send(kPayer, "pw", "日本@pelikon.example", QStringLiteral("100"));

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].icon, BoxIcon::Error);
    EXPECT_FALSE(seen[1].barHidden);
    EXPECT_TRUE(seen[1].buttonEnabled);
    EXPECT_FALSE(seen[1].waitCursor);
    EXPECT_EQ(sent().size(), 2u);  // the sign-in, then nothing
    EXPECT_TRUE(outcome.stayedOpen);
    expectUndone();
}

TEST_F(TransferDialogTest, AnsweringNoSendsNothing) {
    answer = BoxAnswer::No;
    const Outcome outcome = send(kPayer, "pw", kFriend, QStringLiteral("100"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(outcome.stayedOpen);
    expectUndone();
}

}  // namespace
}  // namespace pelikon
