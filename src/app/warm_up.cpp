#include "app/warm_up.h"

#ifdef PELIKON_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef PELIKON_SESSION_BUS
#include <QDBusConnection>
#endif

namespace pelikon {

FontWarmUp::FontWarmUp() {
#ifdef PELIKON_FONTCONFIG
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    if (thread_.joinable()) thread_.join();
}

SessionBusWarmUp::SessionBusWarmUp() {
#ifdef PELIKON_SESSION_BUS
    thread_ = std::thread([] { QDBusConnection::sessionBus(); });
#endif
}

SessionBusWarmUp::~SessionBusWarmUp() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace pelikon
