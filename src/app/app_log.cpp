/*
 * Defines the lcApp category, with warnings and above enabled by default.
 */
#include "app/app_log.h"

namespace pelikon {

Q_LOGGING_CATEGORY(lcApp, "pelikon.app", QtWarningMsg)

}  // namespace pelikon
