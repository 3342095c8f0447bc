// The transfer dialog through the program's real windows against the gateway emulator: its
// fields and texts, the commission as it arrives, the amount checks before anything is sent,
// and a restore that is no new opening.
#include "gateway/ui/transfer_dialog.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>
#include <QTimer>
#include <cstddef>

#include "gateway-emulator/gateway_emulator.h"
#include "pelikon/build_config.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"
#include "transfer_dialog_fixture.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::control;
using test::kFriend;
using test::kPayer;
using test::Outcome;
using test::TransferDialogTest;

const QString kNoConnection =
    QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");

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

}  // namespace
}  // namespace pelikon
