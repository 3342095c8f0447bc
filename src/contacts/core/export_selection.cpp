/*
 * Turns book rows into export records in two passes, because a contact may come before its group
 * in the table.
 */
#include "contacts/core/export_selection.h"

#include <QHash>

namespace pelikon {

std::vector<ExportedContact> contactsToExport(const std::vector<ContactRow>& rows, int groupId) {
    QHash<int, QString> names;
    for (const ContactRow& row : rows) names.insert(row.id, row.name);
    std::vector<ExportedContact> contacts;
    for (const ContactRow& row : rows) {
        // Groups are kod 0; a contact's kod names its group.
        if (row.kod == 0 || (groupId != 0 && row.kod != groupId)) continue;
        // A kod that matches no row's id leaves the group name empty.
        contacts.push_back({names.value(row.kod), row.name, row.tel});
    }
    return contacts;
}

}  // namespace pelikon
