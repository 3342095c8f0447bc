#pragma once

// What the .xlsx and .ods readers share, behind readWorkbook.

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

#include "contacts/core/table_reader.h"
#include "contacts/core/workbook_reader.h"
#include "contacts/core/zip_archive.h"

namespace pelikon::workbook {

// The cells a row keeps, as a CSV record does, and the rows a sheet can have (Excel's and
// LibreOffice's own limit).
inline constexpr int kMaxColumns = 1000;
inline constexpr int kMaxRows = 1048576;

// Collects a sheet's rows cell by cell. Only text is stored: the empty cells before a text are
// filled in, those after the last text never are; a repeated row is shared, not copied.
class SheetRows {
  public:
    explicit SheetRows(std::vector<TableRow>& rows) : rows_(rows) {}
    // Sets the cell at `column` (0-based) of the row being read; past the last kept column, or
    // without text, nothing is stored.
    void set(qint64 column, const QString& text);
    // Ends the row being read as sheet rows line .. line + repeat - 1.
    void end(qint64 line, qint64 repeat = 1);

  private:
    std::vector<TableRow>& rows_;
    QStringList cells_;
};

// The index of the sheet `wanted` names among `names` (its name, else its 1-based number; the
// first sheet when empty), or -1 with `problem` saying what there is.
int chooseSheet(const QStringList& names, const QString& wanted, QString& problem);

// The text of the XML reader's error, for a damaged part.
QString damagedPart(const QXmlStreamReader& xml, const QString& part);

// The readers of each format, into `book` (its problem set on failure).
void readXlsx(ZipArchive& zip, const QString& sheet, Workbook& book);
void readOds(ZipArchive& zip, const QString& sheet, Workbook& book);

}  // namespace pelikon::workbook
