#include "gateway/core/curl_session.h"

#include <curl/curl.h>

#include <mutex>

namespace pelikon {
namespace {

using Clock = std::chrono::steady_clock;

// What one attempt has received so far, shared with libcurl's callbacks.
struct Transfer {
    const CurlSession::Limits* limits = nullptr;
    QByteArray body;
    bool requestSent = false;  // from then on the idle clock runs
    Clock::time_point lastReceived;
    QString abortReason;  // set when a callback ended the attempt
};

size_t onBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    if (transfer->body.size() + qsizetype(bytes) > transfer->limits->maxBody) {
        transfer->abortReason =
            QStringLiteral("Reply larger than %1 bytes").arg(transfer->limits->maxBody);
        return 0;  // anything but `bytes` makes libcurl fail the transfer
    }
    transfer->body.append(data, qsizetype(bytes));
    transfer->lastReceived = Clock::now();
    return bytes;
}

size_t onHeader(char*, size_t size, size_t count, void* context) {
    static_cast<Transfer*>(context)->lastReceived = Clock::now();
    return size * count;
}

// Called once a connection is ready and before each request on it, redirects included: the
// connect time-out covers what comes before.
int onRequest(void* context, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(context);
    transfer->requestSent = true;
    transfer->lastReceived = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// libcurl calls this at least once a second while it waits, so a silence is noticed within a
// second of passing the limit.
int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(context);
    if (!transfer->requestSent || Clock::now() - transfer->lastReceived <= transfer->limits->idle)
        return 0;
    transfer->abortReason =
        QStringLiteral("Nothing received for %1 ms").arg(transfer->limits->idle.count());
    return 1;
}

// Failures that libcurl reports only before a request is written: an address it cannot use
// (a scheme it does not speak, a malformed one), resolving, connecting and the connect
// time-out (which is also the code of the idle and total limits, hence the check that no
// request has started).
bool isConnectStage(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

struct CurlSession::Handle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
};

CurlSession::CurlSession(Limits limits) : limits_(limits), handle_(std::make_unique<Handle>()) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* curl = handle_->curl = curl_easy_init();
    if (!curl) return;
    // libcurl puts Host first; the rest go out in this order.
    for (const char* header :
         {"Connection: keep-alive", "Content-Type: text/html", "Accept: text/html, */*",
          "User-Agent: Mozilla/3.0 (compatible; Indy Library)"})
        handle_->headers = curl_slist_append(handle_->headers, header);

    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->headers);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
    // An empty cookie file switches the cookie engine on without reading or writing a file.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits_.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits_.total.count()));
    // One connection at a time: opening a fresh one after a failure closes the old.
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle_->error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onRequest);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

CurlSession::~CurlSession() = default;

CurlSession::Outcome CurlSession::perform(const QByteArray& address, bool freshConnection) {
    Outcome outcome;
    CURL* curl = handle_->curl;
    if (!curl) {
        outcome.failure = QStringLiteral("libcurl could not start");
        return outcome;
    }
    Transfer transfer;
    transfer.limits = &limits_;
    handle_->error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    for (const CURLoption option :
         {CURLOPT_WRITEDATA, CURLOPT_HEADERDATA, CURLOPT_PREREQDATA, CURLOPT_XFERINFODATA})
        curl_easy_setopt(curl, option, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // Two signs that nothing went out: no request was started on a connection, and libcurl
        // counts no request bytes (over every hop of a redirect chain).
        long requestBytes = 0;
        curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
        outcome.failedBeforeSending =
            isConnectStage(code) && !transfer.requestSent && requestBytes == 0;
        outcome.failure = !transfer.abortReason.isEmpty()
                              ? transfer.abortReason
                              : QString::fromUtf8(curl_easy_strerror(code));
        if (transfer.abortReason.isEmpty() && handle_->error[0] != '\0')
            outcome.failure += QStringLiteral(": ") + QString::fromUtf8(handle_->error).trimmed();
        return outcome;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        outcome.failure = QStringLiteral("HTTP %1").arg(status);
        return outcome;
    }
    outcome.ok = true;
    outcome.body = std::move(transfer.body);
    return outcome;
}

}  // namespace pelikon
