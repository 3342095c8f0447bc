// The ground's logging category, "pelikon.base": warnings only unless switched on
// (QT_LOGGING_RULES="pelikon.*.debug=true" or the program's --verbose). Keyring waits and store
// errors met on purpose go here; never a password or a stored value.
#pragma once

#include <QLoggingCategory>

namespace pelikon {

Q_DECLARE_LOGGING_CATEGORY(lcBase)

// Switches every Pelikon category on, down to debug messages.
void enableVerboseLogging();

}  // namespace pelikon
