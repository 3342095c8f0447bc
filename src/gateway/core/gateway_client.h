#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace pelikon {

class AttemptRunner;
class CurlSession;

// Every exchange with the gateway: an HTTP/1.0 GET whose reply body is a short Windows-1251
// text. One libcurl handle serves the whole run, so cookies the gateway sets and an open
// connection are kept between requests (cookies in memory only). A request makes at most five
// attempts, pausing after each failure and letting the interface process its pending events
// after every attempt; it returns an empty text when all of them failed and never throws.
//
// Only a query that reads is repeated whatever failed. A request that spends the user's money
// (a send, a transfer) is repeated only when nothing of it left; once it may have reached the
// gateway, a repeat could send a whole group's messages or move the balance twice, so the
// first such failure ends the request and the outcome is unknown.
//
// An attempt runs off the interface thread while the interface thread waits: windows repaint,
// the wait cursor shows, user input is held back until the attempt ends. Each attempt has
// bounds, so no server can hold the interface for ever: connecting, a silence, the whole
// attempt and the size of the reply.
class GatewayClient {
  public:
    struct Options {
        int attempts = 5;
        std::chrono::milliseconds pauseAfterFailure{500};
        std::chrono::milliseconds connectTimeout{30000};
        std::chrono::milliseconds idleTimeout{30000};   // nothing received for this long
        std::chrono::milliseconds totalTimeout{60000};  // one attempt in all, redirects included
        qsizetype maxReplyBytes = 1024 * 1024;  // every reply of the protocol is far shorter
    };

    enum class Delivery {
        Repeatable,  // a query that only reads: every failed attempt is repeated
        AtMostOnce,  // repeated only when an attempt failed before any of it left
    };

    GatewayClient();
    explicit GatewayClient(Options options);
    ~GatewayClient();
    GatewayClient(const GatewayClient&) = delete;
    GatewayClient& operator=(const GatewayClient&) = delete;

    // The reply to a GET of `address` (already encoded, see gatewayAddress()), decoded from
    // Windows-1251 and never trimmed; empty after the last failed attempt.
    QString request(const QByteArray& address, Delivery delivery = Delivery::Repeatable);

    // How many attempts the last request made.
    int lastAttemptCount() const { return lastAttempts_; }
    // Why the last request's last attempt failed ("HTTP 500", "Timeout was reached: ..."), or
    // empty when the request got its reply.
    QString lastFailure() const { return lastFailure_; }
    // Whether the last request, an AtMostOnce one, failed after it may have reached the
    // gateway: the gateway may have acted on it, and it was not repeated.
    bool lastOutcomeUnknown() const { return lastOutcomeUnknown_; }

    // Whether a request is waiting for its reply: timers run meanwhile, and whatever they would
    // send must wait, since the connection carries one request at a time.
    bool busy() const { return busy_; }

  private:
    Options options_;
    std::unique_ptr<CurlSession> session_;
    std::unique_ptr<AttemptRunner> runner_;  // after the session: stops using it first
    bool freshConnection_ = false;
    int lastAttempts_ = 0;
    QString lastFailure_;
    bool lastOutcomeUnknown_ = false;
    bool busy_ = false;
};

}  // namespace pelikon
