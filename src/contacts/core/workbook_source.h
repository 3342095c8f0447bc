#pragma once

#include <QByteArrayView>

#include "contacts/core/import_source.h"

namespace pelikon {

// Reads the workbook `bytes` (see readWorkbook) for import: the sheet the choices name, or the
// first, becomes a table whose columns and people are worked out as a CSV file's are.
ImportSource readWorkbookSource(QByteArrayView bytes, const ImportChoices& choices);

}  // namespace pelikon
