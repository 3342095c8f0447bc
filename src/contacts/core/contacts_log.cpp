/*
 * Defines the logging category, with warnings as its default threshold.
 */
#include "contacts/core/contacts_log.h"

namespace pelikon {

Q_LOGGING_CATEGORY(lcContacts, "pelikon.contacts", QtWarningMsg)

}  // namespace pelikon
