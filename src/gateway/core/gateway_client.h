#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace pelikon {

// Every exchange with the gateway: an HTTP/1.0 GET whose reply body is a short Windows-1251
// text. One libcurl handle serves the whole run, so cookies the gateway sets and an open
// connection are kept between requests (cookies in memory only). A request makes at most five
// attempts, pausing after each failure and letting the interface process its pending events
// after every attempt; it returns an empty text when all of them failed and never throws.
class GatewayClient {
  public:
    struct Options {
        int attempts = 5;
        std::chrono::milliseconds pauseAfterFailure{500};
        // A silent server costs at most this per attempt, to connect and between data.
        std::chrono::seconds connectTimeout{30};
        std::chrono::seconds idleTimeout{30};
    };

    GatewayClient();
    explicit GatewayClient(Options options);
    ~GatewayClient();
    GatewayClient(const GatewayClient&) = delete;
    GatewayClient& operator=(const GatewayClient&) = delete;

    // The reply to a GET of `address` (already encoded, see gatewayAddress()), decoded from
    // Windows-1251 and never trimmed; empty after the last failed attempt.
    QString request(const QByteArray& address);

    // How many attempts the last request made.
    int lastAttemptCount() const { return lastAttempts_; }

  private:
    bool attempt(const QByteArray& address, QByteArray& body);

    struct Handle;
    Options options_;
    std::unique_ptr<Handle> handle_;
    bool freshConnection_ = false;
    int lastAttempts_ = 0;
};

}  // namespace pelikon
