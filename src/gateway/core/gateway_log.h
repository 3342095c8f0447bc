// The gateway subsystem's logging category, "pelikon.gateway": warnings only unless switched on
// (QT_LOGGING_RULES="pelikon.gateway.debug=true"). Addresses go into it without their query,
// which holds logins, passwords and message texts.
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

namespace pelikon {

Q_DECLARE_LOGGING_CATEGORY(lcGateway)

// Scheme, host, port and path of a request address: no user information, query or fragment.
QString loggableAddress(const QByteArray& address);

}  // namespace pelikon
