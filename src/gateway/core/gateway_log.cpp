#include "gateway/core/gateway_log.h"

#include <QUrl>

namespace pelikon {

Q_LOGGING_CATEGORY(lcGateway, "pelikon.gateway", QtWarningMsg)

QString loggableAddress(const QByteArray& address) {
    // Cut before parsing, so nothing of the query can survive a lenient reading.
    qsizetype end = address.indexOf('?');
    const qsizetype fragment = address.indexOf('#');
    if (end < 0 || (fragment >= 0 && fragment < end)) end = fragment;
    const QUrl url = QUrl::fromEncoded(end < 0 ? address : address.left(end));
    if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("(unreadable address)");
    return url.adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
}

}  // namespace pelikon
