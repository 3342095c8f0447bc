/*
 * Defines the logging category that messaging code writes to.
 */
#include "messaging/core/messaging_log.h"

namespace pelikon {

Q_LOGGING_CATEGORY(lcMessaging, "pelikon.messaging", QtWarningMsg)

}  // namespace pelikon
