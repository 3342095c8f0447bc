/*
 * Runs a library's first-time set-up on a thread from construction on, and waits for it in the
 * destructor.
 */
#include "app/warm_up.h"

#ifdef PELIKON_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef PELIKON_SESSION_BUS
#include <QDBusConnection>
#endif

namespace pelikon {

WarmUp::~WarmUp() {
    // Not joinable when no thread was started; join() would then throw.
    if (thread_.joinable()) thread_.join();
}

FontWarmUp::FontWarmUp() {
#ifdef PELIKON_FONTCONFIG
    thread_ = std::thread([] { FcInit(); });
#endif
}

SessionBusWarmUp::SessionBusWarmUp() {
#ifdef PELIKON_SESSION_BUS
    thread_ = std::thread([] { QDBusConnection::sessionBus(); });
#endif
}

}  // namespace pelikon
