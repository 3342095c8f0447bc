/*
 * Runs fontconfig's initialisation on a thread that the constructor starts and the destructor
 * joins.
 */
#include "app/font_warm_up.h"

#ifdef PELIKON_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace pelikon {

FontWarmUp::FontWarmUp() {
#ifdef PELIKON_FONTCONFIG
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    // Without fontconfig no thread was started, and joining it would throw.
    if (thread_.joinable()) thread_.join();
}

}  // namespace pelikon
