/*
 * Builds Fault values through named factories and hands them out through FaultQueue, first in,
 * first out. A factory starts from a default Fault and sets the kind and the fields that kind
 * needs. The queue takes no lock of its own in these methods.
 */
#include "faults.h"

#include <algorithm>
#include <limits>

namespace pelikon::emulator {

Fault Fault::httpStatus(int code) {
    Fault f;
    f.kind = FaultKind::Status;
    f.status = code;
    return f;
}
Fault Fault::drop() {
    Fault f;
    f.kind = FaultKind::Drop;
    return f;
}
Fault Fault::acceptThenDrop() {
    Fault f;
    f.kind = FaultKind::AcceptDrop;
    return f;
}
Fault Fault::stallFor(std::chrono::milliseconds duration) {
    Fault f;
    f.kind = FaultKind::Stall;
    f.stall = duration;
    return f;
}
Fault Fault::stallUntilStop() {
    return stallFor(std::chrono::milliseconds(0));
}
Fault Fault::redirect(int hops, std::string cookie) {
    Fault f;
    f.kind = FaultKind::Redirect;
    // At least one hop, since playback puts hops - 1 in the first Location: 0 becomes 1 and leads
    // straight to the chain's end.
    f.hops = std::max(1, hops);
    f.cookie = std::move(cookie);
    return f;
}
Fault Fault::redirectTo(std::string location, std::string cookie) {
    Fault f = redirect(1, std::move(cookie));
    f.location = std::move(location);
    return f;
}
Fault Fault::fixedBody(std::string bytes) {
    Fault f;
    f.kind = FaultKind::Body;
    f.body = std::move(bytes);
    return f;
}
Fault Fault::truncated(std::string body, std::size_t sent) {
    Fault f;
    f.kind = FaultKind::Truncated;
    // Worked out before body is moved from. Asking for 10 bytes of a 4-byte body gives 4, so
    // playback stays within it.
    f.sent = std::min(sent, body.size());
    f.body = std::move(body);
    return f;
}

Fault Fault::drip(std::chrono::milliseconds every) {
    Fault f;
    f.kind = FaultKind::Drip;
    f.every = every;
    return f;
}
Fault Fault::drip(std::chrono::milliseconds every, std::string bytes) {
    Fault f = drip(every);
    f.body = std::move(bytes);
    // A separate flag, so that an empty body given on purpose still replaces the normal reply.
    f.ownBody = true;
    return f;
}
Fault Fault::endless() {
    Fault f;
    f.kind = FaultKind::Endless;
    return f;
}

void FaultQueue::push(int count, Fault fault) {
    // A count of zero or less adds nothing, so each queued entry has at least one use left.
    if (count > 0) faults_.emplace_back(count, std::move(fault));
}

Fault Fault::forQuery(std::string queryKey) const {
    Fault f = *this;
    f.onlyFor = std::move(queryKey);
    return f;
}

std::optional<Fault> FaultQueue::take(const std::string& queryKey) {
    if (faults_.empty()) return std::nullopt;
    const std::string& onlyFor = faults_.front().second.onlyFor;
    // Only the front entry is looked at: one meant for another query holds back those behind it.
    if (!onlyFor.empty() && onlyFor != queryKey) return std::nullopt;
    // Copied before pop_front destroys the entry. With a count of 2, the second take removes it.
    Fault fault = faults_.front().second;
    if (--faults_.front().first <= 0) faults_.pop_front();
    return fault;
}

int FaultQueue::pending() const {
    // Each count may be as large as an int, so the sum is taken wider and told as at most the
    // largest int.
    long long total = 0;
    for (const auto& [count, fault] : faults_) total += count;
    return int(std::min<long long>(total, std::numeric_limits<int>::max()));
}

}  // namespace pelikon::emulator
