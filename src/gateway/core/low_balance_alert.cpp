/*
 * One flag tracks the falls: with threshold 10, balances 12, 8, 5, 11, 9 alert at 8 and 9.
 */
#include "gateway/core/low_balance_alert.h"

namespace pelikon {

bool LowBalanceAlert::observe(int balance, int threshold) {
    const bool low = threshold > 0 && balance < threshold;
    if (!low) {
        armed_ = true;
        return false;
    }
    const bool alert = armed_;
    armed_ = false;
    return alert;
}

}  // namespace pelikon
