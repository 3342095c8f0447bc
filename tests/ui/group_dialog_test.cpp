// The new-group dialog over the program's real windows and a real book.
#include "contacts/ui/group_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "contact_windows_fixture.h"
#include "contacts/book_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::execWhile;

// Drives the new-group dialog through its own controls and then checks three places: the rows in
// the book's file, the open book's snapshot and the tree. Tests that show the dialog hand
// execWhile a callback that types and clicks while the dialog is up, and the returned code tells
// acceptance from anything else. One dialog object serves repeated showings within a test, so text
// left by one showing could leak into the next. Message boxes raised on the way land in boxes_,
// whose count tells a silent success from a reported failure.
class GroupDialogTest : public test::ContactWindowsTest {
  protected:
    TForm2& dialog() { return *dialogs().group; }
    // Found by object name at each call, so renaming the control in the dialog shows up here only
    // when the tests run.
    QLineEdit* edit() { return control<QLineEdit>(dialog(), "Edit1"); }
    QPushButton* ok() { return control<QPushButton>(dialog(), "Button1"); }
};

TEST_F(GroupDialogTest, LayoutTextsAndPlaceAtTheRightEdge) {
    TForm2& form = dialog();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Создание группы контактов"));
    EXPECT_EQ(form.size(), QSize(341, 87));
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    // Placed once, at creation: flush right, its bottom 300 pixels above the screen's.
    EXPECT_EQ(form.frameGeometry().right(), screen().right());
    // Both sides use QRect's inclusive bottom(), top + height - 1, so the off-by-one cancels. On a
    // screen 768 pixels high starting at 0, the frame's last row is 767 - 300 = 467.
    EXPECT_EQ(form.frameGeometry().bottom(), screen().bottom() - 300);

    auto* label = control<QLabel>(form, "Label1");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Наименование группы:"));
    EXPECT_EQ(label->pos(), QPoint(64, 16));
    EXPECT_EQ(label->buddy(), edit());
    EXPECT_EQ(edit()->geometry(), QRect(64, 32, 169, 21));
    EXPECT_EQ(ok()->text(), QStringLiteral("ОК"));
    EXPECT_EQ(ok()->geometry(), QRect(248, 16, 75, 25));
    EXPECT_TRUE(ok()->isDefault());
    EXPECT_FALSE(ok()->isEnabled());
    auto* cancel = control<QPushButton>(form, "Button2");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(cancel->geometry(), QRect(248, 48, 75, 25));
    EXPECT_TRUE(control<QLabel>(form, "Image1"));
    EXPECT_TRUE(control<QLabel>(form, "Image2"));
}

TEST_F(GroupDialogTest, OkIsEnabledExactlyWhenTheNameIsNotEmpty) {
    // Blanks count as a name: only a zero-length text disables OK, with no trimming. The closing
    // empty case shows that the button also goes back to disabled after a name was there.
    const struct {
        const char* name;
        bool enabled;
    } cases[] = {{"", false}, {" ", true}, {"   ", true}, {"Друзья", true}, {"", false}};
    execWhile(dialog(), [&] {
        for (const auto& c : cases) {
            edit()->setText(QString::fromUtf8(c.name));
            EXPECT_EQ(ok()->isEnabled(), c.enabled) << '"' << c.name << '"';
        }
        // The last case left the edit empty, so one letter and one Backspace end at zero length
        // again.
        test::type(edit(), QStringLiteral("x"));
        EXPECT_TRUE(ok()->isEnabled());
        QTest::keyClick(edit(), Qt::Key_Backspace);
        EXPECT_FALSE(ok()->isEnabled());
    });
}

TEST_F(GroupDialogTest, InsertsTheNameAsTypedAndRebuildsTheTreeOnTheFirstRow) {
    // These names would change on the way to the table if it trimmed blanks, mishandled quotes,
    // wildcards or comment marks, or ran the text as SQL. The last one is the longest the book
    // takes: 255 characters, which are 510 bytes in UTF-8, so the limit counts characters.
    const QString names[] = {
        QStringLiteral("Друзья"),
        QStringLiteral("   "),
        QStringLiteral("\"Рога\" и 'копыта'"),
        QStringLiteral("a;b--c%_*?[]()\\"),
        QStringLiteral("x'); DROP TABLE kontakt; --"),
        QString(255, QChar(u'я')),
    };
    for (const QString& name : names) {
        // The selection is somewhere else than the first row before the dialog opens.
        select(addGroup(QStringLiteral("до")));
        const int result = execWhile(dialog(), [&] {
            test::type(edit(), name);
            QTest::keyClick(edit(), Qt::Key_Return);  // the default button
        });
        EXPECT_EQ(result, QDialog::Accepted) << qPrintable(name);
        // The probe gets the file's path and not the open book, so an insert that stayed in memory
        // would not pass. The highest id is taken as the dialog's row, because the group added
        // above went in earlier.
        const auto rows =
            test::DiskProbe(bookPath())
                .select(QStringLiteral(
                    "SELECT kod, name, tel IS NULL FROM kontakt ORDER BY id DESC LIMIT 1"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toInt(), 0) << qPrintable(name);
        EXPECT_EQ(rows[0][1].toString(), name);
        EXPECT_TRUE(rows[0][2].toBool()) << "a group has no phone";
        // The cursor was reopened: the tree holds the new group and focuses the first row.
        EXPECT_EQ(book().snapshot()->rows().back().name, name);
        EXPECT_EQ(treeModel().index(treeModel().rowCount() - 1, 0).data().toString(), name);
        EXPECT_EQ(treeFocus(), generalGroup());
        EXPECT_TRUE(boxes_.isEmpty());
    }
}

TEST_F(GroupDialogTest, ARefusedNameIsShownAndTheDialogKeepsIt) {
    // The book allows 255 characters; the engine refuses more.
    const QString tooLong(256, QChar(u'я'));
    // Counted before the next group is added, which is why the file must hold before + 1 names at
    // the end: that group, and nothing from the refused insert.
    const int before = book().recordCount();
    const int selected = addGroup(QStringLiteral("выбранная"));
    select(selected);
    bool stayedOpen = false;
    const int result = execWhile(dialog(), [&] {
        edit()->setText(tooLong);
        ok()->click();
        // Sampled inside the callback, because execWhile returns only after the dialog is no
        // longer up.
        stayedOpen = dialog().isVisible();
        // QLineEdit cuts setText to its maxLength, so this also shows that the field does not cap
        // the name at 255 and that the refusal comes from the database.
        EXPECT_EQ(edit()->text(), tooLong);
        EXPECT_TRUE(ok()->isEnabled());
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(result, QDialog::Accepted);
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Pelikon"));
    EXPECT_TRUE(boxes_[0].text.contains(QStringLiteral("CHECK constraint failed")))
        << qPrintable(boxes_[0].text);
    EXPECT_EQ(test::DiskProbe(bookPath()).names().size(), before + 1);
    // Nothing was reopened: the selection is where the user left it.
    EXPECT_EQ(book().current()->id, selected);
}

TEST_F(GroupDialogTest, OnceTheGroupIsWrittenTheDialogClosesEvenIfTheListCannotBeReloaded) {
    const QString name = QStringLiteral("Нечитаемая");
    // Arranged before the dialog opens: the insert still succeeds, but the reload after it meets a
    // row it cannot read.
    breakReadingAt(name);
    bool closed = false;
    const int result = execWhile(dialog(), [&] {
        edit()->setText(name);
        ok()->click();
        closed = !dialog().isVisible();
        // A second press, as an impatient user would: it must not add the group again.
        ok()->click();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(edit()->text().isEmpty());
    // An empty name disables OK, and QPushButton::click() does nothing on a disabled button; that
    // is how a second press can stay without effect.
    EXPECT_FALSE(ok()->isEnabled());
    const auto rows = test::DiskProbe(bookPath())
                          .select(QStringLiteral("SELECT kod, tel IS NULL FROM kontakt_rows"
                                                 " WHERE name = 'Нечитаемая'"));
    // Exactly one row: the first press wrote the group and the second did not repeat it.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 0);
    EXPECT_TRUE(rows[0][1].toBool()) << "a group has no phone";
    // Told on its own: the group went in, the list was not reloaded, and the engine's reason.
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Pelikon"));
    EXPECT_TRUE(boxes_[0].text.startsWith(QStringLiteral(
        "Группа добавлена в книгу контактов, но список контактов не удалось перечитать:\n")))
        << qPrintable(boxes_[0].text);
    EXPECT_TRUE(boxes_[0].text.contains(QStringLiteral("integer overflow")))
        << qPrintable(boxes_[0].text);
}

TEST_F(GroupDialogTest, EachShowingStartsWithAnEmptyName) {
    execWhile(dialog(), [&] {
        edit()->setText(QStringLiteral("брошено"));
        // Cancelled with text still in the edit, so a name left over in the reused dialog would
        // show up in the second showing.
        control<QPushButton>(dialog(), "Button2")->click();
    });
    // Counted after the cancelled showing, so the final comparison speaks for the second one
    // alone: opening and leaving without OK adds no row.
    const int rows = book().recordCount();
    execWhile(dialog(), [&] {
        EXPECT_TRUE(edit()->text().isEmpty());
        EXPECT_FALSE(ok()->isEnabled());
    });
    EXPECT_EQ(book().recordCount(), rows);
}

}  // namespace
}  // namespace pelikon
