/*
 * Turns a workbook into the same import data that a CSV table gives. The rows from readWorkbook go
 * two ways: the first few become the preview table, from which the columns are guessed unless the
 * choices fix them, and all of them are then converted to records with those columns.
 */
#include "contacts/core/workbook_source.h"

#include "contacts/core/workbook_reader.h"

namespace pelikon {

ImportSource readWorkbookSource(QByteArrayView bytes, const ImportChoices& choices) {
    ImportSource source;
    Workbook book = readWorkbook(bytes, choices.sheet);
    // The sheet list is copied before the problem is checked, so a caller can still show the names
    // when the wanted sheet was not found.
    source.sheets = book.sheets;
    source.sheet = book.sheet;
    if (!book.problem.isEmpty()) {
        source.problem = book.problem;
        return source;
    }
    if (book.rows.empty()) {
        source.problem = QStringLiteral("Лист «%1» пуст: в нём нет ни одного контакта.")
                             .arg(book.sheets.at(book.sheet));
        return source;
    }
    // The same columns and people as a CSV file of these rows gives.
    const std::size_t head = std::min(book.rows.size(), kImportHeadRows);
    source.table.separator = u';';
    source.table.rows.assign(book.rows.begin(), book.rows.begin() + std::ptrdiff_t(head));
    source.columns =
        choices.columns ? *choices.columns : guessColumns(source.table, choices.header);
    source.records.reserve(book.rows.size());
    ImportRecord record;
    for (std::size_t i = 0; i < book.rows.size(); ++i) {
        // Only the first stored row can be the header, whatever its line number in the sheet.
        if (i == 0 && source.columns.header) continue;
        // Rows that tableRecord turns down add no record, so there can be fewer records than rows.
        if (tableRecord(book.rows[i], source.columns, record))
            source.records.push_back(std::move(record));
    }
    return source;
}

}  // namespace pelikon
