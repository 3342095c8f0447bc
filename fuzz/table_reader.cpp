// The CSV reader over a file's bytes, decoded as the import decodes them, with the separator
// it detects and with each of the three: never more rows than the text has lines, each row's
// line within the text and after the last; the rows written back with writeTableRow (after the
// byte order mark the export writes) read again as the same cells; a limit on the rows keeps
// the first ones; an Excel "sep=" first line sets the separator and is no row.
#include "contacts/core/table_reader.h"

#include <QList>

#include "contacts/core/text_encoding.h"
#include "fuzz_support.h"

namespace {

using namespace pelikon;

std::vector<QStringList> cellsOf(const Table& table) {
    std::vector<QStringList> cells;
    for (const TableRow& row : table.rows) cells.push_back(row.cells);
    return cells;
}

void checkTable(const QString& text, QChar separator) {
    const Table table = readTable(text, separator);
    FUZZ_CHECK(table.separator == separator);
    const qsizetype lines = text.count(u'\n') + text.count(u'\r') + 1;
    FUZZ_CHECK(qsizetype(table.rows.size()) <= lines);
    int lastLine = 0;
    for (const TableRow& row : table.rows) {
        FUZZ_CHECK(row.line > lastLine && row.line <= lines);
        FUZZ_CHECK(!row.cells.isEmpty() && row.cells.size() <= 1000);
        lastLine = row.line;
    }

    QString written(QChar(0xFEFF));
    for (const TableRow& row : table.rows)
        written += writeTableRow(row.cells, separator) + QStringLiteral("\r\n");
    // A first row of nothing but "sep=;" (and blanks) is Excel's separator line whichever way
    // it is written: no person is lost with it.
    std::vector<QStringList> expected = cellsOf(table);
    if (separatorLine(written) && !expected.empty()) expected.erase(expected.begin());
    FUZZ_CHECK(cellsOf(readTable(written, separator)) == expected);

    const std::size_t limit = table.rows.size() / 2;
    const Table head = readTable(text, separator, limit);
    FUZZ_CHECK(head.rows.size() == limit);
    for (std::size_t i = 0; i < limit; ++i) {
        FUZZ_CHECK(head.rows[i].line == table.rows[i].line);
        FUZZ_CHECK(head.rows[i].cells == table.rows[i].cells);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = decodeText(bytes, detectEncoding(bytes));
    const QChar detected = detectSeparator(text);
    FUZZ_CHECK(detected == u';' || detected == u',' || detected == u'\t');
    for (const QChar separator : {detected, QChar(u';'), QChar(u','), QChar(u'\t')})
        checkTable(text, separator);
    return 0;
}
