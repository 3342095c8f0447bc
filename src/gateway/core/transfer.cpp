#include "gateway/core/transfer.h"

#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"

namespace pelikon {

TransferResult requestTransfer(GatewayClient& client, const QString& base,
                               const TransferRequest& request) {
    const QString reply = client.request(gatewayAddress(base, {{"log1", request.payer},
                                                               {"pas1", request.password},
                                                               {"log2", request.recipient},
                                                               {"sumb", request.amount}}),
                                         GatewayClient::Delivery::AtMostOnce);
    if (reply == QLatin1String("ok")) return TransferResult::Done;
    if (reply == QLatin1String("err1")) return TransferResult::NoSuchRecipient;
    if (reply.isEmpty() && client.lastOutcomeUnknown()) return TransferResult::OutcomeUnknown;
    return TransferResult::Other;
}

QString transferOutcomeUnknownText() {
    return QStringLiteral(
        "Связь с SMS шлюзом прервалась после отправки запроса: перевод мог "
        "быть произведён.\nПроверьте баланс, прежде чем повторять перевод!");
}

}  // namespace pelikon
