// What the workbook targets share: the input split into parts of a workbook that is then
// zipped (so that the mutations reach the XML readers, not only libzip's checks), and the
// properties every sheet read keeps.
#pragma once

#include <QByteArray>
#include <QList>

#include "contacts/core/workbook_reader.h"
#include "fuzz_support.h"

namespace pelikon::fuzz {

// The parts of the input between "\x01\x01" marks, at least `count` of them (empty ones added).
inline QList<QByteArray> workbookParts(const QByteArray& input, qsizetype count) {
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (qsizetype at; (at = input.indexOf("\x01\x01", from)) >= 0; from = at + 2)
        parts.append(input.sliced(from, at - from));
    parts.append(input.sliced(from));
    while (parts.size() < count) parts.append(QByteArray());
    return parts;
}

// A sheet read keeps its rows in the sheet's order, each with text in its last cell and
// within the limits; a workbook refused keeps none.
inline void checkWorkbook(const Workbook& book) {
    if (!book.problem.isEmpty()) {
        FUZZ_CHECK(book.rows.empty());
        return;
    }
    FUZZ_CHECK(book.sheet >= 0 && book.sheet < book.sheets.size());
    int last = 0;
    for (const TableRow& row : book.rows) {
        FUZZ_CHECK(row.line > last && row.line <= 1048576);
        last = row.line;
        FUZZ_CHECK(!row.cells.isEmpty() && row.cells.size() <= 1000);
        FUZZ_CHECK(!row.cells.back().isEmpty());
    }
}

}  // namespace pelikon::fuzz
