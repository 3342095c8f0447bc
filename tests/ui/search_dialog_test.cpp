// The contact search dialog over the program's real windows and a real book.
#include "contacts/ui/search_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "contact_windows_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::execWhile;

// Two tests compare the whole text of the box with this, so a change of wording or punctuation in
// the dialog breaks both.
const QString kNotFound = QStringLiteral("Данный контакт (телефон) не найден!");

// The accessors look a control up by its object name at each call, so renaming one in the form
// breaks these tests at run time, not at compile time.
class SearchDialogTest : public test::ContactWindowsTest {
  protected:
    TForm7& dialog() { return *dialogs().search; }
    QLineEdit* edit() { return control<QLineEdit>(dialog(), "Edit1"); }
    QPushButton* ok() { return control<QPushButton>(dialog(), "Button1"); }
    QProgressBar* bar() { return control<QProgressBar>(dialog(), "ProgressBar1"); }

    // A small book: groups with contacts in table order, one contact named with digits that
    // comes before the owner of that number, and two contacts of the same name.
    void fill() {
        friends = addGroup(QStringLiteral("Друзья"));
        work = addGroup(QStringLiteral("Работа"));
        // The order of these calls matters, because the search takes the first matching row.
        // 79005550000 is this contact's name and also the phone of the next one, so searching for
        // it must stop here.
        digits = addContact(friends, QStringLiteral("79005550000"), QStringLiteral("71112223344"));
        ivan = addContact(work, QStringLiteral("Иван Петров"), QStringLiteral("79005550000"));
        ivan2 = addContact(friends, QStringLiteral("Иван Петров"), QStringLiteral("79009998877"));
        blank = addContact(work, QStringLiteral("  "), QStringLiteral("79001110000"));
    }

    // Row ids, all 0 until fill() has run, so a test that skips fill() must not use them.
    int friends = 0, work = 0, digits = 0, ivan = 0, ivan2 = 0, blank = 0;
};

TEST_F(SearchDialogTest, LayoutTextsAndPlaceAtTheRightEdge) {
    TForm7& form = dialog();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Поиск контакта"));
    EXPECT_EQ(form.size(), QSize(329, 86));
    // No buttons in the caption: no system menu, no close box.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    // QRect::right() is x + width - 1 on both sides, so equality means the frame is flush with the
    // screen's edge.
    EXPECT_EQ(form.frameGeometry().right(), screen().right());
    EXPECT_EQ(form.frameGeometry().bottom(), screen().bottom() - 300);

    auto* label = control<QLabel>(form, "Label1");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Имя или номер телефона:"));
    EXPECT_EQ(label->pos(), QPoint(64, 16));
    EXPECT_EQ(label->buddy(), edit());
    EXPECT_EQ(edit()->geometry(), QRect(64, 32, 169, 21));
    EXPECT_EQ(ok()->text(), QStringLiteral("ОК"));
    EXPECT_EQ(ok()->geometry(), QRect(248, 16, 75, 25));
    // Being the default button is what lets Return in the edit start a search. It is disabled at
    // first because the edit is still empty.
    EXPECT_TRUE(ok()->isDefault());
    EXPECT_FALSE(ok()->isEnabled());
    auto* cancel = control<QPushButton>(form, "Button2");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(cancel->geometry(), QRect(248, 49, 75, 25));
    EXPECT_EQ(bar()->geometry(), QRect(64, 61, 169, 7));
    // isHidden() asks about the bar itself; isVisible() would also be false merely because the
    // dialog around it is not on the screen.
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_TRUE(control<QLabel>(form, "Image1"));
    EXPECT_TRUE(control<QLabel>(form, "Image2"));
}

TEST_F(SearchDialogTest, FoundClosesWithTheContactSelectedInItsOpenGroup) {
    fill();
    const struct {
        const char* text;
        int* id;
        int* group;
    } cases[] = {
        {"Иван Петров", &ivan, &work},       // the first of two with that name
        {"79009998877", &ivan2, &friends},   // by phone
        {"79005550000", &digits, &friends},  // the name of an earlier row
        {"  ", &blank, &work},               // a name of blanks
    };
    for (const auto& c : cases) {
        // Going back to the general group first means that the selection checked below comes from
        // this search and not from the case before it.
        select(generalGroup());
        const int result = execWhile(dialog(), [&] {
            test::type(edit(), QString::fromUtf8(c.text));
            // Return reaches the dialog's default button, so this case also needs the typing above
            // to have enabled it.
            QTest::keyClick(edit(), Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.text;
        // The hit must show in three places that could drift apart: the book's current record, the
        // tree's current row and the tree's selection.
        EXPECT_EQ(book().current()->id, *c.id) << c.text;
        EXPECT_EQ(treeFocus(), *c.id) << c.text;
        EXPECT_TRUE(tree().selectionModel()->isSelected(tree().currentIndex())) << c.text;
        EXPECT_TRUE(tree().isExpanded(treeModel().indexForId(*c.group))) << c.text;
        EXPECT_TRUE(bar()->isHidden());
    }
    // Checked once after the loop, because the boxes of all four cases would pile up in the same
    // list.
    EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(SearchDialogTest, NotFoundSelectsTheFirstRowAndKeepsTheTextSelected) {
    fill();
    // Near misses: each must find nothing, because a contact matches by its whole name or whole
    // phone, character for character.
    const char* texts[] = {
        "Друзья",        // a group's name
        "иван петров",   // case matters
        "Иван",          // part of a name
        "+79005550000",  // phones are digits only
        ".*",            // no pattern
        "%",             // no SQL wildcard
        "' OR '1'='1",
    };
    for (const char* text : texts) {
        // The search starts away from the general group, so ending there proves that the failed
        // search moved the selection.
        select(ivan2);
        boxes_.clear();
        const QString typed = QString::fromUtf8(text);
        bool stayedOpen = false;
        execWhile(dialog(), [&] {
            edit()->setText(typed);
            // setText() emits the change signal that enables the button; click() on a disabled
            // button would do nothing. The call returns after the search and its box are over, so
            // the lines below see the finished state.
            ok()->click();
            stayedOpen = dialog().isVisible();
            EXPECT_EQ(edit()->selectedText(), typed) << text;
            EXPECT_TRUE(ok()->isEnabled()) << text;  // ready for another try
            EXPECT_TRUE(bar()->isHidden()) << text;
        });
        EXPECT_TRUE(stayedOpen) << text;
        ASSERT_EQ(boxes_.size(), 1) << text;
        EXPECT_EQ(boxes_[0].text, kNotFound);
        EXPECT_EQ(boxes_[0].caption, QStringLiteral("Pelikon"));
        EXPECT_EQ(boxes_[0].icon, BoxIcon::Information);
        EXPECT_EQ(boxes_[0].parent, &dialog());
        EXPECT_EQ(book().current()->id, generalGroup()) << text;
        EXPECT_EQ(treeFocus(), generalGroup()) << text;
    }
}

TEST_F(SearchDialogTest, TheBarAndTheTreeWalkWhileItSearches) {
    fill();
    const int rows = book().recordCount();
    // These starting values fail the checks at the end if the timer below never fires.
    int seenMaximum = -1;
    int seenFocus = 0;
    bool barShown = false;
    bool okOff = false;
    execWhile(dialog(), [&] {
        // A text that matches nothing, so the walk passes over all the rows instead of closing the
        // dialog at a hit.
        edit()->setText(QStringLiteral("нет такого"));
        // Runs at the walk's first pause for events, on the first row.
        QTimer::singleShot(0, &dialog(), [&] {
            barShown = bar()->isVisible();
            seenMaximum = bar()->maximum();
            seenFocus = treeFocus();
            okOff = !ok()->isEnabled();
        });
        // The timer has to be set before this call, which does not return until the walk is over.
        ok()->click();
    });
    EXPECT_TRUE(barShown);
    EXPECT_EQ(seenMaximum, rows);
    EXPECT_EQ(seenFocus, book().snapshot()->at(0).id);
    EXPECT_TRUE(okOff) << "a second search could start inside the first";
}

TEST_F(SearchDialogTest, CancelDuringTheWalkStopsIt) {
    fill();
    // Starts as true so that the check below fails if the lambda never gets as far as reading the
    // real state.
    bool shownAfter = true;
    const int result = execWhile(dialog(), [&] {
        edit()->setText(QStringLiteral("нет такого"));
        QTimer::singleShot(0, &dialog(),
                           [&] { control<QPushButton>(dialog(), "Button2")->click(); });
        // Cancel is clicked from inside this call, while the walk lets events through. When it
        // returns, the dialog must already be closed.
        ok()->click();
        shownAfter = dialog().isVisible();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(shownAfter);
    EXPECT_TRUE(boxes_.isEmpty()) << "a stopped walk reports nothing";
}

TEST_F(SearchDialogTest, AContactWhoseGroupIsGoneIsFoundAndTheTreeSaysSo) {
    const int gone = addGroup(QStringLiteral("Удалённая"));
    const int orphan = addContact(gone, QStringLiteral("Сирота"), QStringLiteral("79001112233"));
    // Deleting the group's row directly leaves its contact behind with a parent id that no row
    // has. The reopening afterwards lets the book see the changed table before the search starts.
    book().execute(QStringLiteral("DELETE FROM kontakt WHERE id = ?"), {gone});
    book().reopenContacts();

    const int result = execWhile(dialog(), [&] {
        edit()->setText(QStringLiteral("Сирота"));
        ok()->click();
    });
    // The search still succeeds: finding the contact does not depend on the tree being able to
    // place it.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(book().current()->id, orphan);
    ASSERT_FALSE(boxes_.isEmpty());
    // Only the last box is compared, so others may come before it. The id in its text is the
    // missing group's, not the contact's.
    EXPECT_EQ(
        boxes_.back().text,
        QStringLiteral("Не могу найти родителя (id=%1). Нарушена структура таблицы.").arg(gone));
}

TEST_F(SearchDialogTest, AnEmptyBookFindsNothing) {
    // This removes the general group too, so the walk has no rows at all.
    book().execute(QStringLiteral("DELETE FROM kontakt"), {});
    book().reopenContacts();
    execWhile(dialog(), [&] {
        edit()->setText(QStringLiteral("Общая"));
        ok()->click();
        EXPECT_TRUE(dialog().isVisible());
    });
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].text, kNotFound);
    // With no first row to fall back on, there is no current record, unlike after a failed search
    // in a filled book.
    EXPECT_FALSE(book().current());
}

TEST_F(SearchDialogTest, EachShowingStartsWithAnEmptyText) {
    execWhile(dialog(), [&] {
        edit()->setText(QStringLiteral("брошено"));
        EXPECT_TRUE(ok()->isEnabled());
        // Escape rejects the dialog and leaves the typed text in the edit, which is the leftover
        // the second showing must not display.
        QTest::keyClick(edit(), Qt::Key_Escape);
    });
    execWhile(dialog(), [&] {
        EXPECT_TRUE(edit()->text().isEmpty());
        EXPECT_FALSE(ok()->isEnabled());
    });
}

}  // namespace
}  // namespace pelikon
