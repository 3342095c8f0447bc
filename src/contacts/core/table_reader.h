#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>
#include <limits>
#include <optional>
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

// Excel's first line "sep=;" (also "sep=," and "sep=" with a tab; quoted or not, after a byte
// order mark): the separator it declares and where the line ends, after its line break.
struct SeparatorLine {
    QChar separator;
    qsizetype end = 0;
};
std::optional<SeparatorLine> separatorLine(QStringView text);

// Reads a table record by record (see readTable), counting the text's lines as it goes; the
// text must outlive the reader. An Excel "sep=" first line is no record: it is stepped over.
class TableRowReader {
  public:
    TableRowReader(QStringView text, QChar separator);
    // Goes on with a text read in pieces, from a piece that starts a record on file line
    // `line`: no "sep=" line nor byte order mark is looked for.
    TableRowReader(QStringView text, QChar separator, int line);
    // The next record that is not a blank line; false at the end of the text.
    bool next(TableRow& row);
    // Whether the last record read ended at its line break, not at the end of the text (the
    // last line of a file, or a quoted field a piece of a text cuts).
    bool closed() const { return closed_; }
    // Where in the text the last record read starts.
    qsizetype recordStart() const { return start_; }
    // The file line the reader is at.
    int line() const { return line_; }

  private:
    // Reads the record at pos_ up to and including its line break; true when any cell was
    // quoted.
    bool readRecord(QStringList& cells);
    // Reads a quoted field's text after its opening quote, through its closing quote or to the
    // end of the text when it is never closed.
    void readQuoted(QString& cell);
    // Steps over the line break at pos_: CRLF, LF or a lone CR.
    void skipLineBreak();

    QStringView text_;
    QChar separator_;
    qsizetype pos_ = 0;
    int line_ = 1;
    qsizetype start_ = 0;
    bool closed_ = false;
};

// The separator of `text`: the one an Excel "sep=" line declares; else whichever of ';', ',' and
// tab splits the first lines (outside quotes) into the steadiest column count of more than one
// column; ';' when none does (a file of one column, such as bare numbers one per line).
QChar detectSeparator(QStringView text);

// Reads an RFC 4180 table: fields in double quotes may hold the separator, line breaks and
// doubled quotes; lines end in CRLF or LF (a lone CR too). Blank lines are left out; a quote
// left open runs to the end of the text. Cells are as written, without the quotes; a record
// keeps its first 1000 cells. At most `maxRows` records are read.
Table readTable(QStringView text, QChar separator,
                std::size_t maxRows = std::numeric_limits<std::size_t>::max());
inline Table readTable(QStringView text) {
    return readTable(text, detectSeparator(text));
}

// One row written back the way readTable reads it: a cell holding the separator, a quote or a
// line break is quoted, its quotes doubled.
QString writeTableRow(const QStringList& cells, QChar separator);

}  // namespace pelikon
