/*
 * Runs a request as a loop of attempts: the runner performs one through the session, the outcome
 * comes back here, and the loop returns the decoded body, stops, or pauses and tries again. The
 * last* members are reset at the start and describe the latest request. The need for a fresh
 * connection outlives a request, so a failure at the end of one also shapes the first attempt of
 * the next.
 */
#include "gateway/core/gateway_client.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

#include "base/windows1251.h"
#include "gateway/core/attempt_runner.h"
#include "gateway/core/curl_session.h"
#include "gateway/core/gateway_log.h"

namespace pelikon {
namespace {

void processPendingEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

CurlSession::Limits limitsOf(const GatewayClient::Options& options) {
    CurlSession::Limits limits;
    limits.connect = options.connectTimeout;
    limits.idle = options.idleTimeout;
    limits.total = options.totalTimeout;
    limits.maxBody = options.maxReplyBytes;
    return limits;
}

// libcurl's texts name hosts and ports, never the query; this keeps it that way whatever
// a future version writes.
QString withoutQuery(QString reason, const QByteArray& address) {
    const qsizetype mark = address.indexOf('?');
    // An address ending in "?" is left out, since replacing an empty text would put the dots
    // between all the characters.
    if (mark >= 0 && mark + 1 < address.size())
        reason.replace(QString::fromLatin1(address.mid(mark + 1)), QStringLiteral("..."));
    return reason;
}

}  // namespace

GatewayClient::GatewayClient() : GatewayClient(Options{}) {}

GatewayClient::GatewayClient(Options options)
    : options_(options),
      session_(std::make_unique<CurlSession>(limitsOf(options))),
      runner_(std::make_unique<AttemptRunner>()) {}

GatewayClient::~GatewayClient() = default;

QString GatewayClient::request(const QByteArray& address, Delivery delivery) {
    busy_ = true;
    // Clears the flag on every way out, exceptions included; until then, handlers run by
    // processPendingEvents() see busy() as true.
    const auto idle = qScopeGuard([this] { busy_ = false; });
    const QString where = loggableAddress(address);
    const bool once = delivery == Delivery::AtMostOnce;
    int failures = 0;
    lastAttempts_ = 0;
    lastFailure_.clear();
    lastOutcomeUnknown_ = false;
    while (failures < options_.attempts) {
        const int attempt = ++lastAttempts_;
        qCDebug(lcGateway).noquote()
            << "attempt" << attempt << "of" << options_.attempts << "GET" << where;
        CurlSession::Outcome outcome;
        const bool fresh = freshConnection_ || once;
        // Capturing locals by reference works because run() returns only after the job has
        // finished.
        runner_->run([&] { outcome = session_->perform(address, fresh); });
        freshConnection_ = !outcome.ok;
        if (outcome.ok) {
            lastFailure_.clear();
            qCDebug(lcGateway) << "attempt" << attempt << "got" << outcome.body.size() << "bytes";
            processPendingEvents();
            return fromWindows1251(outcome.body);
        }
        lastFailure_ = withoutQuery(outcome.failure, address);
        qCInfo(lcGateway).noquote()
            << "attempt" << attempt << "to" << where << "failed:" << lastFailure_;
        // A refused connection passes this check and is tried again; an "HTTP 500" ends an
        // AtMostOnce request, because the server has answered it.
        if (once && !outcome.failedBeforeSending) {
            lastOutcomeUnknown_ = true;
            qCInfo(lcGateway).noquote() << "not repeated: the request may have reached" << where;
            processPendingEvents();
            return {};
        }
        ++failures;
        // This sleep blocks the calling thread and follows the last failure too: five failures at
        // the default 500 ms add 2.5 seconds.
        QThread::msleep(static_cast<unsigned long>(options_.pauseAfterFailure.count()));
        processPendingEvents();
    }
    qCInfo(lcGateway).noquote() << "no reply from" << where << "after" << lastAttempts_
                                << "attempts";
    return {};
}

}  // namespace pelikon
