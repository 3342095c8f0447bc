// When a falling balance is told: once per fall below the threshold.
#include "gateway/core/low_balance_alert.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelikon {
namespace {

TEST(LowBalanceAlert, TellsOncePerFallBelowTheThreshold) {
    struct Row {
        const char* what;
        int threshold;
        std::vector<int> balances;
        std::vector<bool> alerts;
    };
    // Below means strictly less: with a threshold of 50, a balance of 50 is quiet and 49 alerts.
    // The alert then stays silent until a balance reaches the threshold again, so 40, 50, 49
    // alerts twice but 40, 45, 20 once.
    const Row rows[] = {
        {"stays above", 50, {500, 120, 50}, {false, false, false}},
        {"falls below once", 50, {60, 49}, {false, true}},
        {"refreshes below stay quiet", 50, {60, 40, 30, 30, 0}, {false, true, false, false, false}},
        {"the first balance already low", 50, {10, 9}, {true, false}},
        {"zero counts as below", 50, {50, 0}, {false, true}},
        {"a top-up arms it again", 50, {60, 40, 500, 45}, {false, true, false, true}},
        {"back exactly at the threshold arms it", 50, {40, 50, 49}, {true, false, true}},
        {"a top-up that stays below does not", 50, {40, 45, 20}, {true, false, false}},
        {"0 turns it off", 0, {100, 0, 100, 0}, {false, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The alert remembers earlier balances, so each row needs a new one.
        LowBalanceAlert alert;
        // The loop indexes both vectors with the same counter, so their lengths must match.
        ASSERT_EQ(row.balances.size(), row.alerts.size());
        for (std::size_t i = 0; i < row.balances.size(); ++i)
            EXPECT_EQ(alert.observe(row.balances[i], row.threshold), row.alerts[i]) << "step " << i;
    }
}

TEST(LowBalanceAlert, AThresholdRaisedOverTheBalanceTellsAtTheNextRefresh) {
    LowBalanceAlert alert;
    EXPECT_FALSE(alert.observe(80, 50));
    // The balance has not moved, but 80 is below the new threshold of 100. The third call finds
    // that already told.
    EXPECT_TRUE(alert.observe(80, 100));
    EXPECT_FALSE(alert.observe(80, 100));
}

}  // namespace
}  // namespace pelikon
