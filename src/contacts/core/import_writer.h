#pragma once

#include <functional>

class QSqlDatabase;

namespace pelikon {

struct ImportPlan;

// Writes an import's new rows into the book's contacts in one transaction: the groups it
// creates, then its contacts (duplicates and skipped rows stay out). `progress(done, total)` is
// called now and then; its false cancels. A cancel or an engine failure (disk full...) leaves
// the book as it was; the failure raises BookError. Returns the contacts written.
int writeImport(QSqlDatabase& db, const ImportPlan& plan,
                const std::function<bool(int done, int total)>& progress);

}  // namespace pelikon
