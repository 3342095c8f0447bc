#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace pelikon {

// One record of a delimited text table and the file line it starts on (1-based).
struct TableRow {
    int line = 0;
    QStringList cells;
};

struct Table {
    QChar separator;  // ';', ',' or '\t'
    std::vector<TableRow> rows;
};

// The separator of `text`: whichever of ';', ',' and tab splits the first lines (outside
// quotes) into the steadiest column count of more than one column; ';' when none does (a file
// of one column, such as bare numbers one per line).
QChar detectSeparator(QStringView text);

// Reads an RFC 4180 table: fields in double quotes may hold the separator, line breaks and
// doubled quotes; lines end in CRLF or LF (a lone CR too). Blank lines are left out; a quote
// left open runs to the end of the text. Cells are as written, without the quotes.
Table readTable(QStringView text, QChar separator);
inline Table readTable(QStringView text) {
    return readTable(text, detectSeparator(text));
}

// One row written back the way readTable reads it: a cell holding the separator, a quote or a
// line break is quoted, its quotes doubled.
QString writeTableRow(const QStringList& cells, QChar separator);

}  // namespace pelikon
