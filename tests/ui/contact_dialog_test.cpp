// The new-contact dialog over the program's real windows and a real book.
#include "contacts/ui/contact_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "contact_windows_fixture.h"
#include "contacts/book_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::execWhile;

// Edit3 holds the country digit and Edit2 the ten characters after it; the book stores the two
// joined in `tel`. Fields are filled while the dialog is open, inside execWhile(), because a new
// showing clears the name and the number.
class ContactDialogTest : public test::ContactWindowsTest {
  protected:
    TForm3& dialog() { return *dialogs().contact; }
    QLineEdit* name() { return control<QLineEdit>(dialog(), "Edit1"); }
    QLineEdit* number() { return control<QLineEdit>(dialog(), "Edit2"); }
    QLineEdit* country() { return control<QLineEdit>(dialog(), "Edit3"); }
    QPushButton* ok() { return control<QPushButton>(dialog(), "Button1"); }

    // The last row on disk: kod, name, tel.
    QVariantList lastRow() {
        // Reads the book's file and not the program's list, so it tells what was really written.
        // The highest id is the row added last. With no rows the result is an empty list, on which
        // value(2) is still allowed.
        const auto rows = test::DiskProbe(bookPath())
                              .select(QStringLiteral(
                                  "SELECT kod, name, tel FROM kontakt ORDER BY id DESC LIMIT 1"));
        return rows.empty() ? QVariantList{} : rows[0];
    }
    // Pastes through the field's own context menu, as the user would.
    static void pasteThroughMenu(QLineEdit* field, const QString& text) {
        // Before the menu is made: Qt decides whether Paste is enabled when it builds the menu,
        // and an empty clipboard would leave it disabled.
        QGuiApplication::clipboard()->setText(text);
        // The caller owns the menu that Qt returns here.
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1String("&Paste"))) paste = action;
        // A failed ASSERT leaves this helper alone; the calling test goes on and fails at its own
        // checks as well.
        ASSERT_TRUE(paste);
        ASSERT_TRUE(paste->isEnabled());
        paste->trigger();
    }
};

TEST_F(ContactDialogTest, LayoutTextsAndPlaceAtTheRightEdge) {
    TForm3& form = dialog();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Новый контакт"));
    EXPECT_EQ(form.size(), QSize(382, 117));
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    // Measured with the window frame: its right side touches the screen's right edge, and its
    // bottom lies 300 pixels above the screen's bottom.
    EXPECT_EQ(form.frameGeometry().right(), screen().right());
    EXPECT_EQ(form.frameGeometry().bottom(), screen().bottom() - 300);

    // The buddy is the field a label belongs to; the "+" stands just left of the country digit and
    // belongs to that field.
    const struct {
        const char* label;
        const char* text;
        QPoint at;
        const char* buddy;
    } labels[] = {
        {"Label1", "Наименование контакта:", {64, 16}, "Edit1"},
        {"Label2", "Телефон (в международном формате):", {64, 64}, "Edit2"},
        {"Label3", "+", {55, 84}, "Edit3"},
    };
    for (const auto& l : labels) {
        auto* label = control<QLabel>(form, l.label);
        ASSERT_TRUE(label) << l.label;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        EXPECT_EQ(label->pos(), l.at) << l.label;
        EXPECT_EQ(label->buddy(), control<QLineEdit>(form, l.buddy)) << l.label;
    }
    // 32767 is QLineEdit's own default, so the field sets no limit for the name and a name that is
    // too long is refused by the book. The country takes one character, 7 at first, and the number
    // ten.
    const struct {
        const char* edit;
        QRect geometry;
        int maxLength;
        const char* text;
    } edits[] = {
        {"Edit1", {64, 32, 200, 21}, 32767, ""},
        {"Edit3", {64, 80, 17, 21}, 1, "7"},
        {"Edit2", {85, 80, 178, 21}, 10, ""},
    };
    for (const auto& e : edits) {
        auto* edit = control<QLineEdit>(form, e.edit);
        ASSERT_TRUE(edit) << e.edit;
        EXPECT_EQ(edit->geometry(), e.geometry) << e.edit;
        EXPECT_EQ(edit->maxLength(), e.maxLength) << e.edit;
        EXPECT_EQ(edit->text(), QString::fromUtf8(e.text)) << e.edit;
    }
    EXPECT_EQ(ok()->text(), QStringLiteral("ОК"));
    EXPECT_EQ(ok()->geometry(), QRect(280, 32, 75, 25));
    EXPECT_TRUE(ok()->isDefault());
    // Name and number are both empty at first, so there is nothing to add yet.
    EXPECT_FALSE(ok()->isEnabled());
    auto* cancel = control<QPushButton>(form, "Button2");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(cancel->geometry(), QRect(280, 64, 75, 25));
    EXPECT_TRUE(control<QLabel>(form, "Image2"));
}

TEST_F(ContactDialogTest, OkNeedsANameAndTenCharactersOfNumber) {
    // Two conditions: the name is not empty, blanks counting as text, and the number field holds
    // ten characters of whatever kind. "(900)12-34" has exactly ten. Of "900123456789" setText()
    // keeps the first ten, 9001234567, which is enough.
    const struct {
        const char* name;
        const char* number;
        bool enabled;
    } cases[] = {
        {"", "", false},
        {"Иван", "", false},
        {"Иван", "900123456", false},  // nine digits
        {"Иван", "9001234567", true},
        {"", "9001234567", false},
        {"   ", "9001234567", true},     // blanks are a name
        {"Иван", "900123456789", true},  // the field keeps ten
        {"Иван", "(900)12-34", true},    // pasted text counts as it stands
    };
    execWhile(dialog(), [&] {
        for (const auto& c : cases) {
            name()->setText(QString::fromUtf8(c.name));
            number()->setText(QString::fromUtf8(c.number));
            EXPECT_EQ(ok()->isEnabled(), c.enabled) << c.name << " / " << c.number;
        }
        // Typing: the tenth digit enables, deleting one disables again.
        name()->setText(QStringLiteral("Иван"));
        number()->clear();
        // These nine digits are one short, so the button's state has to follow each key and not
        // just a whole text set at once.
        test::type(number(), QStringLiteral("900123456"));
        EXPECT_FALSE(ok()->isEnabled());
        test::type(number(), QStringLiteral("7"));
        EXPECT_TRUE(ok()->isEnabled());
        QTest::keyClick(number(), Qt::Key_Backspace);
        EXPECT_FALSE(ok()->isEnabled());
    });
}

TEST_F(ContactDialogTest, OnlyDigitsAreTypedIntoThePhoneFields) {
    execWhile(dialog(), [&] {
        // Typed: letters, signs and blanks are dropped; digits and backspace work.
        number()->clear();
        // The digits of the text in their order are 7, 9, 0, 0, 1 and 2. The dropped characters
        // take up no room in the field.
        test::type(number(), QStringLiteral("+7 (900) abc-12я"));
        EXPECT_EQ(number()->text(), QStringLiteral("790012"));
        QTest::keyClick(number(), Qt::Key_Backspace);
        EXPECT_EQ(number()->text(), QStringLiteral("79001"));
        // Keys that type nothing keep their work.
        QTest::keyClick(number(), Qt::Key_Home);
        // With the cursor brought to the front by Home, Delete removes the leading 7 from 79001.
        QTest::keyClick(number(), Qt::Key_Delete);
        EXPECT_EQ(number()->text(), QStringLiteral("9001"));

        country()->clear();
        // The field holds a single character. The "+" and "x" are dropped before they can occupy
        // it, so the 3 still fits.
        test::type(country(), QStringLiteral("+x3"));
        EXPECT_EQ(country()->text(), QStringLiteral("3"));

        // The clipboard combinations type control characters: they do nothing here.
        QGuiApplication::clipboard()->setText(QStringLiteral("12ab"));
        for (QLineEdit* field : {number(), country()}) {
            const QString before = field->text();
            // With everything selected a paste that worked would replace the text and a cut would
            // empty the field, so either one would show.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
            EXPECT_EQ(field->text(), before) << qPrintable(field->objectName());
        }
        // A cut would also have put the field's own text on the clipboard.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12ab"));

        // The context menu's paste is not typing: it passes as it is.
        number()->clear();
        pasteThroughMenu(number(), QStringLiteral("(900)12-34"));
        EXPECT_EQ(number()->text(), QStringLiteral("(900)12-34"));
    });
}

// The `kod` of a contact is the id of its group. The selection decides it: a selected group gives
// its own id, a selected contact the id of the group it is in, so selecting Петя files the new
// contact under Друзья.
TEST_F(ContactDialogTest, TheContactGoesIntoTheSelectedGroupOrTheSelectedContactsGroup) {
    const int general = generalGroup();
    const int friends = addGroup(QStringLiteral("Друзья"));
    const int petya = addContact(friends, QStringLiteral("Петя"), QStringLiteral("79001112233"));
    const int empty = addGroup(QStringLiteral("Пустая"));
    const struct {
        const char* why;
        int selected;
        int group;
    } cases[] = {
        {"the general group", general, general},
        {"a group", friends, friends},
        {"a contact: its group", petya, friends},
        {"an empty group", empty, empty},
    };
    for (const auto& c : cases) {
        // Selected anew for each case, since adding a contact moves the focus back to the first
        // row.
        select(c.selected);
        // The name differs from case to case, so a row left from the case before cannot pass for
        // the new one. The quotes in it have to reach the book unchanged.
        const QString contact = QStringLiteral("Новый \"%1\"").arg(QString::fromUtf8(c.why));
        const int result = execWhile(dialog(), [&] {
            test::type(name(), contact);
            test::type(number(), QStringLiteral("9005554433"));
            // Return in a field presses the default button, which is the OK button here.
            QTest::keyClick(number(), Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.why;
        // The number is the country digit 7, still there from the start, followed by the ten typed
        // digits.
        EXPECT_EQ(lastRow(), (QVariantList{c.group, contact, QStringLiteral("79005554433")}))
            << c.why;
        // Reopened: the tree knows the new row and focuses the first row of the table.
        EXPECT_EQ(book().snapshot()->rows().back().name, contact) << c.why;
        EXPECT_EQ(treeFocus(), general) << c.why;
    }
    // The empty group has a contact now: it shows the folder, like any group with contacts.
    EXPECT_TRUE(treeModel().hasChildren(treeModel().indexForId(empty)));
    EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(ContactDialogTest, ThePhoneIsStoredAsTyped) {
    // `tel` is the country field followed by the number field, with nothing added or stripped. In
    // the last case "(900)123-45" has eleven characters: the field keeps ten, "(900)123-4", and
    // the 7 goes in front. An empty country field adds nothing.
    const struct {
        const char* country;  // what the country field holds
        const char* typed;    // typed into the number field
        const char* pasted;   // then pasted through the context menu
        const char* tel;
    } cases[] = {
        {"7", "9001234567", "", "79001234567"},
        {"3", "8001234567", "", "38001234567"},
        {"", "9001234567", "", "9001234567"},  // no country digit: ten digits
        {"7", "", "(900)123-45", "7(900)123-4"},
    };
    for (const auto& c : cases) {
        execWhile(dialog(), [&] {
            // Set in each case, because the country survives from one showing to the next.
            country()->setText(QString::fromUtf8(c.country));
            name()->setText(QStringLiteral("Абонент"));
            test::type(number(), QString::fromUtf8(c.typed));
            // An empty text must not be pasted: the menu's Paste would be disabled and the helper
            // would fail.
            if (*c.pasted) pasteThroughMenu(number(), QString::fromUtf8(c.pasted));
            ok()->click();
        });
        EXPECT_EQ(lastRow().value(2).toString(), QString::fromUtf8(c.tel)) << c.tel;
    }
}

// The first showing is cancelled with all three fields changed. In the second one the name and the
// number are empty, and the country is still empty too: it is kept as the user left it and not set
// back to 7.
TEST_F(ContactDialogTest, EachShowingClearsNameAndNumberButKeepsTheCountry) {
    execWhile(dialog(), [&] {
        EXPECT_EQ(country()->text(), QStringLiteral("7"));
        name()->setText(QStringLiteral("брошено"));
        number()->setText(QStringLiteral("9001234567"));
        country()->clear();
        control<QPushButton>(dialog(), "Button2")->click();
    });
    execWhile(dialog(), [&] {
        EXPECT_TRUE(name()->text().isEmpty());
        EXPECT_TRUE(number()->text().isEmpty());
        EXPECT_TRUE(country()->text().isEmpty());
        EXPECT_FALSE(ok()->isEnabled());
    });
}

TEST_F(ContactDialogTest, ARefusalIsShownAndTheDialogKeepsTheInput) {
    const int friends = addGroup(QStringLiteral("Друзья"));
    select(friends);
    // Longer than the CHECK constraint of the book's table accepts, while the field itself takes
    // it. The refusal therefore comes from the database, after OK was pressed.
    const QString tooLong(256, QChar(u'ж'));
    // Counted before the attempt; the same count afterwards shows that the refused contact left no
    // row.
    const int rows = int(test::DiskProbe(bookPath()).names().size());
    bool stayedOpen = false;
    execWhile(dialog(), [&] {
        name()->setText(tooLong);
        number()->setText(QStringLiteral("9001234567"));
        ok()->click();
        // Read right after the press, as execWhile() closes a dialog that is still open when the
        // lambda ends.
        stayedOpen = dialog().isVisible();
        EXPECT_EQ(name()->text(), tooLong);
        EXPECT_EQ(number()->text(), QStringLiteral("9001234567"));
        EXPECT_EQ(country()->text(), QStringLiteral("7"));
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    EXPECT_TRUE(boxes_[0].text.contains(QStringLiteral("CHECK constraint failed")))
        << qPrintable(boxes_[0].text);
    EXPECT_EQ(int(test::DiskProbe(bookPath()).names().size()), rows);
    EXPECT_EQ(book().current()->id, friends);  // not reopened
}

// Writing the contact and reading the list again are two steps, and a failure of the second must
// not look like a failure of the first: a dialog left open with its input would invite the user to
// add the contact twice.
TEST_F(ContactDialogTest, OnceTheContactIsWrittenTheDialogClosesEvenIfTheListCannotBeReloaded) {
    const int friends = addGroup(QStringLiteral("Друзья"));
    select(friends);
    const QString contact = QStringLiteral("Нечитаемый");
    // Done after the group has been selected, while the list can still be read. Reading fails at a
    // row with this name, and that row appears when the dialog adds it.
    breakReadingAt(contact);
    bool closed = false;
    const int result = execWhile(dialog(), [&] {
        name()->setText(contact);
        number()->setText(QStringLiteral("9001234567"));
        ok()->click();
        // Noted before the second press, so it tells what the first press alone did.
        closed = !dialog().isVisible();
        // A second press, as an impatient user would: it must not add the contact again.
        ok()->click();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, QDialog::Accepted);
    // The fields are emptied although the list could not be reloaded. That leaves OK disabled, and
    // click() on a disabled button does nothing, so the second press adds no row.
    EXPECT_TRUE(name()->text().isEmpty());
    EXPECT_TRUE(number()->text().isEmpty());
    EXPECT_FALSE(ok()->isEnabled());
    const auto rows = test::DiskProbe(bookPath())
                          .select(QStringLiteral("SELECT kod, tel FROM kontakt_rows"
                                                 " WHERE name = 'Нечитаемый'"));
    // One row and not two: the contact was written, and written once, into the selected group.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (QVariantList{friends, QStringLiteral("79001234567")}));
    // Told on its own: the contact went in, the list was not reloaded, and the engine's reason.
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Pelikon"));
    EXPECT_TRUE(boxes_[0].text.startsWith(QStringLiteral(
        "Контакт добавлен в книгу контактов, но список контактов не удалось перечитать:\n")))
        << qPrintable(boxes_[0].text);
    EXPECT_TRUE(boxes_[0].text.contains(QStringLiteral("integer overflow")))
        << qPrintable(boxes_[0].text);
}

TEST_F(ContactDialogTest, AnEmptyBookHasNoGroupToTakeTheContact) {
    // Removes the groups along with the contacts, as both are rows of this table.
    book().execute(QStringLiteral("DELETE FROM kontakt"), {});
    // Brings the program's list in line with the emptied table; until then it would still hold the
    // old rows, and a group among them to select.
    book().reopenContacts();
    bool stayedOpen = false;
    execWhile(dialog(), [&] {
        name()->setText(QStringLiteral("Иван"));
        number()->setText(QStringLiteral("9001234567"));
        ok()->click();
        stayedOpen = dialog().isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    // With no group there is no id for the contact's `kod`: the user is told in one box, the
    // dialog stays open, and nothing is written.
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    EXPECT_TRUE(test::DiskProbe(bookPath()).names().isEmpty());
}

}  // namespace
}  // namespace pelikon
