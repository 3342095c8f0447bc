#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

#include "contacts/core/table_reader.h"
#include "contacts/core/zip_archive.h"

namespace pelikon {

// One sheet of a spreadsheet workbook (.xlsx or .ods) read as the rows of a table: each row
// keeps its sheet row number (1-based) as its line; rows with no text are left out and no row
// keeps empty cells after its last text, so a sheet's empty reaches cost nothing.
struct Workbook {
    QString problem;     // why no sheet could be read; empty when one was
    QStringList sheets;  // the sheets' names, in the workbook's order
    int sheet = -1;      // the sheet read (0-based)
    std::vector<TableRow> rows;
};

// Whether the bytes are a zip archive or an OLE2 compound file: the containers of workbooks,
// which readWorkbook tells apart by what they hold, never by a file name.
bool looksLikeWorkbook(QByteArrayView bytes);

// Reads a sheet of the workbook `bytes`: the first one, or the one `sheet` names (by its name,
// else by its 1-based number). Strings (shared and inline), numbers written whole (a phone
// kept as the number 7.9163000007E10 reads "79163000007"), repeated rows and columns, merged
// cells (their first cell). An old binary .xls, another zip archive, a damaged, encrypted or
// oversized one, or a missing sheet gets a problem that says what to do.
Workbook readWorkbook(QByteArrayView bytes, const QString& sheet = {}, ZipLimits limits = {});

// A number as a spreadsheet stores it ("7.9163000007E10", "79163000007.0", "-1.5e-3") written
// in plain decimals without exponent or trailing zeros ("79163000007", "-0.0015"); any other
// text, or an exponent beyond any phone's length, as it is.
QString plainNumber(QStringView value);

}  // namespace pelikon
