/*
 * Defines the lcBase category and a process-wide switch for the pelikon.* categories.
 */
#include "base/base_log.h"

namespace pelikon {

Q_LOGGING_CATEGORY(lcBase, "pelikon.base", QtWarningMsg)

void enableVerboseLogging() {
    QLoggingCategory::setFilterRules(QStringLiteral("pelikon.*=true"));
}

}  // namespace pelikon
