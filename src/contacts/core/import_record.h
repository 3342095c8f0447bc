#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace pelikon {

// One person as an imported file tells it, before any number is checked: what the readers of
// tables and vCards hand to the import plan.
struct ImportRecord {
    int line = 0;        // the file's line (1-based) where the row or card starts
    QString name;        // the name parts joined with a space, trimmed; may be empty
    QStringList phones;  // raw numbers as written, the preferred one (mobile) first
    QStringList groups;  // group names the file gives, in file order, without system groups

    friend bool operator==(const ImportRecord&, const ImportRecord&) = default;
};

}  // namespace pelikon
