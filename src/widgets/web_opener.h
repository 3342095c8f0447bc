#pragma once

#include <QString>
#include <functional>

namespace pelikon {

// Opens a web address in the user's browser. The result is not reported: callers show nothing
// when the browser cannot be started. Tests install an opener to record the addresses.
void openWebAddress(const QString& address);

using WebOpener = std::function<void(const QString&)>;
// Installs an opener in place of the browser; an empty one restores it. Returns the previous.
WebOpener setWebOpener(WebOpener opener);

}  // namespace pelikon
