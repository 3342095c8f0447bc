// The service's rules and the admin path applied straight to the gateway's state, without
// sockets: what HTTP cannot show as directly.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "emulator_fixture.h"
#include "gateway-emulator/admin_path.h"
#include "gateway-emulator/gateway_rules.h"

namespace pelikon::emulator::testing {
namespace {

// Applies queries, admin requests and fault counts directly to a GatewayState and a FaultQueue,
// with no server in between. The params helper turns key and value pairs into the list that
// answerQuery and applyAdmin take, keeping the order, which matters because the first key selects
// the query. Replies are compared as strings and the state is then inspected for balances,
// messages or pending faults. Most tests alter a copy of the fixture's configuration before
// building the state from it, to reach extreme balances and commissions.
std::vector<Param> params(std::vector<std::pair<std::string, std::string>> pairs) {
    std::vector<Param> result;
    // The same text serves as the decoded value and as the raw one, so both are UTF-8 here.
    // Replies are compared in UTF-8 for the same reason: no conversion to windows-1251 has taken
    // place yet.
    for (auto& [key, value] : pairs) result.push_back({key, value, value});
    return result;
}

TEST(GatewayRules, AQueryIsKnownByItsFirstKeyAlone) {
    GatewayState state(fixtureConfig());
    // The first and fourth rows hold the same keys in a different order and get different answers.
    // A first key that starts no query, such as "pasw" or the capitalised "Login", gives "err"
    // even if a valid sign-in follows.
    const struct {
        std::vector<std::pair<std::string, std::string>> query;
        std::string reply;
    } rows[] = {
        {{{"login", kAnna}, {"pasw", kAnnaPassword}, {"ot", "1"}}, "150"},
        {{{"pasw", kAnnaPassword}, {"login", kAnna}}, "err"},
        {{{"ot", "0"}}, "Alpha|Бета|Gamma"},
        {{{"ot", "1"}, {"login", kAnna}, {"pasw", kAnnaPassword}}, "Alpha|Бета|Gamma"},
        {{{"perev", ""}}, std::to_string(kCommission)},
        {{{"price", ""}}, "0.75|7"},
        {{{"Login", kAnna}, {"pasw", kAnnaPassword}}, "err"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        EXPECT_EQ(answerQuery(state, params(row.query)), row.reply);
    }
    // Asking is free: none of the queries above may touch the balance.
    EXPECT_EQ(state.findAccount(kAnna)->balance, kAnnaBalance);
}

TEST(GatewayRules, APartlyFailedSendChargesWholeMessagesPerDeliveredNumber) {
    Config config = fixtureConfig();
    config.failingNumbers = {"2"};
    GatewayState state(config);
    // Seven messages over three numbers: two each, the seventh is lost to rounding.
    const std::string reply = answerQuery(state, params({{"logn", kAnna},
                                                         {"pas", kAnnaPassword},
                                                         {"ot", "Alpha"},
                                                         {"tel", "1,2,3"},
                                                         {"msg", "hi"},
                                                         {"smsCount", "7"}}));
    // The digit after "err2" is the number of messages charged: 7 / 3 gives 2 per number, and two
    // delivered numbers make 4. Anna goes from 150 to 146.
    EXPECT_EQ(reply, "err24<br>2: не доставлено.");
    EXPECT_EQ(state.findAccount(kAnna)->balance, kAnnaBalance - 4);
    ASSERT_EQ(state.messages.size(), 1u);
    EXPECT_EQ(state.messages[0].numbers, (std::vector<std::string>{"1", "3"}));
    // The record holds the 4 messages charged, not the 7 requested.
    EXPECT_EQ(state.messages[0].smsCount, 4);
}

TEST(AdminPath, FaultRequestsQueueTheFaultTheyDescribe) {
    GatewayState state(fixtureConfig());
    FaultQueue faults;
    // A number as the kind stands for an HTTP status fault. With count 2 it takes two places in
    // the queue, while the requests below name no count and take one each.
    ASSERT_EQ(
        applyAdmin("/__admin/fault", params({{"kind", "503"}, {"count", "2"}}), state, faults), "");
    ASSERT_EQ(
        applyAdmin("/__admin/fault", params({{"kind", "stall"}, {"ms", "250"}}), state, faults),
        "");
    ASSERT_EQ(applyAdmin("/__admin/fault",
                         params({{"kind", "redirect"}, {"location", "/x"}, {"cookie", "a=b"}}),
                         state, faults),
              "");
    ASSERT_EQ(
        applyAdmin("/__admin/fault",
                   params({{"kind", "truncated"}, {"body", "abc"}, {"sent", "9"}}), state, faults),
        "");
    ASSERT_EQ(applyAdmin("/__admin/fault", params({{"kind", "drip"}, {"ms", "30"}, {"body", ""}}),
                         state, faults),
              "");
    ASSERT_EQ(applyAdmin("/__admin/fault", params({{"kind", "drip"}}), state, faults), "");
    ASSERT_EQ(applyAdmin("/__admin/fault", params({{"kind", "endless"}}), state, faults), "");
    // Two status faults and one from each of the six requests after them.
    EXPECT_EQ(faults.pending(), 8);

    // Faults come out in the order they were queued, one per take, so the checks below have to
    // follow the order of the requests above.
    for (int i = 0; i < 2; ++i) {
        const std::optional<Fault> status = faults.take();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->kind, FaultKind::Status);
        EXPECT_EQ(status->status, 503);
    }
    const std::optional<Fault> stall = faults.take();
    ASSERT_TRUE(stall.has_value());
    EXPECT_EQ(stall->kind, FaultKind::Stall);
    EXPECT_EQ(stall->stall, std::chrono::milliseconds(250));
    const std::optional<Fault> redirect = faults.take();
    ASSERT_TRUE(redirect.has_value());
    EXPECT_EQ(redirect->kind, FaultKind::Redirect);
    EXPECT_EQ(redirect->location, "/x");
    EXPECT_EQ(redirect->cookie, "a=b");
    const std::optional<Fault> truncated = faults.take();
    ASSERT_TRUE(truncated.has_value());
    EXPECT_EQ(truncated->kind, FaultKind::Truncated);
    // The request asked for 9 bytes, but "abc" has only 3.
    EXPECT_EQ(truncated->sent, 3u);  // never more than the body
    const std::optional<Fault> dripBody = faults.take();
    ASSERT_TRUE(dripBody.has_value());
    EXPECT_EQ(dripBody->kind, FaultKind::Drip);
    EXPECT_EQ(dripBody->every, std::chrono::milliseconds(30));
    // The presence of the body parameter decides this, not its length; the second drip request has
    // none and leaves the flag unset.
    EXPECT_TRUE(dripBody->ownBody);  // even an empty one
    const std::optional<Fault> dripReply = faults.take();
    ASSERT_TRUE(dripReply.has_value());
    // The interval used when the request gives no ms.
    EXPECT_EQ(dripReply->every, std::chrono::milliseconds(100));
    EXPECT_FALSE(dripReply->ownBody);
    EXPECT_EQ(faults.take()->kind, FaultKind::Endless);
    // An empty queue yields no fault, which also proves that nothing extra was queued.
    EXPECT_FALSE(faults.take().has_value());
}

TEST(AdminPath, RequestsItCannotApplyChangeNothing) {
    const struct {
        std::string path;
        std::vector<std::pair<std::string, std::string>> query;
        std::string reason;
    } rows[] = {
        {"/__admin/fault", {{"kind", "stall"}, {"ms", "-1"}}, "ms must be a number"},
        {"/__admin/fault", {{"kind", "drip"}, {"ms", "x"}}, "ms must be a number"},
        {"/__admin/fault", {{"kind", "status"}, {"status", "x"}}, "status must be a number"},
        {"/__admin/fault", {{"kind", "none"}, {"count", "0"}}, "count must be a positive number"},
        {"/__admin/fault", {{"kind", ""}}, "unknown fault kind ''"},
        {"/__admin/account",
         {{"password", "p"}, {"balance", "1"}},
         "needs login, password and balance"},
        {"/__admin/account",
         {{"login", "x"}, {"balance", "-1"}},
         "needs login, password and balance"},
        {"/__admin/other", {}, "unknown admin path"},
    };
    for (const auto& row : rows) {
        // Several rows share a reason, so the path is added to the trace.
        SCOPED_TRACE(row.path + " " + row.reason);
        GatewayState state(fixtureConfig());
        FaultQueue faults;
        // One fault is queued beforehand, so a count of 1 afterwards shows that the request
        // neither added a fault nor cleared the queue.
        faults.push(1, Fault::drop());
        EXPECT_EQ(applyAdmin(row.path, params(row.query), state, faults), row.reason);
        EXPECT_EQ(faults.pending(), 1);
        // Still the fixture's two accounts, so the refused account requests added none.
        EXPECT_EQ(state.config.accounts.size(), 2u);
    }
}

TEST(GatewayRules, ATransferOfEighteenDigitsKeepsTheExactCommission) {
    // The largest amount a transfer takes, at the fixture's 10%: the product alone would be
    // beyond the range of the balances.
    const std::string amount = "999999999999999999";
    Config config = fixtureConfig();
    // Entry 0 is Anna and entry 1 is Boris. She gets exactly the amount to be moved, so her
    // balance must end at 0.
    config.accounts[0].balance = 999'999'999'999'999'999;
    GatewayState state(config);
    EXPECT_EQ(
        answerQuery(
            state,
            params({{"log1", kAnna}, {"pas1", kAnnaPassword}, {"log2", kBoris}, {"sumb", amount}})),
        "ok");
    EXPECT_EQ(state.findAccount(kAnna)->balance, 0);
    // Ten percent of the amount is 99,999,999,999,999,999.9, rounded down to
    // 99,999,999,999,999,999, which leaves exactly 900,000,000,000,000,000 for Boris. Multiplying
    // first would give nearly 10^19, while a long long ends near 9.22 * 10^18.
    EXPECT_EQ(state.findAccount(kBoris)->balance, kBorisBalance + 900'000'000'000'000'000);
}

TEST(GatewayRules, ACommissionBeyondAHundredPercentKeepsTheWholeAmountAndNoMore) {
    // One step past the limit, the largest value an int can hold, and a negative one. With the
    // 18-digit amount, an unlimited percentage would also overflow the arithmetic.
    for (const int percent : {101, std::numeric_limits<int>::max(), -5}) {
        SCOPED_TRACE(percent);
        Config config = fixtureConfig();
        config.commissionPercent = percent;
        config.accounts[0].balance = 999'999'999'999'999'999;
        GatewayState state(config);
        EXPECT_EQ(answerQuery(state, params({{"log1", kAnna},
                                             {"pas1", kAnnaPassword},
                                             {"log2", kBoris},
                                             {"sumb", "999999999999999999"}})),
                  "ok");
        // The payer is charged the full amount whatever the commission; only the recipient's share
        // depends on it.
        EXPECT_EQ(state.findAccount(kAnna)->balance, 0);
        // More than all of it is all of it; less than none is none.
        EXPECT_EQ(state.findAccount(kBoris)->balance,
                  kBorisBalance + (percent < 0 ? 999'999'999'999'999'999 : 0));
    }
}

TEST(GatewayRules, ATransferTheRecipientsBalanceCannotHoldMovesNothing) {
    Config config = fixtureConfig();
    // Leaves room for only 5 more, while a transfer of 100 less 10 percent would add 90.
    config.accounts[1].balance = std::numeric_limits<long long>::max() - 5;
    GatewayState state(config);
    EXPECT_EQ(
        answerQuery(
            state,
            params({{"log1", kAnna}, {"pas1", kAnnaPassword}, {"log2", kBoris}, {"sumb", "100"}})),
        "err");
    // Anna could afford the 100, so the refusal comes from the recipient's side alone. It has to
    // be decided before her balance is reduced, or the money would be lost.
    EXPECT_EQ(state.findAccount(kAnna)->balance, kAnnaBalance);
    EXPECT_EQ(state.findAccount(kBoris)->balance, std::numeric_limits<long long>::max() - 5);
}

TEST(FaultQueue, PendingFaultsBeyondTheIntRangeCountAsTheLargestInt) {
    constexpr int kMost = std::numeric_limits<int>::max();
    FaultQueue faults;
    faults.push(kMost, Fault::httpStatus(500));
    faults.push(kMost, Fault::drop());
    // The queue really holds 2 * 2147483647 = 4294967294 faults. An int sum would overflow, so the
    // reported count stops at the largest int.
    EXPECT_EQ(faults.pending(), kMost);
    ASSERT_TRUE(faults.take().has_value());
    // One fewer is still far above the int range, so the reported number does not move.
    EXPECT_EQ(faults.pending(), kMost);

    // The admin path's counts are read as wide numbers and held to the int range.
    GatewayState state(fixtureConfig());
    FaultQueue admin;
    // 4294967297 is 2^32 + 1, which would become a count of 1 if it were cut to 32 bits.
    ASSERT_EQ(applyAdmin("/__admin/fault", params({{"kind", "500"}, {"count", "4294967297"}}),
                         state, admin),
              "");
    EXPECT_EQ(admin.pending(), kMost);
    ASSERT_EQ(applyAdmin("/__admin/fault", params({{"kind", "drop"}, {"count", "2147483647"}}),
                         state, admin),
              "");
    // Adding to a queue that already reports the maximum must not wrap round to a negative count.
    EXPECT_EQ(admin.pending(), kMost);
}

}  // namespace
}  // namespace pelikon::emulator::testing
