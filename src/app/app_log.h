// The program shell's logging category, "pelikon.app": warnings only unless switched on
// (QT_LOGGING_RULES or --verbose). Single-instance fallbacks and errors met on purpose at start
// and close go here.
#pragma once

#include <QLoggingCategory>

namespace pelikon {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

}  // namespace pelikon
