// The one libcurl handle of the run and one attempt over it: an HTTP/1.0 GET with the gateway's
// fixed headers, redirects followed, cookies kept in memory and an open connection reused.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace pelikon {

class CurlSession {
  public:
    // What bounds one attempt, so that no server can hold it for ever.
    struct Limits {
        std::chrono::milliseconds connect{30000};
        std::chrono::milliseconds idle{30000};   // nothing received for this long
        std::chrono::milliseconds total{60000};  // the whole attempt, redirects included
        qsizetype maxBody = 1024 * 1024;
    };

    struct Outcome {
        bool ok = false;  // a final 2xx status arrived with its whole body
        QByteArray body;
        QString failure;  // why not, e.g. "HTTP 500" or libcurl's text and detail
        // A failure before any byte of the request left (the name did not resolve, the
        // connection was refused or not made in time): the server cannot have seen it.
        bool failedBeforeSending = false;
    };

    explicit CurlSession(Limits limits);
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // One GET of `address`. `freshConnection` closes the kept connection first, as after a
    // failure; it also keeps libcurl from quietly sending the request again when a reused
    // connection turns out to be closed, which a request that must go out once cannot allow.
    // Not for two threads at once.
    Outcome perform(const QByteArray& address, bool freshConnection);

  private:
    struct Handle;
    Limits limits_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace pelikon
