// Delimited text tables: which separator a file uses, its records as RFC 4180 reads them,
// and a row written back so that it reads the same.
#include "contacts/core/table_reader.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

// The literals are read as UTF-8, so the compiler must keep them in that encoding. The length
// comes from the closing zero, so a text with a zero inside would be cut there.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Builds one expected row. Qt compares a null and an empty QString as equal, so "" matches an
// empty cell whichever of the two the reader produced.
QStringList cells(std::initializer_list<const char*> utf8) {
    QStringList list;
    for (const char* cell : utf8) list.append(QString::fromUtf8(cell));
    return list;
}

// The rows' cells alone.
std::vector<QStringList> cellsOf(const Table& table) {
    std::vector<QStringList> result;
    for (const TableRow& row : table.rows) result.push_back(row.cells);
    return result;
}

// The line on which each row starts, in the order of the rows. Compared beside cellsOf, it shows
// that lines which give no row are still counted.
std::vector<int> linesOf(const Table& table) {
    std::vector<int> result;
    for (const TableRow& row : table.rows) result.push_back(row.line);
    return result;
}

// The outcome rests on how evenly a separator occurs, not on how often. In "the steadier of two"
// the semicolon splits all four lines and the comma three of them, so the semicolon wins; the next
// case turns this round.
TEST(DetectSeparator, TakesTheSeparatorThatSplitsTheLinesSteadily) {
    struct Case {
        const char* why;
        const char* text;
        char16_t separator;
    };
    // Where nothing splits the lines steadily the answer is a semicolon: a lone column of numbers,
    // one name in three with a comma, an empty text. In "tabs beat commas" both characters stand
    // once in each line, so the tie goes to the tab. The quoted cases would mislead a plain count
    // of characters, which would also see the separators and line breaks inside the quotes.
    const Case cases[] = {
        {"Russian Excel", "ФИО;Телефон\r\nИванов Иван;79161234567\r\n", u';'},
        {"commas in the names of a semicolon file",
         "ФИО;Телефон\nИванов, Иван;79161234567\nПетров, Пётр;79031112233\n", u';'},
        {"Google's CSV",
         "Name,Given Name,Family Name,Phone 1 - Type,Phone 1 - Value\n"
         "Иван Петров,Иван,Петров,Mobile,+7 916 123-45-67\n",
         u','},
        {"a separator inside quotes does not count",
         "\"Иванов; Иван\",79161234567\n\"Петров; Пётр\",79031112233\n", u','},
        {"tabs", "Иван\t79161234567\nПётр\t79031112233\n", u'\t'},
        {"tabs beat commas standing in every line",
         "Иванов, Иван\t79161234567\nПетров, Пётр\t79031112233\n", u'\t'},
        {"the steadier of two", "a;b,c\nd;e,f\ng;h\ni;j,k\n", u';'},
        {"commas steadier than semicolons", "a,b;c\nd,e;f\ng,h\ni,j;k\n", u','},
        {"a quoted line break does not end the line",
         "\"Иван\nИванович\",79161234567\n\"Пётр\",79031112233\n", u','},
        {"one column of numbers", "79161234567\n79031112233\n", u';'},
        {"one column of names with commas now and then", "Иван\nИванов, Иван\nПётр\n", u';'},
        {"nothing at all", "", u';'},
        {"blank lines only", "\n\r\n\n", u';'},
    };
    // EXPECT lets the loop go on after a mismatch, so the text of the case has to be printed to
    // tell which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(detectSeparator(text(c.text)), QChar(c.separator)) << c.why;
}

// Inside quotes a separator and a line break are plain text and a doubled quote stands for one.
// The break is kept as the two characters CR LF, not turned into a bare LF.
TEST(ReadTable, ReadsQuotedFieldsWithSeparatorsQuotesAndLineBreaks) {
    const Table table = readTable(text("ФИО;Телефон;Заметка\r\n"
                                       "\"Иванов; Иван\";79161234567;\"Сказал \"\"да\"\"\"\r\n"
                                       "\"Пётр\r\nПетров\";\"79031112233\";\r\n"
                                       "Анна;79051234567;\"\"\r\n"),
                                  u';');
    EXPECT_EQ(table.separator, QChar(u';'));
    // The third row ends in a separator with nothing after it and the fourth in a quoted empty
    // cell. Both give an empty third cell, so the row keeps its three columns.
    const std::vector<QStringList> expected = {
        cells({"ФИО", "Телефон", "Заметка"}),
        cells({"Иванов; Иван", "79161234567", "Сказал \"да\""}),
        cells({"Пётр\r\nПетров", "79031112233", ""}),
        cells({"Анна", "79051234567", ""}),
    };
    EXPECT_EQ(cellsOf(table), expected);
    // The second person starts on line 3 and takes two lines: the third starts on line 5.
    EXPECT_EQ(linesOf(table), (std::vector<int>{1, 2, 3, 5}));
}

TEST(ReadTable, EndsLinesAtCrLfLfOrALoneCrAndLeavesBlankLinesOut) {
    const Table table =
        readTable(text("a;1\r\n\r\nb;2\n\nc;3\rd;4\r\r\n   \ne;5\n\"\"\n;\n"), u';');
    // A quoted empty cell was written, so its line is no blank line; a separator alone is two
    // empty cells.
    const std::vector<QStringList> expected = {
        cells({"a", "1"}), cells({"b", "2"}), cells({"c", "3"}), cells({"d", "4"}),
        cells({"e", "5"}), cells({""}),       cells({"", ""}),
    };
    EXPECT_EQ(cellsOf(table), expected);
    EXPECT_EQ(linesOf(table), (std::vector<int>{1, 3, 5, 6, 9, 10, 11}));
}

TEST(ReadTable, TakesCellsAsWritten) {
    // Six separators make seven cells. In the fourth, the quotes around x are taken off and the
    // rest is added as it stands, so "x"y z reads as xy z. The apostrophe before the plus sign
    // stays.
    const Table table = readTable(text(" Иван ;'+79161234567;a\"b\"c;\"x\"y z;;last;\n"), u';');
    // An ASSERT, because the next check indexes the first row and must not run on an empty table.
    ASSERT_EQ(table.rows.size(), 1u);
    // Blanks kept, a quote inside a cell is a quote, text after a closing quote goes on the
    // cell, a separator at the end leaves one more empty cell.
    EXPECT_EQ(table.rows[0].cells,
              cells({" Иван ", "'+79161234567", "a\"b\"c", "xy z", "", "last", ""}));
}

TEST(ReadTable, RunsAQuoteLeftOpenToTheEndOfTheText) {
    const Table table = readTable(text("a;1\n\"b;2\nc;3\n"), u';');
    // The quote opened before b never closes, so the separator and both later line breaks belong
    // to that one cell, the final break included. The row before it is unharmed.
    const std::vector<QStringList> expected = {cells({"a", "1"}), cells({"b;2\nc;3\n"})};
    EXPECT_EQ(cellsOf(table), expected);
}

TEST(ReadTable, ReadsAFileWithoutALastLineBreakAndSkipsAByteOrderMark) {
    // No separator is passed, so readTable has to find the comma itself. If the mark were left in,
    // it would become the first character of the first header and "ФИО" would no longer match. The
    // last row is ended by the end of the text.
    const Table table = readTable(QChar(0xFEFF) + text("ФИО,Телефон\nИван,79161234567"));
    EXPECT_EQ(table.separator, QChar(u','));
    const std::vector<QStringList> expected = {cells({"ФИО", "Телефон"}),
                                               cells({"Иван", "79161234567"})};
    EXPECT_EQ(cellsOf(table), expected);
}

// Excel's "sep=" first line names the separator, whatever the rows suggest, and is no row.
TEST(ReadTable, TakesExcelsSepLineForTheSeparatorAndSkipsIt) {
    struct Case {
        const char* why;
        QString text;
        QChar separator;
    };
    // In each case the named separator stands twice in a row and a rival one once. The right
    // choice therefore gives three cells and the rival two, which the size check below tells
    // apart.
    const Case cases[] = {
        {"sep=;", text("sep=;\nИмя;Телефон,доб;Группа\nИван;79161234567,1;Друзья\n"), u';'},
        {"quoted", text("\"sep=;\"\r\nИмя;Телефон,доб;Группа\r\nИван;79161234567,1;Друзья\r\n"),
         u';'},
        {"after a mark", text("\uFEFFsep=,\nИмя,Телефон;доб,Группа\nИван,79161234567;1,Друзья\n"),
         u','},
        {"padded by a spreadsheet",
         text("SEP=;;;\nИмя;Телефон,доб;Группа\nИван;79161234567,1;Друзья\n"), u';'},
        {"a tab", text("sep=\t\nИмя\tТелефон;доб\tГруппа\nИван\t79161234567;1\tДрузья\n"), u'\t'},
        {"a tab written out",
         text("sep=\\t\nИмя\tТелефон;доб\tГруппа\nИван\t79161234567;1\tДрузья\n"), u'\t'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(detectSeparator(c.text), c.separator);
        const Table table = readTable(c.text);
        // The "sep=" line is not among the rows, so the header and one person remain. The checks
        // below index the first row and need this to hold.
        ASSERT_EQ(table.rows.size(), 2u);
        EXPECT_EQ(table.rows[0].cells.size(), 3);
        EXPECT_EQ(table.rows[0].cells[0], text("Имя"));
        EXPECT_EQ(linesOf(table), (std::vector<int>{2, 3}));
    }
    // A first cell that only starts like it is a cell.
    EXPECT_EQ(readTable(text("sep=;x\nИван;1\n")).rows.size(), 2u);
    // Nothing follows the equals sign, so the line names no separator and the optional stays
    // empty.
    EXPECT_FALSE(separatorLine(text("sep=")).has_value());
}

TEST(ReadTable, ReadsNothingFromNothing) {
    // A null text and a text of blank lines both end as a table without rows. The three lines
    // below include one with two blanks, which counts as blank too.
    EXPECT_TRUE(readTable(QString(), u';').rows.empty());
    EXPECT_TRUE(readTable(text("\n\n  \n"), u',').rows.empty());
}

// Quoting depends on the separator in use: "a,b" stays bare in a semicolon row and is quoted in a
// comma row. The returned text has no line end, so the caller adds one.
TEST(WriteTableRow, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(writeTableRow(cells({"Иван", "79161234567", ""}), u';'), text("Иван;79161234567;"));
    EXPECT_EQ(writeTableRow(cells({"Иванов; Иван", "Сказал \"да\"", "а\r\nб", "a,b"}), u';'),
              text("\"Иванов; Иван\";\"Сказал \"\"да\"\"\";\"а\r\nб\";a,b"));
    EXPECT_EQ(writeTableRow(cells({"a,b", "c;d"}), u','), text("\"a,b\",c;d"));
    EXPECT_EQ(writeTableRow(cells({"a\tb", "c"}), u'\t'), text("\"a\tb\"\tc"));
    // A lone empty cell must be quoted. Written bare it would be an empty line, which readTable
    // leaves out, and the row would be lost.
    EXPECT_EQ(writeTableRow(cells({""}), u';'), text("\"\""));
    EXPECT_EQ(writeTableRow({}, u';'), QString());
}

TEST(WriteTableRow, WritesRowsThatReadBackTheSame) {
    // The rows hold what a careless writer loses: a line break at the end of a cell, a lone quote,
    // a CR inside a cell, cells made of separators. The row of three blanks would be dropped as a
    // blank line if it were written without quotes.
    const std::vector<QStringList> rows = {
        cells({"Группа", "Имя", "Телефон"}),
        cells({"Друзья", "Иванов; Иван", "+79161234567"}),
        cells({"", "\"Рога\" и копыта", "79031112233"}),
        cells({"Работа", "Пётр\nПетров", ""}),
        cells({"  ", "Сергей\r\n", "\""}),
        cells({"   "}),
        cells({""}),
        cells({"a\rb", ";", ";;"}),
    };
    // A first row "sep=" followed by a cell is written so that it does not read as Excel's line.
    EXPECT_EQ(cellsOf(readTable(writeTableRow(cells({"sep=", ""}), u';') + u'\n', u';')),
              (std::vector<QStringList>{cells({"sep=", ""})}));
    // The same rows go through all three separators, because what needs quoting changes with each
    // of them.
    for (QChar separator : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
        QString file;
        for (const QStringList& row : rows)
            file += writeTableRow(row, separator) + QStringLiteral("\r\n");
        const Table table = readTable(file, separator);
        // The separator is printed as its code, 59, 44 or 9, since a tab would not be visible in
        // the message.
        EXPECT_EQ(cellsOf(table), rows) << "separator " << int(separator.unicode());
        // Detection has to find the separator from the written file alone, although some rows have
        // three cells and others one, and some cells hold semicolons.
        EXPECT_EQ(detectSeparator(file), separator) << "separator " << int(separator.unicode());
    }
}

}  // namespace
}  // namespace pelikon
