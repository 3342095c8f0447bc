// The transfer itself: the confirmation, the paying sign-in, every reply and the bar coming back.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/transfer.h"
#include "support/qt_printers.h"
#include "transfer_dialog_fixture.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::kFriend;
using test::kPayer;
using test::Outcome;
using test::TransferDialogTest;

// The whole successful path: question, paying sign-in, transfer, report, sign-in back to the
// program's own account, close. The payer owns exactly the amount, which is the lowest balance
// that passes.
TEST_F(TransferDialogTest, ADoneTransferReportsSignsBackInAndCloses) {
    program_.gateway().setBalance(kPayer, 150);
    // A leading zero: the checks read 150, the question and the request carry the text.
    const Outcome outcome = send(kPayer, "pw", kFriend, QStringLiteral("0150"));

    // Also guards the indexing below: the question is seen[0], the report seen[1].
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("Произвести перевод 0150 SMS c счёта: "
                             "payer@pelikon.example на счёт: friend@pelikon.example ?"));
    EXPECT_TRUE(seen[0].text.contains(QLatin1String(" SMS c ")));  // a Latin "c"
    EXPECT_EQ(seen[0].icon, BoxIcon::Question);
    EXPECT_EQ(seen[0].buttons, BoxButtons::YesNo);
    // The bar is hidden before the question, but the wait cursor comes only once it is answered.
    EXPECT_FALSE(seen[0].waitCursor);
    EXPECT_TRUE(seen[0].barHidden);

    EXPECT_EQ(seen[1].text, QStringLiteral("Перевод средств успешно произведён!\nКомиссия системы "
                                           "за перевод: 5%"));
    EXPECT_EQ(seen[1].icon, BoxIcon::Information);
    // The report is shown while everything is still switched off; the bar, button and cursor come
    // back after it is closed, which expectUndone() checks at the end.
    EXPECT_TRUE(seen[1].waitCursor);
    EXPECT_TRUE(seen[1].barHidden);
    EXPECT_FALSE(seen[1].buttonEnabled);

    // Order matters here. Each sign-in is a pair, the login and then "ot=1"; the transfer goes
    // between the payer's pair and the pair for the stored demo account. The "@" travels as %40,
    // and sumb keeps the typed zero.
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
    // The bar shows the demo account again, which proves the second sign-in took effect and not
    // merely that it was sent.
    EXPECT_EQ(bar("LabelLogin")->text(), QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(bar("LabelBalans")->text(), QStringLiteral("баланс: 100 SMS"));
    EXPECT_EQ(program_.gateway().account(kPayer)->balance,
              0);  // a balance equal to the amount will do
    // 5% of 150 is 7.5, which leaves 142.5; the friend, who started from 0, is credited with 143.
    EXPECT_EQ(program_.gateway().account(kFriend)->balance, 143);
    expectUndone();
}

TEST_F(TransferDialogTest, ABalanceBelowTheAmountIsReportedAndNothingIsTransferred) {
    struct Case {
        long long balance;
        const char* amount;
    };
    // 99 against 100 misses by one; 99999999 is the largest amount the eight-character field can
    // hold.
    for (const Case c : {Case{99, "100"}, Case{500, "99999999"}}) {
        SCOPED_TRACE(c.amount);
        program_.gateway().setBalance(kPayer, c.balance);
        seen.clear();
        const Outcome outcome = send(kPayer, "pw", kFriend, QString::fromUtf8(c.amount));

        // The question comes first even here, because the balance is known only after the paying
        // sign-in that follows a Yes.
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[1].text, QStringLiteral("На счёту: payer@pelikon.example недостаточно "
                                               "средств для перевода SMS!"));
        EXPECT_EQ(seen[1].icon, BoxIcon::Warning);
        // The shortage is found from the sign-in's answer, so no transfer request goes out. There
        // is no sign-in back either, which is why the bar below still names the payer.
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

    // The question and the sign-in's own message; the transfer adds no third box about the same
    // failure.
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
    // The sign-in pair and the transfer itself: the unknown login is learnt from the reply to the
    // transfer, not before it.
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
    // Success is an exact "ok": with a line break after it the reply counts as unrecognised, just
    // like "err0".
    const Case cases[] = {
        {"another code", 1, Fault::fixedBody("err0"), 1},
        {"ok with a line break", 1, Fault::fixedBody("ok\r\n"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Limited to queries with log1, so the paying sign-in before the transfer still gets its
        // normal replies.
        program_.gateway().failNext(c.count, c.fault.forQuery("log1"));
        seen.clear();
        const Outcome outcome = send(kPayer, "pw", kFriend, QStringLiteral("100"));

        ASSERT_EQ(seen.size(), 1);  // the question only
        std::size_t transfers = 0;
        for (const std::string& target : sent())
            if (target.starts_with("/shlus/shlus.asp?log1=")) ++transfers;
        EXPECT_EQ(transfers, c.transferAttempts);
        // Two requests for the paying sign-in plus one transfer make 3; a sign-in back would make
        // 5.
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
    // With a dropped reply the emulator has already moved the 100, so 500 becomes 400; with HTTP
    // 500 the balance stays. The dialog must behave the same in both.
    const Case cases[] = {
        {"carried out, reply lost", Fault::acceptThenDrop(), 400},
        {"HTTP 500", Fault::httpStatus(500), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves the payer with 400, so each case starts from 500 again.
        program_.gateway().setBalance(kPayer, 500);
        // Five faults although one request is expected: a repeated transfer would meet a fault as
        // well, and the count below would show it.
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
        // Four of the five faults are unused after a single transfer; they are dropped so that
        // none reaches the next case.
        program_.gateway().clearFaults();
        expectUndone();
    }
}

TEST_F(TransferDialogTest, AnErrorOnTheWayIsShownAfterTheBarIsBack) {
    // A recipient that Windows-1251 cannot carry (set past the field's check) cannot be sent.
    const Outcome outcome = send(kPayer, "pw", "日本@pelikon.example", QStringLiteral("100"));

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].icon, BoxIcon::Error);
    // Unlike the replies above, which are reported with the bar still hidden, this error gets its
    // box only after the bar, button and cursor are restored.
    EXPECT_FALSE(seen[1].barHidden);
    EXPECT_TRUE(seen[1].buttonEnabled);
    EXPECT_FALSE(seen[1].waitCursor);
    // The recipient is encoded only when the transfer request is built, so the payer is already
    // signed in when it fails.
    EXPECT_EQ(sent().size(), 2u);  // the sign-in, then nothing
    EXPECT_TRUE(outcome.stayedOpen);
    expectUndone();
}

TEST_F(TransferDialogTest, AnsweringNoSendsNothing) {
    // The fixture's box handler gives this answer to Yes/No boxes only; other boxes get Ok.
    answer = BoxAnswer::No;
    const Outcome outcome = send(kPayer, "pw", kFriend, QStringLiteral("100"));
    ASSERT_EQ(seen.size(), 1);
    // Not even the paying sign-in goes out, since the question stands before the first request.
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(outcome.stayedOpen);
    expectUndone();
}

}  // namespace
}  // namespace pelikon
