#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/import_record.h"
#include "contacts/core/phone_number.h"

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

enum class RowVerdict : quint8 { New, Duplicate, Skipped };

// One contact the import would store, or the reason it does not. Small: a large file's plan
// holds a row a person, beside that person's record while it is made.
struct PlannedRow {
    int line = 0;     // where the person starts in the file
    int groupId = 0;  // 0: a group the import creates, by its name
    // A duplicate: the file line that brought the number before, 0 when the book has it.
    int seenOnLine = 0;
    RowVerdict verdict = RowVerdict::New;
    // A skipped row: what is wrong with its number, or None when its name is too long.
    PhoneProblem problem = PhoneProblem::None;
    QString name;  // as it will be stored
    // The book's digits as a number, -1 when the number was not usable: a row then holds no
    // text of its own for them.
    qint64 number = -1;
    QString group;  // the group's name

    // The book's digits ("79161234567"); empty when the number was not usable.
    QString tel() const;
    // Why a row is a duplicate or skipped; empty for a new one.
    QString reason() const;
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
// The same for a caller done with the records (the command line): each person's name moves into
// the plan and their numbers go once read, so the plan grows into the memory they leave.
ImportPlan planImport(std::vector<ImportRecord>&& records, const ImportTarget& target,
                      const std::vector<ContactRow>& book);

// A phone as a person reads it: "+79161234567".
QString displayedPhone(const QString& digits);

}  // namespace pelikon
