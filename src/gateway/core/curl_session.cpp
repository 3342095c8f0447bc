#include "gateway/core/curl_session.h"

#include <curl/curl.h>

#include <QLibrary>
#include <type_traits>

namespace pelikon {
namespace {

using Clock = std::chrono::steady_clock;

// The libcurl functions a session calls. libcurl is opened by the first request, not with the
// program: it brings the TLS libraries and a score of others, and loading them made the start
// noticeably slower; a gateway that is never asked never needs them.
struct Curl {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

struct LoadedCurl {
    Curl api;
    QString failure;  // why libcurl cannot be used; empty when it can
};

LoadedCurl openCurl() {
    LoadedCurl loaded;
#ifdef Q_OS_WIN
    QLibrary library(QStringLiteral("libcurl"));
#else
    QLibrary library(QStringLiteral("curl"), 4);
#endif
    if (!library.load()) {
        loaded.failure = library.errorString();
        return loaded;
    }
    bool complete = true;
    const auto resolve = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        complete = complete && function != nullptr;
    };
    Curl& api = loaded.api;
    resolve(api.global_init, "curl_global_init");
    resolve(api.easy_init, "curl_easy_init");
    resolve(api.easy_cleanup, "curl_easy_cleanup");
    resolve(api.easy_setopt, "curl_easy_setopt");
    resolve(api.easy_perform, "curl_easy_perform");
    resolve(api.easy_getinfo, "curl_easy_getinfo");
    resolve(api.easy_strerror, "curl_easy_strerror");
    resolve(api.slist_append, "curl_slist_append");
    resolve(api.slist_free_all, "curl_slist_free_all");
    if (!complete) {
        loaded.failure = library.fileName() + QStringLiteral(" lacks a function Pelikon calls");
        return loaded;
    }
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        loaded.failure = QStringLiteral("curl_global_init failed");
    // The library stays loaded for the rest of the process: QLibrary unloads only on unload().
    return loaded;
}

// Opened once per process, by whichever session asks first, on whatever thread it runs.
const LoadedCurl& curl() {
    static const LoadedCurl loaded = openCurl();
    return loaded;
}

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

// Failures that libcurl reports only before a request is written: resolving, connecting and
// the connect time-out (which is also the code of the idle and total limits, hence the check
// that no request has started).
bool isConnectStage(CURLcode code) {
    switch (code) {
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
    const Curl* api = nullptr;
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Handle() {
        if (!api) return;
        if (curl) api->easy_cleanup(curl);
        api->slist_free_all(headers);
    }
};

CurlSession::CurlSession(Limits limits) : limits_(limits) {}

QString CurlSession::open() {
    const LoadedCurl& loaded = curl();
    if (!loaded.failure.isEmpty()) return loaded.failure;
    const Curl& api = loaded.api;
    auto handle = std::make_unique<Handle>();
    handle->api = &api;
    CURL* curl = handle->curl = api.easy_init();
    if (!curl) return QStringLiteral("curl_easy_init failed");
    // libcurl puts Host first; the rest go out in this order.
    for (const char* header :
         {"Connection: keep-alive", "Content-Type: text/html", "Accept: text/html, */*",
          "User-Agent: Mozilla/3.0 (compatible; Indy Library)"})
        handle->headers = api.slist_append(handle->headers, header);

    api.easy_setopt(curl, CURLOPT_HTTPHEADER, handle->headers);
    api.easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
    // An empty cookie file switches the cookie engine on without reading or writing a file.
    api.easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits_.connect.count()));
    api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits_.total.count()));
    // One connection at a time: opening a fresh one after a failure closes the old.
    api.easy_setopt(curl, CURLOPT_MAXCONNECTS, 1L);
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, handle->error);
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    api.easy_setopt(curl, CURLOPT_PREREQFUNCTION, onRequest);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    handle_ = std::move(handle);
    return {};
}

CurlSession::~CurlSession() = default;

CurlSession::Outcome CurlSession::perform(const QByteArray& address, bool freshConnection) {
    Outcome outcome;
    if (!handle_) {
        const QString failure = open();
        if (!failure.isEmpty()) {
            // Nothing can have left: the request is safe to make again, like a refused
            // connection.
            outcome.failure = QStringLiteral("libcurl could not start: ") + failure;
            outcome.failedBeforeSending = true;
            return outcome;
        }
    }
    const Curl& api = *handle_->api;
    CURL* curl = handle_->curl;
    Transfer transfer;
    transfer.limits = &limits_;
    handle_->error[0] = '\0';
    api.easy_setopt(curl, CURLOPT_URL, address.constData());
    api.easy_setopt(curl, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    for (const CURLoption option :
         {CURLOPT_WRITEDATA, CURLOPT_HEADERDATA, CURLOPT_PREREQDATA, CURLOPT_XFERINFODATA})
        api.easy_setopt(curl, option, &transfer);

    const CURLcode code = api.easy_perform(curl);
    if (code != CURLE_OK) {
        // Two signs that nothing went out: no request was started on a connection, and libcurl
        // counts no request bytes (over every hop of a redirect chain).
        long requestBytes = 0;
        api.easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
        outcome.failedBeforeSending =
            isConnectStage(code) && !transfer.requestSent && requestBytes == 0;
        outcome.failure = !transfer.abortReason.isEmpty()
                              ? transfer.abortReason
                              : QString::fromUtf8(api.easy_strerror(code));
        if (transfer.abortReason.isEmpty() && handle_->error[0] != '\0')
            outcome.failure += QStringLiteral(": ") + QString::fromUtf8(handle_->error).trimmed();
        return outcome;
    }
    long status = 0;
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        outcome.failure = QStringLiteral("HTTP %1").arg(status);
        return outcome;
    }
    outcome.ok = true;
    outcome.body = std::move(transfer.body);
    return outcome;
}

}  // namespace pelikon
