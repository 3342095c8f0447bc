// Messaging's logging category, "pelikon.messaging": warnings only unless switched on
// (QT_LOGGING_RULES or --verbose). The outbox's sends go here by message id and request count;
// never a name, a number or a message text.
#pragma once

#include <QLoggingCategory>

namespace pelikon {

Q_DECLARE_LOGGING_CATEGORY(lcMessaging)

}  // namespace pelikon
