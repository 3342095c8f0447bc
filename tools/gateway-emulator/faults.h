// Misbehaviour on demand: faults waiting, in order, for the next gateway requests.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::emulator {

// Faults in the order queued, each for a number of requests.
class FaultQueue {
  public:
    void push(int count, Fault fault);
    // The fault for the next gateway request, whose query starts with `queryKey`, if any.
    std::optional<Fault> take(const std::string& queryKey = {});
    void clear() { faults_.clear(); }
    int pending() const;

    // The cookie a redirect chain sets, for its later hops.
    std::string redirectCookie;

  private:
    std::deque<std::pair<int, Fault>> faults_;
};

}  // namespace pelikon::emulator
