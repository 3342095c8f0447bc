#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

#include "contacts/core/import_record.h"
#include "contacts/core/table_columns.h"
#include "contacts/core/table_reader.h"
#include "contacts/core/text_encoding.h"

namespace pelikon {

// The largest file the import reads: far beyond any customer list, and small enough that the
// file, its text and its rows fit in memory together.
inline constexpr qsizetype kImportFileLimit = 50 * 1024 * 1024;
// The rows the columns are worked out from, and shown to the user to pick them by.
inline constexpr std::size_t kImportHeadRows = 200;
// A table's text is decoded a piece of about this many bytes at a time (cut after a line feed),
// so that the whole file's text is never held beside its bytes and its people.
inline constexpr qsizetype kImportPieceBytes = 1024 * 1024;

enum class ImportFormat { Table, VCard };

// How the user asked the file to be read; an unset choice is worked out from the file.
struct ImportChoices {
    std::optional<TextEncoding> encoding;
    std::optional<TableColumns> columns;
    std::optional<bool> header;  // whether a table's first row is a header, when columns is unset
    QString sheet;  // workbooks: the sheet's name or 1-based number; the first when empty
};

// A file read for import: its people, and what the preview lets the user change.
struct ImportSource {
    QString problem;  // why the file cannot be imported at all; empty when it can
    // The encoding the user chose does not fit the file's letters (the problem says so); the
    // file is read in it all the same, so that its columns can still be seen and picked.
    bool wrongEncoding = false;
    ImportFormat format = ImportFormat::Table;
    TextEncoding encoding = TextEncoding::Utf8;
    Table table;           // tables only: the first rows, for the column pickers
    TableColumns columns;  // tables only: the columns in use
    std::vector<ImportRecord> records;
    QStringList sheets;  // workbooks (.xlsx, .ods) only: their sheets' names
    int sheet = -1;      // workbooks only: the sheet read (0-based)
};

// Reads `bytes` as a contact file named `fileName` (the name only tells .vcf apart; the content
// decides too), or a workbook (.xlsx, .ods: told by its content) as readWorkbookSource reads
// it: an empty file, one over the limit, or one that is not text (an old .xls workbook, a PDF,
// a picture) gets a problem that says what to do.
ImportSource readImportSource(QByteArrayView bytes, const QString& fileName,
                              const ImportChoices& choices = {});

}  // namespace pelikon
