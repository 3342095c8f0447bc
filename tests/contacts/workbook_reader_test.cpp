/*
 * Builds small xlsx and ods workbooks in memory and checks what readWorkbook makes of them: the
 * list of sheets, the rows of the chosen sheet, or a problem in words for the user. The cases for
 * both formats go through checkCases, which writes rows as text with their line numbers, so gaps
 * and empty cells show. Refusals are tested with damaged, oversized or foreign files and must
 * leave no rows. The last test sends a workbook through readImportSource, where its rows become
 * people as those of a text table do.
 */
#include "contacts/core/workbook_reader.h"

#include <gtest/gtest.h>

#include "contacts/core/import_source.h"
#include "import_fixture.h"
#include "support/workbook_files.h"

namespace pelikon {
namespace {

using test::odsFile;
using test::xlsxFile;
using test::zipFile;

// Rows as "line: cell|cell|…" for one readable comparison.
QStringList shown(const std::vector<TableRow>& rows) {
    // The cells are put in by the second arg call, after the line number, so a percent sign in a
    // cell is not taken for a placeholder. A row with an empty first cell shows as "7: |б||г".
    QStringList lines;
    for (const TableRow& row : rows)
        lines << QStringLiteral("%1: %2").arg(row.line).arg(row.cells.join(u'|'));
    return lines;
}

// A function, not the literal prefix: the bracket after the name keeps the two apart.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// One workbook and what it must read as. The cases have to be readable ones, since checkCases
// expects no problem; refusals have their own table.
struct Case {
    const char* what;
    QByteArray bytes;
    // Empty for the first sheet, otherwise a sheet's name or its number counted from 1. The name
    // is tried first.
    const char* sheet;
    QStringList sheets;  // what the workbook lists
    QStringList rows;    // what the chosen sheet reads as
};

void checkCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Names the case in any failure below it, which the shared checks could not do by
        // themselves.
        SCOPED_TRACE(c.what);
        const Workbook book = readWorkbook(c.bytes, u8(c.sheet));
        // The problem is compared as a text, so a workbook refused by mistake shows its reason in
        // the test's output.
        EXPECT_EQ(book.problem, QString());
        EXPECT_EQ(book.sheets, c.sheets);
        EXPECT_EQ(shown(book.rows), c.rows);
    }
}

// Cells point into this list by position from 0: 0 is "ФИО", 1 "Телефон", 2 the name in two runs.
// The blank that ends the first run is part of the text; without it the name would read
// "АннаЁлкина". The phonetic text in rPh must stay out.
const QString kShared =
    u8("<si><t>ФИО</t></si><si><t>Телефон</t></si>"
       "<si><r><t>Анна </t></r><r><rPr><b/></rPr><t>Ёлкина</t></r><rPh><t>アンナ</t></rPh></si>");

TEST(ReadWorkbook, ReadsXlsxSheets) {
    // The first sheet's content in the cases with two sheets; the two differ in text and place, so
    // a wrong choice cannot pass.
    const QString twoSheets =
        u8("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
           "Первый</t></is></c></row></sheetData>");
    // Its one cell is B2, so the row reads as "2: |Второй": the missing column A is an empty cell
    // and the missing row 1 is not listed.
    const QString second =
        u8("<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>"
           "Второй</t></is></c></row></sheetData>");
    // A merged range keeps its top left cell and empties the rest. With A1:B3, B1, A2, B2 and B3
    // go, C2 stays, and row 3 has nothing left and is dropped. B2:A1 means the same as A1:B2, 4:4
    // keeps A4, and C:C empties C2 and C5, since its first cell C1 is not there; a lone colon
    // changes nothing. In the case of the huge row number, the row after it has none of its own,
    // so counting on must not overflow 64 bits.
    checkCases({
        {"shared strings with runs (no phonetic reading), an inline string, a gap of a row",
         xlsxFile({{u8("Лист1"),
                    u8("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                       "t=\"s\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c>"
                       "<c r=\"B2\" t=\"inlineStr\"><is><t>+7 916 000-00-01</t></is></c></row>"
                       "<row r=\"4\"><c r=\"C4\" t=\"str\"><f>A1</f><v>ФИО</v></c></row>"
                       "</sheetData>")}},
                  kShared),
         "",
         {u8("Лист1")},
         {u8("1: ФИО|Телефон"), u8("2: Анна Ёлкина|+7 916 000-00-01"), u8("4: ||ФИО")}},
        {"numbers written whole, however stored; a shared index out of range reads empty",
         xlsxFile({{u8("Лист1"),
                    u8("<sheetData><row><c><v>7.9163000007E10</v></c><c><v>79163000007.0</v>"
                       "</c><c><v>79163000007</v></c><c><v>1.5</v></c><c><v>-1.5e-3</v></c>"
                       "<c t=\"b\"><v>1</v></c></row><row><c t=\"s\"><v>99</v></c><c s=\"3\"/>"
                       "<c><v>-0.0</v></c><c><v>12abc</v></c></row></sheetData>")}},
                  kShared),
         "",
         {u8("Лист1")},
         {u8("1: 79163000007|79163000007|79163000007|1.5|-0.0015|1"), u8("2: ||0|12abc")}},
        {"rows past the sheet's last are left out, however far the number goes",
         xlsxFile({{u8("Лист1"), u8("<sheetData><row r=\"1\"><c><v>1</v></c></row>"
                                    "<row r=\"9223372036854775807\"><c><v>2</v></c></row>"
                                    "<row><c><v>3</v></c></row></sheetData>")}}),
         "",
         {u8("Лист1")},
         {u8("1: 1")}},
        {"rows of styled empty cells and rows without cells are left out; references skip "
         "columns",
         xlsxFile({{u8("Лист1"),
                    u8("<sheetData><row r=\"3\"><c r=\"A3\" s=\"1\"/><c r=\"XFD3\" s=\"1\"/>"
                       "</row><row r=\"5\" spans=\"1:3\"/><row r=\"7\"><c r=\"D7\" "
                       "t=\"inlineStr\"><is><t>г</t></is></c><c r=\"B7\" t=\"inlineStr\"><is>"
                       "<t>б</t></is></c></row></sheetData>")}}),
         "",
         {u8("Лист1")},
         {u8("7: |б||г")}},
        {"merged cells read as their first cell",
         xlsxFile({{u8("Лист1"),
                    u8("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Анна</t>"
                       "</is></c><c r=\"B1\" t=\"inlineStr\"><is><t>лишнее</t></is></c></row>"
                       "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c><c r=\"C2\">"
                       "<v>3</v></c></row><row r=\"3\"><c r=\"B3\"><v>4</v></c></row>"
                       "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B3\"/>"
                       "</mergeCells>")}}),
         "",
         {u8("Лист1")},
         {u8("1: Анна"), u8("2: ||3")}},
        {"merged ranges written corner last, or over whole rows or columns",
         xlsxFile({{u8("Лист1"),
                    u8("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v>"
                       "</c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v>"
                       "</c><c r=\"C2\"><v>5</v></c></row><row r=\"4\"><c r=\"A4\"><v>6</v>"
                       "</c><c r=\"B4\"><v>7</v></c></row><row r=\"5\"><c r=\"A5\"><v>8</v>"
                       "</c><c r=\"C5\"><v>9</v></c></row></sheetData><mergeCells>"
                       "<mergeCell ref=\"B2:A1\"/><mergeCell ref=\"4:4\"/>"
                       "<mergeCell ref=\"C:C\"/><mergeCell ref=\":\"/></mergeCells>")}}),
         "",
         {u8("Лист1")},
         {u8("1: 1"), u8("4: 6"), u8("5: 8")}},
        {"the second sheet by name",
         xlsxFile({{u8("Лист1"), twoSheets}, {u8("Клиенты"), second}}),
         "Клиенты",
         {u8("Лист1"), u8("Клиенты")},
         {u8("2: |Второй")}},
        {"the second sheet by number",
         xlsxFile({{u8("Лист1"), twoSheets}, {u8("Клиенты"), second}}),
         "2",
         {u8("Лист1"), u8("Клиенты")},
         {u8("2: |Второй")}},
        {"a sheet named as a number is found by its name first",
         xlsxFile({{u8("2"), twoSheets}, {u8("Клиенты"), second}}),
         "2",
         {u8("2"), u8("Клиенты")},
         {u8("1: Первый")}},
    });
}

// Here a run of equal cells or rows is stored once with a repeat count, and cells carry no
// address. A row's number is therefore the sum of the counts before it, and an error in one run
// moves everything after it.
TEST(ReadWorkbook, ReadsOdsSheets) {
    // A string cell with a place for its content. The content goes in as markup, so a case can put
    // spans or counted spaces inside the paragraph.
    const QString cell =
        u8("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
           "</table:table-cell>");
    const QString first =
        u8("<table:table-row>") + cell.arg(u8("Первый")) + u8("</table:table-row>");
    // One element stands for two empty rows, so the text is on row 3 although it is in the second
    // row element.
    const QString second = u8("<table:table-row table:number-rows-repeated=\"2\"/>"
                              "<table:table-row>") +
                           cell.arg(u8("Второй")) + u8("</table:table-row>");
    // A float is taken from its value attribute, not from the rounded "7,92E+10" on display, which
    // would lose the phone. Paragraphs are joined by a line feed and the comment is left out. In
    // the case of repeats, rows 2 and 3 are one element and the empty block covers 4 to 1003, so
    // "конец" is on 1004. The last block stands for about 17 billion cells and must not be
    // expanded. A covered cell loses its text but keeps its column, hence the gap in "Анна||z".
    checkCases({
        {"strings, a float written whole whatever it shows, spaces, paragraphs, a comment",
         odsFile({{u8("Лист1"),
                   u8("<table:table-column table:number-columns-repeated=\"1024\"/>"
                      "<table:table-row>") +
                       cell.arg(u8("Анна<text:s text:c=\"2\"/><text:span>Ёлкина</text:span>")) +
                       u8("<table:table-cell office:value-type=\"float\" "
                          "office:value=\"79163000007\"><text:p>7,92E+10</text:p>"
                          "</table:table-cell><table:table-cell office:value-type=\"float\" "
                          "office:value=\"7.9163000007E10\"><text:p>7,9E+10</text:p>"
                          "</table:table-cell><table:table-cell><office:annotation><text:p>"
                          "заметка</text:p></office:annotation><text:p>а</text:p><text:p>б"
                          "</text:p></table:table-cell></table:table-row>")}}),
         "",
         {u8("Лист1")},
         {u8("1: Анна  Ёлкина|79163000007|79163000007|а\nб")}},
        {"repeated columns and rows; trailing empty runs and a 1000 x 1024 empty block cost "
         "nothing",
         odsFile({{u8("Лист1"),
                   u8("<table:table-row><table:table-cell table:number-columns-repeated=\"2\"/>") +
                       cell.arg(u8("в")) +
                       u8("<table:table-cell table:number-columns-repeated=\"1021\"/>"
                          "</table:table-row><table:table-row "
                          "table:number-rows-repeated=\"2\"><table:table-cell "
                          "table:number-columns-repeated=\"2\"><text:p>x</text:p>"
                          "</table:table-cell></table:table-row><table:table-row "
                          "table:number-rows-repeated=\"1000\"><table:table-cell "
                          "table:number-columns-repeated=\"1024\"/></table:table-row>"
                          "<table:table-row>") +
                       cell.arg(u8("конец")) +
                       u8("</table:table-row><table:table-row "
                          "table:number-rows-repeated=\"1048000\"><table:table-cell "
                          "table:number-columns-repeated=\"16384\"/></table:table-row>")}}),
         "",
         {u8("Лист1")},
         {u8("1: ||в"), u8("2: x|x"), u8("3: x|x"), u8("1004: конец")}},
        {"merged cells: the covered part reads as empty; rows inside header rows and groups",
         odsFile({{u8("Лист1"),
                   u8("<table:table-header-rows><table:table-row><table:table-cell "
                      "table:number-columns-spanned=\"2\"><text:p>Анна</text:p>"
                      "</table:table-cell><table:covered-table-cell><text:p>лишнее</text:p>"
                      "</table:covered-table-cell>") +
                       cell.arg(u8("z")) +
                       u8("</table:table-row></table:table-header-rows><table:table-row-group>"
                          "<table:table-row>") +
                       cell.arg(u8("y")) + u8("</table:table-row></table:table-row-group>")}}),
         "",
         {u8("Лист1")},
         {u8("1: Анна||z"), u8("2: y")}},
        {"the second sheet by name",
         odsFile({{u8("Лист1"), first}, {u8("Клиенты"), second}}),
         "Клиенты",
         {u8("Лист1"), u8("Клиенты")},
         {u8("3: Второй")}},
        {"the second sheet by number",
         odsFile({{u8("Лист1"), first}, {u8("Клиенты"), second}}),
         "2",
         {u8("Лист1"), u8("Клиенты")},
         {u8("3: Второй")}},
    });
}

// What cannot be read says why and what to do, whatever the file is named.
TEST(ReadWorkbook, RefusesWhatItCannotRead) {
    // A sound workbook with one sheet. The cases cut it in half, tighten the limits on it or ask
    // it for a sheet it does not have, so each refusal has a single cause.
    const QByteArray book =
        xlsxFile({{u8("Лист1"), u8("<sheetData><row><c><v>1</v></c></row></sheetData>")}});
    // One entry more than the limit of 100 that the case sets. The entries are tiny, so their
    // number alone is what is refused.
    test::ZipEntries many;
    for (int i = 0; i < 101; ++i) many.push_back({QStringLiteral("part%1").arg(i), "x"});
    // The entry is stored without compression, so its text can be found in the archive and altered
    // in place.
    QByteArray crc = zipFile({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}}, true);
    // Turns the "o" of "workbook" into an "X". The length stays the same, so the structure of the
    // archive is intact and the checksum alone is wrong.
    crc[crc.indexOf("<workbook/>") + 2] = 'X';  // the stored bytes no longer match their CRC
    const struct {
        const char* what;
        QByteArray bytes;
        const char* sheet;
        // In order: the bytes one part may unpack to, the bytes of all parts together, and the
        // number of entries. Empty braces leave the limits at their defaults.
        ZipLimits limits;
        // A piece of the message, not the whole of it, so the wording around it may change without
        // breaking the test.
        const char* problem;
    } cases[] = {
        {"a zip bomb: a sheet inflating past the limit",
         xlsxFile({{u8("Лист1"), QString(2 * 1024 * 1024, u' ')}}),
         "",
         {1 << 20, 1 << 20, 100},
         "zip-бомба"},
        {"every part together past the limit", book, "", {1 << 20, 500, 100}, "zip-бомба"},
        {"too many entries", zipFile(many), "", {1 << 20, 1 << 20, 100}, "больше 100 файлов"},
        {"a damaged zip: cut short", book.first(book.size() / 2), "", {}, "повреждена"},
        {"a damaged zip: an entry that fails its CRC", crc, "", {}, "повреждена"},
        {"an old .xls",
         QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, 0),
         "",
         {},
         "сохраните как .xlsx или .csv"},
        {"another zip archive",
         zipFile({{QStringLiteral("readme.txt"), "hello"}}),
         "",
         {},
         "архив ZIP, а не книга"},
        {"a missing sheet",
         book,
         "Поставщики",
         {},
         "В книге нет листа «Поставщики». Листы "
         "книги: «Лист1»."},
        {"a sheet number past the last", book, "2", {}, "нет листа «2»"},
        {"a damaged sheet",
         xlsxFile({{u8("Лист1"), u8("<sheetData><row>")}}),
         "",
         {},
         "часть «xl/worksheets/sheet1.xml» не читается"},
    };
    // The bomb case packs 2 MiB of blanks, twice its limit of 1 MiB for a part. The next case
    // leaves that limit alone and sets 500 bytes for the whole, which an ordinary small workbook
    // already exceeds. Both must end in the same message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Workbook read = readWorkbook(c.bytes, u8(c.sheet), c.limits);
        EXPECT_TRUE(read.problem.contains(u8(c.problem))) << read.problem.toStdString();
        // A refused workbook gives no rows at all, so a caller cannot import the part that was
        // read before the fault.
        EXPECT_TRUE(read.rows.empty());
    }
}

// A workbook goes through the import as a CSV file of its rows would: told by its content,
// its columns found by their headers, each person on their sheet row.
TEST(ReadWorkbook, ImportsLikeATable) {
    // The cells have no addresses and take their columns from their order. Row 2 is missing, so
    // the person must be reported on row 3 of the sheet, not as the second row read.
    const QString sheet =
        u8("<sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>"
           "<row r=\"3\"><c t=\"s\"><v>2</v></c><c><v>7.9163000007E10</v></c></row></sheetData>");
    // The first sheet is empty on purpose: the import below succeeds only if the choice of the
    // second one is passed on.
    const QByteArray bytes =
        xlsxFile({{u8("Пусто"), u8("<sheetData/>")}, {u8("Люди"), sheet}}, kShared);
    ImportChoices choices;
    choices.sheet = u8("Люди");
    // The ending .dat says nothing about the format, so the content has to show that this is a
    // workbook.
    const ImportSource source = readImportSource(bytes, u8("клиенты.dat"), choices);
    EXPECT_EQ(source.problem, QString());
    EXPECT_EQ(source.sheets, list({"Пусто", "Люди"}));
    // The index counts from 0, unlike the number a user may type for a sheet: "Люди" is 1 here and
    // would be chosen as "2".
    EXPECT_EQ(source.sheet, 1);
    EXPECT_TRUE(source.columns.header);
    // The header row is not a person. The name comes from the shared string in two runs and the
    // phone from a number in exponent form, so both must be whole before the columns are matched.
    EXPECT_EQ(source.records, std::vector<ImportRecord>{person(3, "Анна Ёлкина", {"79163000007"})});

    // Without a choice the first sheet is read. It is empty, and that is reported as a problem
    // naming the sheet; the import does not move on to "Люди" by itself.
    const ImportSource first = readImportSource(bytes, u8("клиенты.xlsx"));
    EXPECT_EQ(first.sheet, 0);
    EXPECT_EQ(first.problem, u8("Лист «Пусто» пуст: в нём нет ни одного контакта."));
    EXPECT_TRUE(readImportSource(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "1234",
                                 u8("старый.xls"))
                    .problem.contains(u8("сохраните как .xlsx или .csv")));
}

}  // namespace
}  // namespace pelikon
