// "Стоп-лист": reached from the tree's and the balance's menus, a contact's number added from
// the tree, numbers added, found, removed after a question, read from a file with a verdict
// each, and written out as CSV.
#include "contacts/ui/stop_list_window.h"

#include <QAction>
#include <QBrush>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "contact_windows_fixture.h"
#include "contacts/core/stop_list.h"
#include "support/text_answers.h"
#include "widgets/file_chooser.h"

namespace pelikon {
namespace {

using test::control;

// Puts a scripted file chooser and scripted text answers behind the stop list window, so that a
// test drives it by its buttons alone and then reads the list, the message boxes and the stored
// file.
class StopListWindowTest : public test::ContactWindowsTest {
  protected:
    void SetUp() override {
        ContactWindowsTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // The lambda reads fileAnswer when it is called, not now, so one handler serves both the
        // import and the export: a test sets the path before each click.
        previous = setFileHandler([this](const FileRequest&) { return fileAnswer; });
    }
    // The installed handler holds this fixture's pointer, so it has to be gone before the fixture
    // is.
    void TearDown() override { setFileHandler(previous); }

    StopListWindow& window() { return *dialogs().stopList; }
    // Visible rows only, as "column 0|column 2", so a search shows up as missing rows. Sorted, so
    // expectations don't depend on the order the tree keeps.
    QStringList shown() {
        QStringList rows;
        auto* numbers = control<QTreeWidget>(window(), "Numbers");
        for (int i = 0; i < numbers->topLevelItemCount(); ++i)
            if (!numbers->topLevelItem(i)->isHidden())
                rows << numbers->topLevelItem(i)->text(0) + u'|' +
                            numbers->topLevelItem(i)->text(2);
        rows.sort();
        return rows;
    }
    QStringList boxTexts() {
        QStringList texts;
        for (const BoxRequest& box : boxes_) texts << box.text;
        return texts;
    }

    test::TextAnswers text_;
    QTemporaryDir files;
    QString fileAnswer;
    FileHandler previous;
};

TEST_F(StopListWindowTest, IsReachedFromTheMenusAndTakesAContactsNumber) {
    for (const char* name : {"StopList1", "StopList2"}) {
        SCOPED_TRACE(name);
        // Hidden before each trigger, or the second action would pass on the window the first one
        // opened.
        window().hide();
        control<QAction>(main(), name)->trigger();
        EXPECT_TRUE(window().isVisible());
    }
    // A group has no number of its own.
    ASSERT_TRUE(book().locate(generalGroup()));
    control<QAction>(main(), "AddToStopList")->trigger();
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("Выберите контакт")));

    ASSERT_TRUE(book().locate(
        addContact(generalGroup(), QStringLiteral("Анна"), QStringLiteral("79161112233"))));
    control<QAction>(main(), "AddToStopList")->trigger();
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("+79161112233 добавлен")));
    // A new StopList on the book's file checks what was stored, not what the window holds. Stored
    // numbers are bare digits; the window puts the plus in front.
    EXPECT_EQ(StopList(book().file()).numbers(), QSet<QString>{QStringLiteral("79161112233")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("+79161112233|Анна")});
    control<QAction>(main(), "AddToStopList")->trigger();
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("уже в стоп-листе")));
}

TEST_F(StopListWindowTest, AddsFindsRemovesImportsAndExports) {
    window().show();
    EXPECT_EQ(control<QLabel>(window(), "SearchLabel")->buddy(),
              control<QLineEdit>(window(), "Search"));

    // The first press takes a number and its note: "8 903 111-22-33" comes out as +79031112233,
    // the leading 8 turned into 7. The second press meets "12345".
    text_.answers = {QStringLiteral("8 903 111-22-33"), QStringLiteral("жалоба"),
                     QStringLiteral("12345"), QString()};
    control<QPushButton>(window(), "AddButton")->click();
    control<QPushButton>(window(), "AddButton")->click();  // not a number: said so, nothing kept
    ASSERT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("слишком короткий")));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("+79031112233|жалоба")});

    const QString numbers = files.filePath(QStringLiteral("numbers.csv"));
    QFile file(numbers);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first number is new, the second is the one typed in above in another spelling, hence one
    // added and one skipped.
    file.write("+7 916 111-22-33\n+7 903 111-22-33\n");
    // Closed before the import, so that the lines are on disk when the window reads them.
    file.close();
    fileAnswer = numbers;
    program_.answerBoxesWith(BoxAnswer::Yes);
    control<QPushButton>(window(), "ImportButton")->click();
    ASSERT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("новых номеров: 1, пропущено: 1")))
        << boxTexts().back().toStdString();
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("уже в стоп-листе")));
    EXPECT_EQ(shown().size(), 2);

    // The search looks in notes as well as numbers: "жал" is found only in the note, "916" only in
    // the imported number.
    control<QLineEdit>(window(), "Search")->setText(QStringLiteral("жал"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("+79031112233|жалоба")});
    control<QLineEdit>(window(), "Search")->setText(QStringLiteral("916"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("+79161112233|из файла numbers.csv")});

    fileAnswer = files.filePath(QStringLiteral("stop.csv"));
    // The search still holds "916" here, yet the file must contain +79031112233: the export writes
    // the rows the search hides too.
    control<QPushButton>(window(), "ExportButton")->click();
    QFile exported(fileAnswer);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(exported.readAll());
    EXPECT_TRUE(csv.contains(QStringLiteral("Телефон;Добавлен;Заметка"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("+79031112233;"))) << csv.toStdString();

    // Both rows have to be visible again, as the counts below come from shown(), which skips
    // hidden ones.
    control<QLineEdit>(window(), "Search")->clear();
    auto* list = control<QTreeWidget>(window(), "Numbers");
    list->selectAll();
    program_.answerBoxesWith(BoxAnswer::No);
    control<QPushButton>(window(), "RemoveButton")->click();
    EXPECT_EQ(shown().size(), 2) << "nothing goes before the user says so";
    program_.answerBoxesWith(BoxAnswer::Yes);
    // Selected anew, so the second press doesn't rely on the selection outliving the refused one.
    list->selectAll();
    control<QPushButton>(window(), "RemoveButton")->click();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(StopList(book().file()).numbers().isEmpty());
}

}  // namespace
}  // namespace pelikon
