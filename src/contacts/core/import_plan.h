#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/import_record.h"

namespace pelikon {

// The longest name the book keeps.
inline constexpr int kContactNameLength = 255;

// Where imported people go.
struct ImportTarget {
    int groupId = 0;         // an existing group; 0: the group `newGroup` the import creates
    QString newGroup;        // used when groupId is 0
    bool fileGroups = true;  // a person the file puts in groups goes into those groups instead
};

// The group the user names for an import: the book's first group of exactly that name (cut to
// what the book keeps), else a new group of it.
ImportTarget importTargetNamed(const std::vector<ContactRow>& book, const QString& name,
                               bool fileGroups = true);

enum class RowVerdict { New, Duplicate, Skipped };

// One contact the import would store, or the reason it does not.
struct PlannedRow {
    int line = 0;     // where the person starts in the file
    QString name;     // as it will be stored
    QString tel;      // the book's digits; empty when the number was not usable
    QString group;    // the group's name
    int groupId = 0;  // 0: a group the import creates, by its name
    RowVerdict verdict = RowVerdict::New;
    QString reason;  // why a row is a duplicate or skipped
};

struct ImportPlan {
    std::vector<PlannedRow> rows;  // a person in two groups gives two rows
    int newCount = 0;
    int duplicateCount = 0;
    int skippedCount = 0;
    QStringList newGroups;  // the groups the import creates, each once, in the order first used
};

// Decides, before anything is written, what each person becomes: the first of their numbers
// that is a usable number is the one stored (the readers put mobile numbers first); a person
// without a name is named by their number; a number already in the same group of the book, or
// earlier in the file for that group, is a duplicate. Group names match the book's groups
// exactly; a missing one is created. `book` is the table's rows (groups have kod 0).
ImportPlan planImport(const std::vector<ImportRecord>& records, const ImportTarget& target,
                      const std::vector<ContactRow>& book);

// A phone as a person reads it: "+79161234567".
QString displayedPhone(const QString& digits);

}  // namespace pelikon
