/*
 * Builds a query with one parameter, sends it as a repeatable request and wraps the reply. The
 * client returns an empty text when its attempts fail, and an empty body reads the same, so both
 * become NoReply.
 */
#include "gateway/core/commission.h"

#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/sign_in.h"

namespace pelikon {

QByteArray commissionAddress(const QString& base) {
    return gatewayAddress(base, {{"perev", QStringLiteral("1")}});
}

CommissionOutcome interpretCommissionReply(const QString& reply) {
    if (reply.isEmpty()) return {CommissionOutcome::NoReply, QString(), noConnectionText()};
    return {CommissionOutcome::Known, reply, QString()};
}

CommissionOutcome requestCommission(GatewayClient& client, const QString& base) {
    return interpretCommissionReply(client.request(commissionAddress(base)));
}

QString commissionText(const QString& percent) {
    return percent + u'%';
}

}  // namespace pelikon
