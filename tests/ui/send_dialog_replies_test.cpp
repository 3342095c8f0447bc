// The send dialog's sends against the gateway emulator: the request, every reply, the history row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "base/settings_store.h"
#include "contacts/book_fixture.h"
#include "gateway-emulator/gateway_emulator.h"
#include "messaging/core/send_request.h"
#include "support/qt_printers.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::kDemo;
using test::SendDialogTest;
using test::type;

// Expected twice when the gateway is down: for the send and for the sign-in that follows it.
const QString kNoConnection =
    QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");
const QString kQueued =
    QStringLiteral("Сообщения успешно поставлены в очередь на отправку абонентам!");
// The two requests that follow a send, in this order. The sign-in spells its parameters "login"
// and "pasw", while the send has "logn" and "pas"; the tests tell the two apart by that.
const std::string kSignInTarget = "/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo";
const std::string kSendersTarget = "/shlus/shlus.asp?ot=1";

TEST_F(SendDialogTest, AnAcceptedSendIsRecordedReportedAndClosesTheDialog) {
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    prepareFor(ivan);
    send(QStringLiteral("Как дела? a=b & c"));

    // The message is percent-encoded Windows-1251, so "К" is one byte, %CA. Before that "?"
    // becomes "*1", "=" becomes "*2" and "&" is dropped, which leaves two spaces before "c". The
    // list also fixes the order: send, sign-in, senders.
    EXPECT_EQ(targets(),
              (std::vector<std::string>{
                  "/shlus/shlus.asp?logn=demo%40pelikon.example&pas=demo&ot=Info"
                  "&tel=79001234567%2C&msg=%CA%E0%EA%20%E4%E5%EB%E0*1%20a*2b%20%20c&smsCount=1",
                  kSignInTarget, kSendersTarget}));
    ASSERT_EQ(server_.messages().size(), 1u);
    // The emulator turns "*1" and "*2" back into "?" and "=", but the dropped "&" cannot return.
    EXPECT_EQ(server_.messages()[0].text, "Как дела? a=b  c");

    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].text, kQueued);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes_.boxes[0].parent, dialog_.get());
    EXPECT_FALSE(dialog_->isVisible());
    // The button and the cursor are changed for the time of the send and must be put back even
    // though the dialog has closed, since the same dialog is opened again.
    EXPECT_TRUE(sendButton().isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The progress is over: the panel tells the balance again, as the refresh left it.
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 98 SMS"));

    // Reopened by the send itself: the history shows the row without being asked to.
    ASSERT_EQ(book_.history()->rowCount(), 1);
    EXPECT_EQ(history(2), QStringLiteral("Иван (+79001234567)"));
    // The history stores the text in the form it was sent in, with "*1" and "*2", not as it stood
    // in the editor.
    EXPECT_EQ(history(3), QStringLiteral("Как дела*1 a*2b  c"));
    // The sign-in after the send shows the balance it left.
    EXPECT_EQ(accountShown_, QStringList{kDemo + QStringLiteral("|баланс: 99 SMS")});
}

TEST_F(SendDialogTest, AHistoryThatCannotBeWrittenIsToldApartFromTheQueuedSend) {
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    // The trigger aborts inserts into the history with a message of its own but leaves reading
    // alone, so the dialog opens as usual and fails only when it records the send.
    book_.execute(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON report "
                                 "BEGIN SELECT RAISE(ABORT, 'history is full'); END"),
                  {});
    prepareFor(ivan);
    send(QStringLiteral("Привет"));

    ASSERT_EQ(server_.messages().size(), 1u);  // the gateway has the message all the same
    // The failed record does not hide the success: the error comes first, then the usual report,
    // and the dialog closes as after a good send. Leaving it open would invite a second, charged
    // send.
    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(boxes_.boxes[0].text.startsWith(
        QStringLiteral("Сообщения поставлены в очередь на отправку, но не записаны в историю")))
        << boxes_.boxes[0].text.toStdString();
    // The database's own message must reach the user, not only the general sentence.
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("history is full")));
    EXPECT_EQ(boxes_.boxes[1].text, kQueued);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(historyRows(), 0);
}

// The row is written and only showing it again fails: the message says that, not that the
// history was not written.
TEST_F(SendDialogTest, AHistoryWrittenButNotShownAgainIsToldAsExactlyThat) {
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    // The history reads through a view that fails on the new row; writes reach the table.
    book_.execute(QStringLiteral("ALTER TABLE report RENAME TO report_rows"), {});
    // For the text "Привет" the view takes abs() of the smallest 64-bit integer, whose positive
    // value does not fit, and SQLite stops with "integer overflow". Any other text gives abs(1) >
    // 0 and is shown. The history is empty until the send, so opening the dialog still works.
    book_.execute(QStringLiteral("CREATE VIEW report AS SELECT id, dates, times, komu, txt"
                                 " FROM report_rows WHERE abs(CASE WHEN txt = 'Привет'"
                                 " THEN -9223372036854775807 - 1 ELSE 1 END) > 0"),
                  {});
    // SQLite takes inserts into a view only through an INSTEAD OF trigger. It copies the recipient
    // and the text and leaves id, dates and times to the table.
    book_.execute(QStringLiteral("CREATE TRIGGER report_insert INSTEAD OF INSERT ON report"
                                 " BEGIN INSERT INTO report_rows (komu, txt)"
                                 " VALUES (NEW.komu, NEW.txt); END"),
                  {});
    prepareFor(ivan);
    send(QStringLiteral("Привет"));

    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Error);
    // The wording says the row was written. It must differ from the message of the test above,
    // where the row is missing.
    EXPECT_TRUE(boxes_.boxes[0].text.startsWith(
        QStringLiteral("Сообщения поставлены в очередь на отправку и записаны в историю "
                       "сообщений, но историю не удалось обновить:\n")))
        << boxes_.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("integer overflow")))
        << boxes_.boxes[0].text.toStdString();
    EXPECT_EQ(boxes_.boxes[1].text, kQueued);
    EXPECT_FALSE(dialog_->isVisible());
    // The row is there, exactly once, as another reader of the file finds it.
    const auto rows = test::DiskProbe(data_.filePath(QStringLiteral("pelko.lst")))
                          .select(QStringLiteral("SELECT txt FROM report_rows"));
    // The table is read directly, since a select from the view would fail on this row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Привет"));
}

// Transliteration changes the editor itself, not just the request, so the user sees what was sent.
// The line break becomes a space on the way.
TEST_F(SendDialogTest, TransliterationReplacesTheTextBeforeItIsSent) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    translit().setChecked(true);
    type(editor(), QStringLiteral("Привет\nмир"));
    // Only one reply is forced, so the second send below reaches the emulator's normal handling.
    server_.failNext(1, Fault::fixedBody("err3"));  // the dialog stays open to be looked at
    sendButton().click();

    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Privet mir"));
    const auto request = sendRequest();
    EXPECT_NE(request.target.find("&msg=Privet%20mir&smsCount=1"), std::string::npos)
        << request.target;

    // Sending again sends the same text.
    server_.clearRecord();
    // The box is still ticked, so the text goes through transliteration again; it is Latin by now
    // and must come out unchanged.
    sendButton().click();
    EXPECT_EQ(sendRequest().param("msg"), "Privet mir");
    ASSERT_EQ(server_.messages().size(), 1u);
    // Two sends leave one row, because the first was answered "err3".
    EXPECT_EQ(historyRows(), 1);
    EXPECT_EQ(history(3), QStringLiteral("Privet mir"));
}

// The cases share one dialog, one contact and one history. Each provokes a reply, then checks the
// boxes, the dialog, the history and the requests that follow.
TEST_F(SendDialogTest, EachReplyIsReportedAndOnlyOkIsRecorded) {
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    struct Case {
        const char* what;
        // Run after the dialog is prepared, so that the trouble meets the send and not the
        // opening.
        std::function<void()> setUp;
        QStringList messages;  // what is shown, in order
        // Also decides whether a history row is expected, since the reply that closes the dialog
        // is the one that is recorded.
        bool closes;
    };
    const Case cases[] = {
        {"ok", [] {}, {kQueued}, true},
        {"err0",
         [this] { server_.setBalance(kDemo.toStdString(), 0); },
         {QStringLiteral("Недостаточно средств для отправки сообщений!\nВам необходимо пополнить "
                         "баланс.")},
         false},
        // The password in effect is refused; the sign-in afterwards goes as the same account,
        // whatever is stored, and is refused too.
        {"err1",
         [this] { values_.setPassword(QStringLiteral("wrong")); },
         {QStringLiteral("Указанные логин или пароль не верные"),
          QStringLiteral("Отсутсвует авторизация системы!\nПерезапустите программу и введите "
                         "верный логин и пароль!")},
         false},
        {"err2",
         [this] { server_.setFailingNumbers({"79001234567"}); },
         {QStringLiteral("Ошибка при отправки сообщений!\nОтправленно SMS: 0\n79001234567: не "
                         "доставлено")},
         false},
        {"err3",
         [this] { server_.setOverloaded(true); },
         {QStringLiteral("SMS шлюз перегружен, отправка сообщений сейчас не возможна!\nПопробуйте "
                         "повторить операцию чуть позже.")},
         false},
        {"OK", [this] { server_.failNext(1, Fault::fixedBody("OK")); }, {}, false},
        {"ok CR LF", [this] { server_.failNext(1, Fault::fixedBody("ok\r\n")); }, {}, false},
        {"a web page",
         [this] { server_.failNext(1, Fault::fixedBody("<html>ok</html>")); },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what earlier cases changed: the empty balance, the refused number, the overload
        // and the wrong password. A new case that changes anything else needs its own reset here.
        server_.setBalance(kDemo.toStdString(), 100);
        server_.setFailingNumbers({});
        server_.setOverloaded(false);
        values_.setPassword(QStringLiteral("demo"));
        server_.clearRecord();
        boxes_.boxes.clear();
        // The history is not emptied between cases, so only the growth is compared.
        const int rowsBefore = historyRows();
        prepareFor(ivan);
        c.setUp();

        send(QStringLiteral("Привет"));

        // The reply must be exactly "ok": "OK", "ok" with a line end and a page containing "ok"
        // show no box, leave the dialog open and record nothing.
        EXPECT_EQ(boxes_.texts(), c.messages);
        // Refusals carry the information icon too; a warning is for a gateway that gave no usable
        // answer, as the tests below show.
        for (const BoxRequest& box : boxes_.boxes) EXPECT_EQ(box.icon, BoxIcon::Information);
        EXPECT_EQ(dialog_->isVisible(), !c.closes);
        EXPECT_EQ(historyRows(), rowsBefore + (c.closes ? 1 : 0));
        EXPECT_TRUE(sendButton().isEnabled());
        // The text stays even after "ok", where the dialog has closed.
        EXPECT_EQ(editor().toPlainText(), QStringLiteral("Привет"));
        // Whatever the reply, the account signs in again with its credentials in effect.
        const auto all = targets();
        ASSERT_EQ(all.size(), 3u);
        // The password is read from the values in effect, so "err1" expects "wrong" here and the
        // other cases "demo".
        EXPECT_EQ(all[1], "/shlus/shlus.asp?login=demo%40pelikon.example&pasw=" +
                              values_.password().toStdString());
        EXPECT_EQ(all[2], kSendersTarget);
    }
}

// Once the send may have reached the gateway it is never sent again: a repeat could send the
// messages twice and charge for them twice. The user hears that the outcome is unknown; the
// balance is refreshed as after any send; the text stays; nothing goes into the history.
TEST_F(SendDialogTest, ASendWhoseReplyIsLostGoesOnceAndIsReportedAsUnknown) {
    struct Case {
        const char* what;
        Fault fault;
        // Shows what really happened at the gateway: 99 means the message was taken and charged,
        // 100 that it was not. The dialog cannot tell these apart and reports both the same way.
        QString balanceAfter;
    };
    const Case cases[] = {
        {"carried out, reply lost", Fault::acceptThenDrop(), QStringLiteral("|баланс: 99 SMS")},
        {"HTTP 500", Fault::httpStatus(500), QStringLiteral("|баланс: 100 SMS")},
    };
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.clearRecord();
        // The first case spends one SMS, so the balance is set back for the second.
        server_.setBalance("demo@pelikon.example", 100);
        boxes_.boxes.clear();
        accountShown_.clear();
        prepareFor(ivan);
        // Five faults are armed though one send is expected: a repeated send would fail too and
        // show up as an extra request. "logn" picks out the send alone, because the sign-in's
        // "login" does not contain it.
        server_.failNext(5, c.fault.forQuery("logn"));  // the sign-in after it is answered
        send(QStringLiteral("Привет"));

        const auto all = targets();
        // Exactly one send among three requests is the proof that nothing was repeated.
        ASSERT_EQ(all.size(), 3u);
        EXPECT_TRUE(all[0].starts_with("/shlus/shlus.asp?logn="));
        EXPECT_EQ(all[1], kSignInTarget);
        EXPECT_EQ(all[2], kSendersTarget);
        EXPECT_EQ(accountShown_, QStringList{kDemo + c.balanceAfter});
        ASSERT_EQ(boxes_.boxes.size(), 1);
        EXPECT_EQ(boxes_.boxes[0].text, sendOutcomeUnknownText());
        EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Warning);
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(editor().toPlainText(), QStringLiteral("Привет"));
        EXPECT_EQ(historyRows(), 0);
        // One fault of the five was used; the other four would otherwise be waiting in the next
        // case.
        server_.clearFaults();
    }
}

TEST_F(SendDialogTest, AnUnreachableGatewayIsReportedTwiceFirstBySignIn) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    // Stopped only after the dialog is prepared, so that the send is the first to meet the dead
    // gateway.
    server_.stop();
    send(QStringLiteral("Привет"));

    // The send and the sign-in after it each report the failure. Their texts are the same, so this
    // checks the number of boxes but cannot show which came first.
    EXPECT_EQ(boxes_.texts(), (QStringList{kNoConnection, kNoConnection}));
    for (const BoxRequest& box : boxes_.boxes) EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(sendButton().isEnabled());
    // The sign-in got no answer, so no balance may be shown.
    EXPECT_TRUE(accountShown_.isEmpty());
    EXPECT_EQ(historyRows(), 0);
}

TEST_F(SendDialogTest, AGroupGetsOneRequestWithEveryNumberAndTheTotalCount) {
    struct Case {
        const char* what;
        int contacts;
        QString text;
        // The total over the group, not the count for one person: 5 contacts at 3 SMS make 15, and
        // 100 - 15 leaves 85.
        std::string smsCount;
        long long balanceAfter;
    };
    const Case cases[] = {
        {"five contacts, three SMS each", 5, QString(200, u'a'), "15", 85},
        {"empty group", 0, QStringLiteral("привет"), "0", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.setBalance(kDemo.toStdString(), 100);
        server_.clearRecord();
        // A new group of the same name is made for each case, so the second is really empty. With
        // "Группа : " in front the name comes to 9 + 16 = 25 characters, so the caption in the
        // history is cut just before the number of contacts.
        const int group = add(0, QStringLiteral("Друзья и коллеги"));
        std::vector<std::string> numbers;
        std::string numberList;
        for (int i = 1; i <= c.contacts; ++i) {
            numbers.push_back("7900000000" + std::to_string(i));
            // Every number is followed by a comma, the last one too; an empty group gives an empty
            // list.
            numberList += numbers.back() + ",";
            add(group, QStringLiteral("Контакт %1").arg(i), QString::fromStdString(numbers.back()));
        }
        prepareFor(group);
        send(c.text);

        const auto request = sendRequest();
        EXPECT_EQ(request.param("tel"), numberList);
        EXPECT_EQ(request.param("smsCount"), c.smsCount);
        // The empty group is not held back by the dialog: its request goes out and is accepted,
        // with no numbers and no charge.
        ASSERT_EQ(server_.messages().size(), 1u);
        EXPECT_EQ(server_.messages()[0].numbers, numbers);
        EXPECT_EQ(server_.account(kDemo.toStdString())->balance, c.balanceAfter);
        // The history keeps the first 25 characters of the caption.
        EXPECT_EQ(
            history(2),
            QStringLiteral("Группа : Друзья и коллеги (контактов %1)").arg(c.contacts).left(25));
    }
}

TEST_F(SendDialogTest, TheSenderPickedIsSentButTheStoredOneComesBack) {
    // Written before the dialog is prepared, so that it opens with this sender.
    store_.Write(settings::kSender, 1);
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    senderBox().setCurrentIndex(2);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it by hand.
    Q_EMIT senderBox().activated(2);
    send(QStringLiteral("Привет"));

    EXPECT_EQ(sendRequest().param("ot"), "SMS");
    EXPECT_FALSE(dialog_->isVisible());
    // The choice holds for one send: the box is back at the stored index 1, and the store was not
    // overwritten with 2.
    EXPECT_EQ(senderBox().currentIndex(), 1);
    EXPECT_EQ(store_.Read(settings::kSender), 1);
}

TEST_F(SendDialogTest, WhileSendingTheButtonIsOffAndTheCursorWaits) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    // The starting values are the opposite of what is expected, so a look that finds nothing
    // changed fails the test. The timer's function writes to these locals by reference and runs
    // inside send(), while they are still alive.
    bool looked = false;
    bool buttonEnabled = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QString progress;
    // The first pending events are let through before the request goes out.
    QTimer::singleShot(0, dialog_.get(), [&] {
        looked = true;
        buttonEnabled = sendButton().isEnabled();
        // overrideCursor() is null when no override is set; the arrow then stays and fails the
        // check below.
        if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
        progress = panel(2);
    });
    send(QStringLiteral("Привет"));

    ASSERT_TRUE(looked);
    EXPECT_FALSE(buttonEnabled);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(progress, QStringLiteral("Отправка данных в SMS шлюз..."));
    // The same two things are checked again after the send, since both must be undone.
    EXPECT_TRUE(sendButton().isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace pelikon
