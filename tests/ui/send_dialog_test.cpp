// The send dialog against the gateway emulator on 127.0.0.1 with a real contact book in a
// temporary folder: its texts, the sender list, the preparation, and while typing the counts,
// the input limit and what the send will leave of the balance.
#include "messaging/ui/send_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "base/settings_store.h"
#include "messaging/ui/message_editor.h"
#include "support/controls.h"
#include "support/qt_printers.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

using test::control;
using test::paste;
using test::SendDialogTest;
using test::type;

// Drives the dialog through its own controls and reads back the labels, the three status panels
// and the hidden number list. A test adds rows to the contact book, calls prepareFor() with a row
// id, which shows the dialog with an empty text and fresh counts, and then types or pastes. A
// change of the text recounts the characters (panel 0), the SMS for all recipients together (panel
// 1) and the balance left (panel 2), and sets the input limit anew. Toggling the transliteration
// switch does none of this by itself, so the tests edit the text after it.
TEST_F(SendDialogTest, ShowsItsTextsAndStartsReadyForTheGeneralGroup) {
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Отправка SMS"));
    // Equal minimum and maximum sizes keep the user from resizing the window.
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
    // The limit before any preparation. Once prepared for a contact with the switch off, the
    // editor takes 205.
    EXPECT_EQ(editor().maxLength(), 470);
    // isHidden() holds for a control hidden on its own account, whereas isVisible() is false for
    // every child of a window not yet shown and would prove nothing. Both hidden controls still
    // carry data: the recipients' numbers and their count.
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
    // Position 1 is "Info": the list opens on a set position, not on its first entry.
    EXPECT_EQ(senderBox().currentIndex(), 1);

    // A sign-in rebuilds the list and selects the stored position.
    senders_.rebuildFrom(QStringLiteral("Alpha|Beta"));
    senders_.select(0);
    EXPECT_EQ(senderBox().count(), 2);
    EXPECT_EQ(senderBox().currentText(), QStringLiteral("Alpha"));
    // Position 5 lies past the end of a list of two. The box then shows no sender at all instead
    // of falling back to the nearest entry.
    senders_.select(5);
    EXPECT_EQ(senderBox().currentIndex(), -1);

    // Brings the dialog up, so that the Escape below has an open window to close.
    prepareFor(generalGroup());
    senderBox().setCurrentIndex(1);
    // Qt emits activated() when the user picks an entry, not when code calls setCurrentIndex(), so
    // the signal is raised by hand. The pick reaches the sender list at once; the settings are
    // read after the dialog has closed.
    Q_EMIT senderBox().activated(1);
    EXPECT_EQ(senders_.selected(), 1);
    QTest::keyClick(&editor(), Qt::Key_Escape);  // "Отмена"
    EXPECT_FALSE(dialog_->isVisible());
    // Cancelling drops the message but keeps the sender picked, and no request goes out for it.
    EXPECT_EQ(store_.Read(settings::kSender), 1);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SendDialogTest, PreparationFillsTheDialogForAContactOrAGroup) {
    const int friends = add(0, QStringLiteral("Друзья"));
    const int work = add(0, QStringLiteral("Работа"));
    const int ivan = add(friends, QStringLiteral("Иван"), QStringLiteral("79001112233"));
    // A row of another group in between: its number must not turn up in the list for "Друзья".
    add(work, QStringLiteral("Начальник"), QStringLiteral("79005556677"));
    add(friends, QStringLiteral("Пётр"), QStringLiteral("79004445566"));
    // Added last but first by alphabet, so the expected list, with this number at its end, tells
    // table order from order by name.
    add(friends, QStringLiteral("Анна"), QStringLiteral("79007778899"));
    const int empty = add(0, QStringLiteral("Пустая"));

    struct Case {
        const char* what;
        int row;
        bool translitOn;
        QString caption;
        QString numbers;
        QString count;
        // Names the label whose picture Image2 must show: Image4 for a contact, Image3 for a
        // group, even an empty one.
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
    // The cases share one dialog, so each also checks that nothing of the one before is left over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hidden first, otherwise the visibility check below would pass on the previous case's
        // window.
        dialog_->hide();
        translit().setChecked(c.translitOn);
        // Text left behind on purpose: the preparation has to clear it and bring the counts back
        // to zero characters.
        paste(editor(), QStringLiteral("текст прошлого раза"));
        prepareFor(c.row);

        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(caption("Label4"), c.caption);
        EXPECT_EQ(numberList(), c.numbers);
        // The numbers stand on one line, each followed by a comma, the last one too.
        EXPECT_EQ(control<QPlainTextEdit>(*dialog_, "tel")->blockCount(), 1);
        EXPECT_EQ(caption("smsCount"), c.count);
        EXPECT_EQ(panel(0), QStringLiteral("Символов: 0"));  // without the note, switch or not
        // An empty text already counts as one SMS for each recipient: 3 for the group of three, 0
        // for the empty group.
        EXPECT_EQ(panel(1), QStringLiteral("SMS: ") + c.count);
        EXPECT_TRUE(editor().toPlainText().isEmpty());
        EXPECT_EQ(translit().isChecked(), c.translitOn);  // the switch keeps its state
        // QPixmap has no equality operator, so the pictures are compared as images, by content.
        EXPECT_EQ(control<QLabel>(*dialog_, "Image2")->pixmap().toImage(),
                  control<QLabel>(*dialog_, c.picture)->pixmap().toImage());
        // Collecting a group's numbers must not leave the contact book filtered.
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
    // One SMS for each of the three recipients.
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 3"));

    // The switch alone changes nothing on screen; the next change of the text counts with it.
    translit().setChecked(true);
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 6"));
    // The text now has 8 characters: 6 letters, the line break and "щ". Transliterated it has 9,
    // as "щ" becomes two letters and the line break still counts as one.
    type(editor(), QStringLiteral("\nщ"));
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 9 (в транслите)"));  // "Privet sh"
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 3"));

    translit().setChecked(false);
    // 61 more on top of the 8 already there.
    paste(editor(), QString(61, u'ж'));  // 69 characters: still one SMS each
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 69"));
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 3"));
    // The 70th character needs a second SMS for each recipient: 2 × 3 = 6.
    type(editor(), QStringLiteral("ж"));
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 6"));
}

TEST_F(SendDialogTest, TheInputLimitHoldsForTypingAndPastingAndNeverCutsText) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    MessageEditor& edit = editor();
    EXPECT_EQ(edit.maxLength(), 205);

    paste(edit, QString(300, u'a'));  // a paste is cut to the room left
    EXPECT_EQ(edit.toPlainText(), QString(205, u'a'));
    // At 205 characters there is no room left, for a line break as little as for a letter.
    type(edit, QStringLiteral("b\n"));
    EXPECT_EQ(edit.toPlainText().size(), 205);

    edit.selectAll();  // typing over a selection only replaces it
    type(edit, QStringLiteral("c"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("c"));

    paste(edit, QString(199, u'd'));
    // "c" and 199 more make 200, so 5 of these 8 characters still fit.
    paste(edit, QStringLiteral("12345678"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("c") + QString(199, u'd') + "12345");

    // With the switch on the limit is 470, until the transliteration reaches 470 characters.
    translit().setChecked(true);
    // Clearing is a change of the text, and that is what puts the new limit in force; the switch
    // alone leaves the old one standing.
    edit.clear();
    paste(edit, QString(300, u'e'));
    EXPECT_EQ(edit.toPlainText().size(), 300);
    EXPECT_EQ(edit.maxLength(), 470);

    // A text longer than a limit set later stays whole and is counted in full.
    translit().setChecked(false);
    type(edit, QStringLiteral("f"));  // the limit in force before this change was 470
    EXPECT_EQ(edit.maxLength(), 205);
    // With 301 characters against a limit of 205, neither typing nor pasting adds anything, and
    // nothing already there is cut off.
    type(edit, QStringLiteral("g"));
    paste(edit, QStringLiteral("h"));
    EXPECT_EQ(edit.toPlainText(), QString(300, u'e') + u'f');
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 301"));
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 5"));

    translit().setChecked(true);
    edit.clear();
    paste(edit, QString(235, u'щ'));  // 470 once transliterated
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 470 (в транслите)"));
    // The limit counts characters as typed. Each "щ" becomes two, so 235 of them fill the 470, and
    // the limit settles at the length already reached.
    EXPECT_EQ(edit.maxLength(), 235);
    type(edit, QStringLiteral("i"));
    EXPECT_EQ(edit.toPlainText().size(), 235);
}

TEST_F(SendDialogTest, OnlyWhatTheGatewayCanCarryGetsIntoTheText) {
    prepareFor(generalGroup());
    MessageEditor& edit = editor();
    // Typing loses just the character that cannot be sent; the paste below is dropped with its
    // Cyrillic part as well.
    type(edit, QStringLiteral("Ёж日"));
    paste(edit, QStringLiteral(" и 日本"));  // refused whole, not stripped
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ёж"));

    paste(edit, QStringLiteral("\r\nвторая\rтретья"));  // each line break once
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ёж\nвторая\nтретья"));
    // 2 + 1 + 6 + 1 + 6: each of the two line breaks counts as one character.
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 16"));
}

// Before the money goes: what the balance will be after this send, or what it lacks.
TEST_F(SendDialogTest, TheProgressPanelTellsWhatTheSendWillLeave) {
    const int group = add(0, QStringLiteral("Клиенты"));
    for (const char* tel : {"79001111111", "79002222222", "79003333333"})
        add(group, QStringLiteral("К"), QString::fromLatin1(tel));
    const int ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    // Taken before any warning, from a panel that is not expected to change colour. The check
    // below asks whether the balance panel differs from it, without fixing a particular colour.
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
    // 150 less one SMS for each of three recipients; the text is empty again after the
    // preparation.
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 147 SMS"));
    EXPECT_FALSE(warned());
    paste(editor(), QString(70, u'а'));  // two SMS each now
    EXPECT_EQ(panel(1), QStringLiteral("SMS: 6"));
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 144 SMS"));

    knowBalance(4);
    prepareFor(group);
    // Needs 6 SMS with 4 on the balance, so the panel names the 2 lacking instead of a negative
    // remainder.
    paste(editor(), QString(70, u'а'));
    EXPECT_EQ(panel(2), QStringLiteral("Не хватает 2 SMS"));
    EXPECT_TRUE(warned());
    // Fewer recipients: enough again, and in the usual colour.
    prepareFor(ivan);
    // One recipient and an empty text: 4 − 1.
    EXPECT_EQ(panel(2), QStringLiteral("Останется: 3 SMS"));
    EXPECT_FALSE(warned());

    // The gateway stays the judge: a send beyond the balance still goes and gets its answer.
    knowBalance(0);
    prepareFor(ivan);
    EXPECT_EQ(panel(2), QStringLiteral("Не хватает 1 SMS"));
    // The emulator keeps its own balance, apart from the one the panel reckons with, so it is set
    // to zero as well before the send.
    server_.setBalance("demo@pelikon.example", 0);
    send(QStringLiteral("Привет"));
    // Stops the test here if no box appeared, as the next line reads the first one.
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("Недостаточно средств для отправки сообщений!\n"
                                                   "Вам необходимо пополнить баланс."));
}

}  // namespace
}  // namespace pelikon
