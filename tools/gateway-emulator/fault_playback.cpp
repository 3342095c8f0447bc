#include "fault_playback.h"

#include <algorithm>
#include <memory>

#include "gateway_rules.h"

namespace pelikon::emulator {
namespace {

constexpr const char* kContentType = "text/html; charset=windows-1251";

void answer(FaultTarget& target, int status, const std::string& body) {
    setReply(target.response, status, body);
    target.record(status, body);
}

void drop(FaultTarget& target) {
    if (target.connection != nullptr) target.connection->dropResponse();
    target.record(0, {});
}

void redirect(FaultTarget& target, const std::string& location, const std::string& cookie) {
    target.response.set_header("Location", location);
    target.response.set_header("Set-Cookie", cookie + "; Path=/");
    answer(target, 302, {});
}

std::string hop(const FaultTarget& target, int remaining) {
    return target.baseUrl + std::string(kRedirectPath) + std::to_string(remaining) +
           (target.query.empty() ? "" : "?" + target.query);
}

// The length promises the whole body; after the first bytes the connection goes down.
void truncate(FaultTarget& target, const Fault& fault) {
    auto started = std::make_shared<bool>(false);
    target.response.status = 200;
    target.response.set_content_provider(
        fault.body.size(), kContentType,
        [body = fault.body, sent = fault.sent, started](std::size_t, std::size_t,
                                                        httplib::DataSink& sink) {
            if (*started) {
                if (ConnectionInfo* c = ConnectionServer::current()) c->dropResponse();
                return false;
            }
            *started = true;
            if (sent > 0) sink.write(body.data(), sent);
            return true;
        });
    target.record(200, fault.body.substr(0, fault.sent));
}

// A streamed reply cut short: only `sent` went out, and nothing more will.
bool dropped(const std::function<void(int, const std::string&)>& record, const std::string& sent) {
    record(200, sent);
    if (ConnectionInfo* c = ConnectionServer::current()) c->dropResponse();
    return false;
}

// One byte after each pause. A content provider runs after the handler has returned, so it
// keeps its own copies of what it needs.
void drip(FaultTarget& target, std::string body, std::chrono::milliseconds every) {
    if (body.empty()) return answer(target, 200, {});
    target.record(200, {});
    target.response.status = 200;
    target.response.set_content_provider(
        body.size(), kContentType,
        [body, every, stop = &target.stop, record = target.record](std::size_t offset, std::size_t,
                                                                   httplib::DataSink& sink) {
            if (!stop->pause(every)) return dropped(record, body.substr(0, offset));
            // Noted first, so that a client holding the whole reply finds it recorded.
            record(200, body.substr(0, offset + 1));
            if (!sink.write(body.data() + offset, 1))
                return dropped(record, body.substr(0, offset));
            return true;
        });
}

// Without a length the body ends only with the connection, so a keep-alive the dispatcher
// promised is taken back (httplib says "close" itself when the client did not ask for one).
void endless(FaultTarget& target) {
    static const std::string chunk(16 * 1024, 'x');
    if (target.response.headers.erase("Connection") > 0)
        target.response.set_header("Connection", "close");
    target.response.status = 200;
    target.response.set_content_provider(
        kContentType, [stop = &target.stop](std::size_t, httplib::DataSink& sink) {
            // Ends when a write fails: the client went away, or stop() woke the socket.
            if (stop->stopped() || !sink.write(chunk.data(), chunk.size())) {
                if (ConnectionInfo* c = ConnectionServer::current()) c->dropResponse();
                return false;
            }
            return true;
        });
    target.record(200, {});
}

}  // namespace

bool StopSignal::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    if (duration.count() > 0) wake_.wait_for(lock, duration, [this] { return stopped_; });
    return !stopped_;
}

void StopSignal::waitForStop() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopped_; });
}

void StopSignal::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void StopSignal::reset() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

bool StopSignal::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void setReply(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    response.set_content(body, kContentType);
}

bool playFault(const Fault& fault, FaultTarget& target) {
    switch (fault.kind) {
        case FaultKind::Status:
            answer(target, fault.status, "emulated failure");
            return true;
        case FaultKind::Drop:
            drop(target);
            return true;
        case FaultKind::AcceptDrop:
            target.normalReply();  // what the service does with the request; its answer is lost
            drop(target);
            return true;
        case FaultKind::Stall:
            if (fault.stall.count() == 0)
                target.stop.waitForStop();
            else if (target.stop.pause(fault.stall))
                return false;
            drop(target);
            return true;
        case FaultKind::Redirect:
            redirect(target, fault.location.empty() ? hop(target, fault.hops - 1) : fault.location,
                     fault.cookie);
            return true;
        case FaultKind::Body:
            answer(target, 200, fault.body);
            return true;
        case FaultKind::Truncated:
            truncate(target, fault);
            return true;
        case FaultKind::Drip:
            drip(target, fault.ownBody ? fault.body : target.normalReply(), fault.every);
            return true;
        case FaultKind::Endless:
            endless(target);
            return true;
    }
    return false;
}

bool playRedirectHop(std::string_view path, const std::string& cookie, FaultTarget& target) {
    const std::optional<long long> remaining = wholeNumber(path.substr(kRedirectPath.size()));
    if (!remaining) {
        answer(target, 404, {});
        return true;
    }
    if (*remaining == 0) return false;
    redirect(target, hop(target, int(*remaining) - 1), cookie);
    return true;
}

}  // namespace pelikon::emulator
