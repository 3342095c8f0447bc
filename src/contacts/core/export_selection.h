#pragma once

#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"

namespace pelikon {

// The book's contacts as they leave it, in table order, each with the name of the row its kod
// leads to: every contact, or only those of the group `groupId` (0: all).
std::vector<ExportedContact> contactsToExport(const std::vector<ContactRow>& rows, int groupId = 0);

}  // namespace pelikon
