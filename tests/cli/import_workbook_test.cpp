// `contacts import` reads Excel and LibreOffice workbooks, the sheet --sheet names.
#include "command_line_fixture.h"
#include "support/workbook_files.h"

namespace pelikon {
namespace {

using test::Result;

// Builds small workbooks in the test's temporary home, passes their paths to the real program and
// checks exit status, messages and the resulting contact list. The runs of a test share one book,
// so what an import writes is there for the next command; the dry run and the refused import
// therefore come before the import that writes.
class ImportWorkbook : public test::CommandLineTest {
  protected:
    // The file closes when the function returns, so the bytes are on disk before the program opens
    // the path. A failed open marks the test failed but still returns the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = home.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ImportWorkbook, ReadsTheSheetItIsToldByNameOrNumber) {
    // A sheet without any phone: reading it by mistake could not give the counts expected below.
    const QString notes = QStringLiteral(
        "<sheetData><row><c t=\"inlineStr\"><is><t>заметки</t>"
        "</is></c></row></sheetData>");
    // Борис is in the book already; Вера is new, her number stored as a number.
    const QString people = QString::fromUtf8(
        "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>Имя</t></is></c><c t=\"inlineStr\">"
        "<is><t>Телефон</t></is></c></row><row r=\"2\"><c t=\"inlineStr\"><is><t>Вера</t></is>"
        "</c><c><v>7.9164445566E10</v></c></row><row r=\"3\"><c t=\"inlineStr\"><is><t>Борис"
        "</t></is></c><c><v>79031112233</v></c></row></sheetData>");
    // The order of the sheets matters: the people come second, which is what `--sheet 2` picks,
    // counting from one.
    const QString xlsx = write(
        QStringLiteral("book.xlsx"),
        test::xlsxFile({{QStringLiteral("Заметки"), notes}, {QStringLiteral("Клиенты"), people}}));

    const Result dry = run(
        {"contacts", "import", xlsx, "--sheet", "2", "--group", "Клиенты", "--dry-run"}, {}, false);
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    // Row 1 is the header and enters no count. Row 2's 7.9164445566E10 is 79164445566, a new
    // number; row 3's 79031112233 was put in the group by SetUp(), hence the one repeat.
    EXPECT_EQ(dry.out, QString::fromUtf8("строка 3: номер уже есть в группе «Клиенты»\n"
                                         "Проверено без записи: новых контактов 1, повторов 1, "
                                         "пропущено 0.\n"));

    const Result missing = run({"contacts", "import", xlsx, "--sheet", "Поставщики"}, {}, false);
    EXPECT_EQ(missing.status, 9);
    EXPECT_TRUE(missing.err.contains(QString::fromUtf8("нет листа «Поставщики»")))
        << missing.err.toStdString();

    // Told by its content whatever its name; written this time.
    const QString ods = write(
        QStringLiteral("клиенты.dat"),
        test::odsFile({{QStringLiteral("Клиенты"),
                        QString::fromUtf8("<table:table-row><table:table-cell><text:p>Вера</text:p>"
                                          "</table:table-cell><table:table-cell "
                                          "office:value-type=\"float\" "
                                          "office:value=\"79164445566\"><text:p>7,92E+10</text:p>"
                                          "</table:table-cell></table:table-row>")}}));
    const Result written =
        run({"contacts", "import", ods, "--sheet", "Клиенты", "--group", "Клиенты"}, {}, false);
    EXPECT_EQ(written.status, 0) << written.err.toStdString();
    const Result list = run({"contacts", "list"}, {}, false);
    // The last number can only come from the cell's office:value, since its displayed text,
    // 7,92E+10, has lost the digits.
    EXPECT_EQ(list.out, QString::fromUtf8("Клиенты\tАнна\t+79161112233\nКлиенты\tБорис\t"
                                          "+79031112233\nКлиенты\tВера\t+79164445566\n"));

    // The length 12 is given because the bytes contain zeros; without it QByteArray would stop at
    // the first one and keep 8.
    const Result xls =
        run({"contacts", "import",
             write(QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A"
                                                         "\xE1\0\0\0\0",
                                                         12))},
            {}, false);
    EXPECT_EQ(xls.status, 9);
    EXPECT_TRUE(xls.err.contains(QString::fromUtf8("сохраните как .xlsx или .csv")))
        << xls.err.toStdString();
}

}  // namespace
}  // namespace pelikon
