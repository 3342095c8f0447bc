// The contact book's logging category, "pelikon.contacts": warnings only unless switched on
// (QT_LOGGING_RULES or --verbose). Opening and creating the book go here, with the engine's own
// text; never a name, a number or a message.
#pragma once

#include <QLoggingCategory>

namespace pelikon {

Q_DECLARE_LOGGING_CATEGORY(lcContacts)

}  // namespace pelikon
