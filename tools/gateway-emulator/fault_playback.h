// How each fault plays out on the wire.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "connection_server.h"
#include "faults.h"

namespace pelikon::emulator {

inline constexpr std::string_view kRedirectPath = "/__redirect/";

// Lets a fault wait for a while, or for good, yet end as soon as the emulator stops.
class StopSignal {
  public:
    // Waits out `duration` (not at all when zero); false when stop() came first.
    bool pause(std::chrono::milliseconds duration);
    void waitForStop();
    void stop();
    void reset();
    bool stopped() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
};

// The request a fault meets.
struct FaultTarget {
    httplib::Response& response;
    ConnectionInfo* connection;  // null only when httplib is driven by something else
    std::string baseUrl;         // where redirect hops point
    std::string query;           // travels along a redirect chain
    StopSignal& stop;
    // Notes the status and the body bytes that went out; status 0: no response at all. May be
    // called again as more goes out, also after the handler has returned.
    std::function<void(int status, const std::string& body)> record;
    // The gateway's normal reply to this request, as bytes on the wire; only while the fault
    // plays, not from a content provider.
    std::function<std::string()> normalReply;
};

// A whole reply in the gateway's content type.
void setReply(httplib::Response& response, int status, const std::string& body);

// Plays `fault` on `target`. True when that answered the request; false when the normal reply
// is to follow.
bool playFault(const Fault& fault, FaultTarget& target);

// A request for `path` under kRedirectPath: the next hop of a redirect chain. True when that
// answered the request; false at the end of the chain, where the normal reply follows.
bool playRedirectHop(std::string_view path, const std::string& cookie, FaultTarget& target);

}  // namespace pelikon::emulator
