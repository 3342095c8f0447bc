// The send dialog against the gateway emulator on 127.0.0.1 with a real contact book in a
// temporary folder: the preparation, the counts and the input limit while typing, the request
// on the wire, every reply, the history row and the sign-in that follows each send.
#include "messaging/ui/send_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "contacts/book_fixture.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway-emulator/gateway_emulator.h"
#include "messaging/core/send_request.h"
#include "messaging/ui/message_editor.h"
#include "support/controls.h"
#include "support/program_harness.h"
#include "support/qt_printers.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::control;
using test::kDemo;
using test::paste;
using test::SendDialogTest;
using test::type;

const QString kNoConnection =
    QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");
const QString kQueued =
    QStringLiteral("Сообщения успешно поставлены в очередь на отправку абонентам!");
const std::string kSignInTarget = "/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo";
const std::string kSendersTarget = "/shlus/shlus.asp?ot=1";

QStringList texts(const QList<BoxRequest>& boxes) {
    QStringList result;
    for (const BoxRequest& box : boxes) result << box.text;
    return result;
}

TEST_F(SendDialogTest, ShowsItsTextsAndStartsReadyForTheGeneralGroup) {
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Отправка SMS"));
    EXPECT_EQ(dialog_->minimumSize(), QSize(516, 263));
    EXPECT_EQ(dialog_->maximumSize(), QSize(516, 263));
    EXPECT_TRUE(dialog_->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog_->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dialog_->isModal());

    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "Отправка SMS"},
        {"Label2",
         "допустимая длина одной SMS в кириллице 69, в транслите до 159 символов, более длинные "
         "сообщения будут автоматически разбиваться на несколько SMS, не все телефоны корректно "
         "склеивают длинные SMS"},
        {"Label3", "Кому:"},
        {"Label4", "Группа контактов: Общая"},
        {"Label5", "Отправитель:"},
        {"smsCount", "1"},
    };
    for (const auto& [name, text] : labels) EXPECT_EQ(caption(name), QString::fromUtf8(text));
    EXPECT_EQ(control<QLabel>(*dialog_, "Label5")->buddy(), &senderBox());
    EXPECT_EQ(translit().text(), QStringLiteral("автоматически конвертировать в транслит"));
    EXPECT_FALSE(translit().isChecked());
    EXPECT_EQ(sendButton().text(), QStringLiteral("Отправить SMS"));
    EXPECT_TRUE(sendButton().isDefault());
    EXPECT_EQ(control<QPushButton>(*dialog_, "Button2")->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(editor().toPlainText().isEmpty());
    EXPECT_EQ(editor().maxLength(), 470);
    EXPECT_TRUE(control<QPlainTextEdit>(*dialog_, "tel")->isHidden());
    EXPECT_TRUE(control<QLabel>(*dialog_, "smsCount")->isHidden());
    for (const char* picture : {"Image1", "Image3", "Image4"})
        EXPECT_FALSE(control<QLabel>(*dialog_, picture)->pixmap().isNull()) << picture;
    EXPECT_EQ(control<QStatusBar>(*dialog_, "StatusBar1")
                  ->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                  .size(),
              3);
}

TEST_F(SendDialogTest, TheSenderListIsOfferedAndThePickStoredWhenTheDialogCloses) {
    QStringList items;
    for (int i = 0; i < senderBox().count(); ++i) items << senderBox().itemText(i);
    EXPECT_EQ(items, (QStringList{"Pelikon", "Info", "SMS"}));
    EXPECT_EQ(senderBox().currentIndex(), 1);

    // A sign-in rebuilds the list and selects the stored position.
    senders_.rebuildFrom(QStringLiteral("Alpha|Beta"));
    senders_.select(0);
    EXPECT_EQ(senderBox().count(), 2);
    EXPECT_EQ(senderBox().currentText(), QStringLiteral("Alpha"));
    senders_.select(5);
    EXPECT_EQ(senderBox().currentIndex(), -1);

    prepareFor(generalGroup());
    senderBox().setCurrentIndex(1);
    Q_EMIT senderBox().activated(1);
    EXPECT_EQ(senders_.selected(), 1);
    QTest::keyClick(&editor(), Qt::Key_Escape);  // "Отмена"
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(store_.Read(settings::kSender), 1);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SendDialogTest, PreparationFillsTheDialogForAContactOrAGroup) {
    const int friends = add(0, QStringLiteral("Друзья"));
    const int work = add(0, QStringLiteral("Работа"));
    const int ivan = add(friends, QStringLiteral("Иван"), QStringLiteral("79001112233"));
    add(work, QStringLiteral("Начальник"), QStringLiteral("79005556677"));
    add(friends, QStringLiteral("Пётр"), QStringLiteral("79004445566"));
    add(friends, QStringLiteral("Анна"), QStringLiteral("79007778899"));
    const int empty = add(0, QStringLiteral("Пустая"));

    struct Case {
        const char* what;
        int row;
        bool translitOn;
        QString caption;
        QString numbers;
        QString count;
        const char* picture;
    };
    const Case cases[] = {
        {"contact", ivan, false, QStringLiteral("Иван (+79001112233)"),
         QStringLiteral("79001112233,"), QStringLiteral("1"), "Image4"},
        {"group in table order", friends, false, QStringLiteral("Группа : Друзья (контактов 3)"),
         QStringLiteral("79001112233,79004445566,79007778899,"), QStringLiteral("3"), "Image3"},
        {"group, switch on", friends, true, QStringLiteral("Группа : Друзья (контактов 3)"),
         QStringLiteral("79001112233,79004445566,79007778899,"), QStringLiteral("3"), "Image3"},
        {"empty group", empty, false, QStringLiteral("Группа : Пустая (контактов 0)"), QString(),
         QStringLiteral("0"), "Image3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog_->hide();
        translit().setChecked(c.translitOn);
        paste(editor(), QStringLiteral("текст прошлого раза"));
        prepareFor(c.row);

        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(caption("Label4"), c.caption);
        EXPECT_EQ(numberList(), c.numbers);
        EXPECT_EQ(control<QPlainTextEdit>(*dialog_, "tel")->blockCount(), 1);
        EXPECT_EQ(caption("smsCount"), c.count);
        EXPECT_EQ(panel(0), QStringLiteral("Символов: 0"));  // without the note, switch or not
        EXPECT_EQ(panel(1), QStringLiteral("SMS: ") + c.count);
        EXPECT_TRUE(editor().toPlainText().isEmpty());
        EXPECT_EQ(translit().isChecked(), c.translitOn);  // the switch keeps its state
        EXPECT_EQ(control<QLabel>(*dialog_, "Image2")->pixmap().toImage(),
                  control<QLabel>(*dialog_, c.picture)->pixmap().toImage());
        EXPECT_TRUE(book_.filter().isEmpty());
    }
}

TEST_F(SendDialogTest, CountsAreShownAtEveryChangeOfTheText) {
    const int group = add(0, QStringLiteral("Тройка"));
    for (const char* tel : {"79000000001", "79000000002", "79000000003"})
        add(group, QStringLiteral("Контакт"), QString::fromLatin1(tel));
    prepareFor(group);

    type(editor(), QStringLiteral("Привет"));
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 6"));
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 3"));

    // The switch alone changes nothing on screen; the next change of the text counts with it.
    translit().setChecked(true);
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 6"));
    type(editor(), QStringLiteral("\nщ"));
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 9 (в транслите)"));  // "Privet sh"
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 3"));

    translit().setChecked(false);
    paste(editor(), QString(61, u'ж'));  // 69 characters: still one SMS each
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 69"));
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 3"));
    type(editor(), QStringLiteral("ж"));
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 6"));
}

TEST_F(SendDialogTest, TheInputLimitHoldsForTypingAndPastingAndNeverCutsText) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    MessageEditor& edit = editor();
    EXPECT_EQ(edit.maxLength(), 205);

    paste(edit, QString(300, u'a'));  // a paste is cut to the room left
    EXPECT_EQ(edit.toPlainText(), QString(205, u'a'));
    type(edit, QStringLiteral("b\n"));
    EXPECT_EQ(edit.toPlainText().size(), 205);

    edit.selectAll();  // typing over a selection only replaces it
    type(edit, QStringLiteral("c"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("c"));

    paste(edit, QString(199, u'd'));
    paste(edit, QStringLiteral("12345678"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("c") + QString(199, u'd') + "12345");

    // With the switch on the limit is 470, until the transliteration reaches 470 characters.
    translit().setChecked(true);
    edit.clear();
    paste(edit, QString(300, u'e'));
    EXPECT_EQ(edit.toPlainText().size(), 300);
    EXPECT_EQ(edit.maxLength(), 470);

    // A text longer than a limit set later stays whole and is counted in full.
    translit().setChecked(false);
    type(edit, QStringLiteral("f"));  // the limit in force before this change was 470
    EXPECT_EQ(edit.maxLength(), 205);
    type(edit, QStringLiteral("g"));
    paste(edit, QStringLiteral("h"));
    EXPECT_EQ(edit.toPlainText(), QString(300, u'e') + u'f');
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 301"));
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 5"));

    translit().setChecked(true);
    edit.clear();
    paste(edit, QString(235, u'щ'));  // 470 once transliterated
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 470 (в транслите)"));
    EXPECT_EQ(edit.maxLength(), 235);
    type(edit, QStringLiteral("i"));
    EXPECT_EQ(edit.toPlainText().size(), 235);
}

TEST_F(SendDialogTest, OnlyWhatTheGatewayCanCarryGetsIntoTheText) {
    prepareFor(generalGroup());
    MessageEditor& edit = editor();
    type(edit, QStringLiteral("Ёж日"));
    paste(edit, QStringLiteral(" и 日本"));  // refused whole, not stripped
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ёж"));

    paste(edit, QStringLiteral("\r\nвторая\rтретья"));  // each line break once
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ёж\nвторая\nтретья"));
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 16"));
}

TEST_F(SendDialogTest, AnAcceptedSendIsRecordedReportedAndClosesTheDialog) {
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    prepareFor(ivan);
    send(QStringLiteral("Как дела? a=b & c"));

    EXPECT_EQ(targets(),
              (std::vector<std::string>{
                  "/shlus/shlus.asp?logn=demo%40pelikon.example&pas=demo&ot=Info"
                  "&tel=79001234567%2C&msg=%CA%E0%EA%20%E4%E5%EB%E0*1%20a*2b%20%20c&smsCount=1",
                  kSignInTarget, kSendersTarget}));
    ASSERT_EQ(server_.messages().size(), 1u);
    EXPECT_EQ(server_.messages()[0].text, "Как дела? a=b  c");

    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].text, kQueued);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes_.boxes[0].parent, dialog_.get());
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_TRUE(sendButton().isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The progress is over: the panel tells the balance again, as the refresh left it.
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 98 SMS"));

    // Reopened by the send itself: the history shows the row without being asked to.
    ASSERT_EQ(book_.history()->rowCount(), 1);
    EXPECT_EQ(history(2), QStringLiteral("Иван (+79001234567)"));
    EXPECT_EQ(history(3), QStringLiteral("Как дела*1 a*2b  c"));
    // The sign-in after the send shows the balance it left.
    EXPECT_EQ(accountShown_, QStringList{kDemo + QStringLiteral("|баланс: 99 SMS")});
}

TEST_F(SendDialogTest, AHistoryThatCannotBeWrittenIsToldApartFromTheQueuedSend) {
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    book_.execute(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON report "
                                 "BEGIN SELECT RAISE(ABORT, 'history is full'); END"),
                  {});
    prepareFor(ivan);
    send(QStringLiteral("Привет"));

    ASSERT_EQ(server_.messages().size(), 1u);  // the gateway has the message all the same
    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(boxes_.boxes[0].text.startsWith(
        QStringLiteral("Сообщения поставлены в очередь на отправку, но не записаны в историю")))
        << boxes_.boxes[0].text.toStdString();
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
    book_.execute(QStringLiteral("CREATE VIEW report AS SELECT id, dates, times, komu, txt"
                                 " FROM report_rows WHERE abs(CASE WHEN txt = 'Привет'"
                                 " THEN -9223372036854775807 - 1 ELSE 1 END) > 0"),
                  {});
    book_.execute(QStringLiteral("CREATE TRIGGER report_insert INSTEAD OF INSERT ON report"
                                 " BEGIN INSERT INTO report_rows (komu, txt)"
                                 " VALUES (NEW.komu, NEW.txt); END"),
                  {});
    prepareFor(ivan);
    send(QStringLiteral("Привет"));

    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Error);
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
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Привет"));
}

TEST_F(SendDialogTest, TransliterationReplacesTheTextBeforeItIsSent) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    translit().setChecked(true);
    type(editor(), QStringLiteral("Привет\nмир"));
    server_.failNext(1, Fault::fixedBody("err3"));  // the dialog stays open to be looked at
    sendButton().click();

    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Privet mir"));
    const auto request = sendRequest();
    EXPECT_NE(request.target.find("&msg=Privet%20mir&smsCount=1"), std::string::npos)
        << request.target;

    // Sending again sends the same text.
    server_.clearRecord();
    sendButton().click();
    EXPECT_EQ(sendRequest().param("msg"), "Privet mir");
    ASSERT_EQ(server_.messages().size(), 1u);
    EXPECT_EQ(historyRows(), 1);
    EXPECT_EQ(history(3), QStringLiteral("Privet mir"));
}

TEST_F(SendDialogTest, EachReplyIsReportedAndOnlyOkIsRecorded) {
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QStringList messages;  // what is shown, in order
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
        server_.setBalance(kDemo.toStdString(), 100);
        server_.setFailingNumbers({});
        server_.setOverloaded(false);
        values_.setPassword(QStringLiteral("demo"));
        server_.clearRecord();
        boxes_.boxes.clear();
        const int rowsBefore = historyRows();
        prepareFor(ivan);
        c.setUp();

        send(QStringLiteral("Привет"));

        EXPECT_EQ(texts(boxes_.boxes), c.messages);
        for (const BoxRequest& box : boxes_.boxes) EXPECT_EQ(box.icon, BoxIcon::Information);
        EXPECT_EQ(dialog_->isVisible(), !c.closes);
        EXPECT_EQ(historyRows(), rowsBefore + (c.closes ? 1 : 0));
        EXPECT_TRUE(sendButton().isEnabled());
        EXPECT_EQ(editor().toPlainText(), QStringLiteral("Привет"));
        // Whatever the reply, the account signs in again with its credentials in effect.
        const auto all = targets();
        ASSERT_EQ(all.size(), 3u);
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
        server_.setBalance("demo@pelikon.example", 100);
        boxes_.boxes.clear();
        accountShown_.clear();
        prepareFor(ivan);
        server_.failNext(5, c.fault.forQuery("logn"));  // the sign-in after it is answered
        send(QStringLiteral("Привет"));

        const auto all = targets();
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
        server_.clearFaults();
    }
}

// Before the money goes: what the balance will be after this send, or what it lacks.
TEST_F(SendDialogTest, TheProgressPanelTellsWhatTheSendWillLeave) {
    const int group = add(0, QStringLiteral("Клиенты"));
    for (const char* tel : {"79001111111", "79002222222", "79003333333"})
        add(group, QStringLiteral("К"), QString::fromLatin1(tel));
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    const QPalette normal = control<QLabel>(*dialog_, "StatusPanel0")->palette();
    const auto warned = [this, &normal] {
        return control<QLabel>(*dialog_, "StatusPanel2")->palette().color(QPalette::WindowText) !=
               normal.color(QPalette::WindowText);
    };

    // Not signed in yet: nothing to tell.
    prepareFor(group);
    type(editor(), QStringLiteral("Привет"));
    EXPECT_EQ(panel(2), QString());

    knowBalance(150);
    prepareFor(group);  // a new preparation counts again
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 147 SMS"));
    EXPECT_FALSE(warned());
    paste(editor(), QString(70, u'а'));  // two SMS each now
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 6"));
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 144 SMS"));

    knowBalance(4);
    prepareFor(group);
    paste(editor(), QString(70, u'а'));
    EXPECT_EQ(panel(2), QStringLiteral("Не хватает 2 SMS"));
    EXPECT_TRUE(warned());
    // Fewer recipients: enough again, and in the usual colour.
    prepareFor(ivan);
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 3 SMS"));
    EXPECT_FALSE(warned());

    // The gateway stays the judge: a send beyond the balance still goes and gets its answer.
    knowBalance(0);
    prepareFor(ivan);
    EXPECT_EQ(panel(2), QStringLiteral("Не хватает 1 SMS"));
    server_.setBalance("demo@pelikon.example", 0);
    send(QStringLiteral("Привет"));
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("Недостаточно средств для отправки сообщений!\n"
                                                   "Вам необходимо пополнить баланс."));
}

TEST_F(SendDialogTest, AnUnreachableGatewayIsReportedTwiceFirstBySignIn) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    server_.stop();
    send(QStringLiteral("Привет"));

    EXPECT_EQ(texts(boxes_.boxes), (QStringList{kNoConnection, kNoConnection}));
    for (const BoxRequest& box : boxes_.boxes) EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(sendButton().isEnabled());
    EXPECT_TRUE(accountShown_.isEmpty());
    EXPECT_EQ(historyRows(), 0);
}

TEST_F(SendDialogTest, AGroupGetsOneRequestWithEveryNumberAndTheTotalCount) {
    struct Case {
        const char* what;
        int contacts;
        QString text;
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
        const int group = add(0, QStringLiteral("Друзья и коллеги"));
        std::vector<std::string> numbers;
        std::string numberList;
        for (int i = 1; i <= c.contacts; ++i) {
            numbers.push_back("7900000000" + std::to_string(i));
            numberList += numbers.back() + ",";
            add(group, QStringLiteral("Контакт %1").arg(i), QString::fromStdString(numbers.back()));
        }
        prepareFor(group);
        send(c.text);

        const auto request = sendRequest();
        EXPECT_EQ(request.param("tel"), numberList);
        EXPECT_EQ(request.param("smsCount"), c.smsCount);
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
    store_.Write(settings::kSender, 1);
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    senderBox().setCurrentIndex(2);
    Q_EMIT senderBox().activated(2);
    send(QStringLiteral("Привет"));

    EXPECT_EQ(sendRequest().param("ot"), "SMS");
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(senderBox().currentIndex(), 1);
    EXPECT_EQ(store_.Read(settings::kSender), 1);
}

TEST_F(SendDialogTest, WhileSendingTheButtonIsOffAndTheCursorWaits) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    bool looked = false;
    bool buttonEnabled = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QString progress;
    // The first pending events are let through before the request goes out.
    QTimer::singleShot(0, dialog_.get(), [&] {
        looked = true;
        buttonEnabled = sendButton().isEnabled();
        if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
        progress = panel(2);
    });
    send(QStringLiteral("Привет"));

    ASSERT_TRUE(looked);
    EXPECT_FALSE(buttonEnabled);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(progress, QStringLiteral("Отправка данных в SMS шлюз..."));
    EXPECT_TRUE(sendButton().isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The dialog as the program makes it: the main window's commands open it, the login sent is
// the main window's, and the sign-in after the send updates the main window.
class SendFromMainWindowTest : public ::testing::Test {
  protected:
    SendFromMainWindowTest() {
        program_.store().Write(settings::kLogin, kDemo);
        program_.store().Write(settings::kPassword, QStringLiteral("demo"));
        program_.start();
    }
    TForm1& main() { return program_.main(); }
    TForm5& dialog() { return *program_.dialogs().send; }
    ContactBook& book() { return program_.objects().book; }

    test::ProgramHarness program_;
};

TEST_F(SendFromMainWindowTest, ToolbarTreeMenuAndDoubleClickPrepareTheSelectedRow) {
    ContactBook& book = this->book();
    book.addContact(book.current()->id, QStringLiteral("Иван"), QStringLiteral("79001234567"));
    book.reopenContacts();
    const int ivan = book.snapshot()->rows().back().id;
    const int general = book.snapshot()->rows().front().id;

    const std::function<void()> commands[] = {
        [&] { main().findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger(); },
        [&] { main().findChild<QAction*>(QStringLiteral("SMS1"))->trigger(); },
        [&] {
            QTreeView* tree = control<QTreeView>(main(), "DTADOTree1");
            Q_EMIT tree->doubleClicked(tree->currentIndex());
        },
    };
    for (const auto& command : commands) {
        dialog().hide();
        ASSERT_TRUE(book.locate(ivan));
        command();
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(control<QLabel>(dialog(), "Label4")->text(),
                  QStringLiteral("Иван (+79001234567)"));

        ASSERT_TRUE(book.locate(general));
        command();
        EXPECT_EQ(control<QLabel>(dialog(), "Label4")->text(),
                  QStringLiteral("Группа : Общая (контактов 1)"));
    }
}

// The bar reads "не подключен" before the first sign-in; that caption is no login to send with.
TEST_F(SendFromMainWindowTest, BeforeAnySignInTheSendGoesAsTheAccountInEffect) {
    book().addContact(book().current()->id, QStringLiteral("Иван"), QStringLiteral("79001234567"));
    book().reopenContacts();
    main().findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger();
    control<QPlainTextEdit>(dialog(), "RichEdit1")->setPlainText(QStringLiteral("Привет"));
    control<QPushButton>(dialog(), "Button1")->click();

    const auto requests = program_.gateway().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].param("logn"), kDemo.toStdString());
    EXPECT_EQ(texts(program_.boxes()),
              QStringList{QStringLiteral("Сообщения успешно поставлены в очередь на отправку "
                                         "абонентам!")});
    // The account signed in after the send: the bar shows it now, with what the send cost.
    EXPECT_EQ(control<QLabel>(main(), "LabelLogin")->text(), kDemo);
    EXPECT_EQ(control<QLabel>(main(), "LabelBalans")->text(), QStringLiteral("баланс: 99 SMS"));
}

}  // namespace
}  // namespace pelikon
