// A seed file for the emulator, then the requests it serves: the input up to a line "%%" is
// the seed (refused seeds end the run), each line after it a request target, the admin path's
// applied as the emulator applies them and the gateway page's answered by the rules. Every
// answer is text; faults pending are never fewer than none; only a transfer or a send moves
// balances, and only when it says "ok" (a send "err2" too): a transfer takes the amount from
// the payer and gives the recipient the amount less a commission between none and all of it;
// a send charges at most its count and never takes a balance below zero.
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "gateway-emulator/admin_path.h"
#include "gateway-emulator/faults.h"
#include "gateway-emulator/gateway_rules.h"
#include "gateway-emulator/wire_text.h"

namespace {

using namespace pelikon::emulator;

__int128 totalBalance(const GatewayState& state) {
    __int128 total = 0;
    for (const Account& account : state.config.accounts) total += account.balance;
    return total;
}

// The balance of the account the rules find by this login (the first of that name).
long long balanceOf(const GatewayState& state, const std::string& login) {
    for (const Account& account : state.config.accounts)
        if (account.login == login) return account.balance;
    FUZZ_CHECK(!"an account that answered a request is gone");
    return 0;
}

void checkTransfer(const GatewayState& before, const GatewayState& after,
                   const std::vector<Param>& params, const std::string& reply) {
    if (reply != "ok") {
        FUZZ_CHECK(totalBalance(after) == totalBalance(before));
        return;
    }
    const long long amount = *wholeNumber(valueOf(params, "sumb"));
    FUZZ_CHECK(amount > 0);
    const __int128 kept = totalBalance(before) - totalBalance(after);
    FUZZ_CHECK(kept >= 0 && kept <= amount);
    const std::string payer = valueOf(params, "log1");
    if (payer != valueOf(params, "log2"))
        FUZZ_CHECK(balanceOf(before, payer) - balanceOf(after, payer) == amount);
    FUZZ_CHECK(balanceOf(after, payer) >= 0);
}

void checkSend(const GatewayState& before, const GatewayState& after,
               const std::vector<Param>& params, const std::string& reply) {
    const __int128 charged = totalBalance(before) - totalBalance(after);
    if (reply != "ok" && !reply.starts_with("err2")) {
        FUZZ_CHECK(charged == 0);
        FUZZ_CHECK(after.messages.size() == before.messages.size());
        return;
    }
    FUZZ_CHECK(charged >= 0 && charged <= *wholeNumber(valueOf(params, "smsCount")));
    FUZZ_CHECK(after.messages.size() <= before.messages.size() + 1);
    FUZZ_CHECK(balanceOf(after, valueOf(params, "logn")) >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find("\n%%\n");
    const std::string_view seed = input.substr(0, mark);
    std::string_view requests =
        mark == std::string_view::npos ? std::string_view() : input.substr(mark + 4);

    Config config;
    try {
        config = parseSeed(seed, Config::demo());
    } catch (const std::invalid_argument&) {
        return 0;
    }
    config.printMail = false;
    GatewayState state(config);
    FaultQueue faults;

    while (!requests.empty()) {
        const std::size_t end = requests.find('\n');
        const std::string_view line = requests.substr(0, end);
        requests = end == std::string_view::npos ? std::string_view() : requests.substr(end + 1);
        const wire::RequestTarget target = wire::splitTarget(line);
        const std::vector<Param> params = wire::parseQuery(target.query);
        if (target.path.starts_with(kAdminPath)) {
            (void)applyAdmin(target.path, params, state, faults);
            FUZZ_CHECK(faults.pending() >= 0);
            continue;
        }
        const GatewayState before = state;
        const std::string reply = answerQuery(state, params);
        FUZZ_CHECK(!reply.empty());
        const std::string query = params.empty() ? std::string() : params.front().key;
        if (query == "log1") {
            checkTransfer(before, state, params, reply);
        } else if (query == "logn") {
            checkSend(before, state, params, reply);
        } else {
            FUZZ_CHECK(totalBalance(state) == totalBalance(before));
        }
        if (faults.take(query)) FUZZ_CHECK(faults.pending() >= 0);
    }
    return 0;
}
