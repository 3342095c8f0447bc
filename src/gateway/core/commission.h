#pragma once

#include <QByteArray>
#include <QString>

namespace pelikon {

class GatewayClient;

// The commission query: what the gateway keeps back of a transfer, in percent. It carries no
// values of its own.
QByteArray commissionAddress(const QString& base);

struct CommissionOutcome {
    enum Kind {
        Known,    // any reply that is not empty
        NoReply,  // empty: no attempt succeeded
    };
    Kind kind = NoReply;
    // The reply as it came, never trimmed nor read as a number: the program only shows it.
    QString percent;
    QString message;  // the warning to show for NoReply; empty for Known
};

CommissionOutcome interpretCommissionReply(const QString& reply);

// Asks the gateway at `base` for the commission; repeated as any reading query.
CommissionOutcome requestCommission(GatewayClient& client, const QString& base);

// The commission as the transfer dialog shows it and its report names it: "5%".
QString commissionText(const QString& percent);

}  // namespace pelikon
