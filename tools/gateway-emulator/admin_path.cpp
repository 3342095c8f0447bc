/*
 * Turns the parameters of an admin request into a queued Fault or a change to the GatewayState.
 * applyAdmin picks the action by exact path; a fault request goes on to queueFault, which checks
 * the count, has faultOf build the Fault and pushes it on the queue. Trouble travels back as text
 * through the same calls, and whenever a text comes back nothing has been queued or changed.
 */
#include "admin_path.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <variant>

namespace pelikon::emulator {
namespace {

// A number parameter: `fallback` when absent, nothing when present but not a whole number.
std::optional<long long> number(const std::vector<Param>& params, std::string_view key,
                                long long fallback) {
    const Param* p = findParam(params, key);
    return p == nullptr ? std::optional(fallback) : wholeNumber(p->value);
}

// The fault that `/__admin/fault` describes, or why it describes none.
std::variant<Fault, std::string> faultOf(const std::vector<Param>& params) {
    const std::string kind = valueOf(params, "kind");
    // A kind that is itself a number is a shorthand: kind=503 builds the same Fault as kind=status
    // with status=503.
    if (const std::optional<long long> code = wholeNumber(kind))
        return Fault::httpStatus(int(*code));
    if (kind == "status") {
        const auto code = number(params, "status", 500);
        if (!code) return "status must be a number";
        return Fault::httpStatus(int(*code));
    }
    if (kind == "drop") return Fault::drop();
    if (kind == "accept-drop") return Fault::acceptThenDrop();
    if (kind == "stall") {
        // Without ms the stall is zero, which playFault takes as waiting until the emulator stops,
        // not as no wait.
        const auto ms = number(params, "ms", 0);
        if (!ms) return "ms must be a number";
        return Fault::stallFor(std::chrono::milliseconds(*ms));
    }
    if (kind == "redirect") {
        const auto hops = number(params, "hops", 1);
        if (!hops || *hops < 1) return "hops must be a positive number";
        // The test is for presence, so the default of a fresh Fault stands in only when the
        // parameter is absent.
        const std::string cookie =
            findParam(params, "cookie") ? valueOf(params, "cookie") : Fault().cookie;
        // A location wins over hops: redirectTo makes a single redirect, so hops is then checked
        // but has no effect.
        const std::string location = valueOf(params, "location");
        return location.empty() ? Fault::redirect(int(*hops), cookie)
                                : Fault::redirectTo(location, cookie);
    }
    if (kind == "body" || kind == "truncated") {
        const Param* body = findParam(params, "body");
        const std::string bytes = body != nullptr ? body->bytes : std::string();
        // Parsed for both kinds, so a malformed sent also refuses a body fault, which does not use
        // it.
        const auto sent = number(params, "sent", 0);
        if (!sent) return "sent must be a number";
        return kind == "body" ? Fault::fixedBody(bytes)
                              : Fault::truncated(bytes, std::size_t(*sent));
    }
    if (kind == "drip") {
        const auto ms = number(params, "ms", 100);
        if (!ms) return "ms must be a number";
        const std::chrono::milliseconds every(*ms);
        const Param* body = findParam(params, "body");
        // Without a body parameter the gateway's normal reply is dripped; with one, its bytes take
        // that reply's place.
        return body != nullptr ? Fault::drip(every, body->bytes) : Fault::drip(every);
    }
    if (kind == "endless") return Fault::endless();
    return "unknown fault kind '" + kind + "'";
}

std::string queueFault(const std::vector<Param>& params, FaultQueue& faults) {
    const std::optional<long long> count = number(params, "count", 1);
    if (!count || *count < 1) return "count must be a positive number";
    // Clears the whole queue; count has been checked by now but is not used.
    if (valueOf(params, "kind") == "none") {
        faults.clear();
        return {};
    }
    std::variant<Fault, std::string> fault = faultOf(params);
    if (auto* error = std::get_if<std::string>(&fault)) return *error;
    // A count beyond the int range is as good as endless: held to the largest int, not cut.
    faults.push(int(std::min<long long>(*count, std::numeric_limits<int>::max())),
                std::get<Fault>(std::move(fault)));
    return {};
}

}  // namespace

std::string applyAdmin(std::string_view path, const std::vector<Param>& params, GatewayState& state,
                       FaultQueue& faults) {
    if (path == "/__admin/fault") return queueFault(params, faults);
    if (path == "/__admin/overload") {
        // Only the exact text 1 turns overload on; any other, such as true, turns it off.
        state.config.overloaded = valueOf(params, "on") == "1";
        return {};
    }
    if (path == "/__admin/failing-numbers") {
        // Replaces the earlier list rather than adding to it.
        state.config.failingNumbers = splitList(valueOf(params, "numbers"), ',');
        return {};
    }
    if (path == "/__admin/account") {
        // A missing balance counts as 0; one that is present but not a whole number is refused.
        const auto balance = number(params, "balance", 0);
        if (valueOf(params, "login").empty() || !balance)
            return "needs login, password and balance";
        state.putAccount({valueOf(params, "login"), valueOf(params, "password"), *balance});
        return {};
    }
    return "unknown admin path";
}

}  // namespace pelikon::emulator
