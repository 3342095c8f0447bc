// The import preview of a workbook: a sheet picker for a book of several sheets, no encoding to
// choose, and the people of the sheet picked.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include "contacts/core/contact_book.h"
#include "contacts/ui/import_dialog.h"
#include "support/qt_printers.h"
#include "support/workbook_files.h"

namespace pelikon {
namespace {

// Builds workbooks in memory, hands their bytes to the import dialog's constructor and reads the
// outcome from its widgets, without showing the dialog or running an event loop. Changing the
// sheet must therefore refresh the summary and the preview at once, since they are read right
// after the index is set. Widgets are looked up by object name, and a missing one throws that name
// instead of handing back a null pointer.
template <typename T>
T* control(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) throw std::runtime_error(name);
    return widget;
}

TEST(ImportSheetPicker, PicksTheSheetOfAWorkbookOfSeveral) {
    QTemporaryDir dir;
    ContactBook book;
    book.open(dir.filePath(QStringLiteral("pelko.lst")));
    const QString people = QString::fromUtf8(
        "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>ФИО</t></is></c><c t=\"inlineStr\">"
        "<is><t>Телефон</t></is></c></row><row r=\"2\"><c t=\"inlineStr\"><is><t>Анна</t></is>"
        "</c><c><v>7.9163000007E10</v></c></row></sheetData>");
    // The empty sheet comes first, so the dialog opens on a sheet without contacts and the people
    // are reached only through the picker.
    const QByteArray bytes =
        test::xlsxFile({{QStringLiteral("Заметки"), QStringLiteral("<sheetData/>")},
                        {QStringLiteral("Клиенты"), people}});

    ContactImportDialog dialog(book, dir.filePath(QStringLiteral("книга.xlsx")), bytes);
    auto* sheet = control<QComboBox>(dialog, "sheet");
    auto* label = control<QLabel>(dialog, "sheetLabel");
    // The dialog is never shown, so isVisible() would be false for its widgets in either case;
    // isHidden() tells whether a widget was hidden explicitly.
    EXPECT_FALSE(sheet->isHidden());
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("&Лист:"));
    EXPECT_EQ(label->buddy(), sheet);
    EXPECT_EQ(sheet->accessibleName(), QStringLiteral("Лист книги"));
    EXPECT_TRUE(control<QComboBox>(dialog, "encoding")->isHidden());
    EXPECT_EQ(sheet->currentText(), QStringLiteral("Заметки"));
    EXPECT_EQ(control<QLabel>(dialog, "summary")->text(),
              QStringLiteral("Лист «Заметки» пуст: в нём нет ни одного контакта."));

    sheet->setCurrentIndex(1);
    EXPECT_EQ(sheet->currentText(), QStringLiteral("Клиенты"));
    EXPECT_TRUE(control<QLabel>(dialog, "summary")
                    ->text()
                    .startsWith(QStringLiteral("Новых контактов: 1.")))
        << control<QLabel>(dialog, "summary")->text().toStdString();
    auto* preview = control<QTableWidget>(dialog, "preview");
    ASSERT_EQ(preview->rowCount(), 1);
    EXPECT_EQ(preview->item(0, 0)->text(), QStringLiteral("2"));  // the sheet's row
    // The cell holds the number 7.9163000007E10, that is 79163000007, and must come out with all
    // eleven digits, a plus and no exponent.
    EXPECT_EQ(preview->item(0, 2)->text(), QStringLiteral("+79163000007"));

    // A workbook of one sheet has nothing to pick.
    ContactImportDialog single(book, dir.filePath(QStringLiteral("один.xlsx")),
                               test::xlsxFile({{QStringLiteral("Клиенты"), people}}));
    EXPECT_TRUE(control<QComboBox>(single, "sheet")->isHidden());
    EXPECT_TRUE(control<QLabel>(single, "sheetLabel")->isHidden());
}

}  // namespace
}  // namespace pelikon
