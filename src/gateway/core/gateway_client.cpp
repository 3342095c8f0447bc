#include "gateway/core/gateway_client.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QThread>
#include <mutex>

#include "gateway/core/windows1251.h"

namespace pelikon {
namespace {

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

void processPendingEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

struct GatewayClient::Handle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
};

GatewayClient::GatewayClient() : GatewayClient(Options{}) {}

GatewayClient::GatewayClient(Options options)
    : options_(options), handle_(std::make_unique<Handle>()) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* curl = handle_->curl = curl_easy_init();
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
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(options_.connectTimeout.count()));
    // Less than a byte a second for the whole idle time fails the attempt.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.idleTimeout.count()));
    // One connection at a time: opening a fresh one after a failure closes the old.
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
}

GatewayClient::~GatewayClient() = default;

bool GatewayClient::attempt(const QByteArray& address, QByteArray& body) {
    CURL* curl = handle_->curl;
    if (!curl) return false;
    body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, freshConnection_ ? 1L : 0L);
    if (curl_easy_perform(curl) != CURLE_OK) return false;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
}

QString GatewayClient::request(const QByteArray& address) {
    QByteArray body;
    int failures = 0;
    lastAttempts_ = 0;
    while (failures < options_.attempts) {
        ++lastAttempts_;
        const bool ok = attempt(address, body);
        freshConnection_ = !ok;
        if (ok) {
            processPendingEvents();
            return fromWindows1251(body);
        }
        ++failures;
        QThread::msleep(static_cast<unsigned long>(options_.pauseAfterFailure.count()));
        processPendingEvents();
    }
    return {};
}

}  // namespace pelikon
