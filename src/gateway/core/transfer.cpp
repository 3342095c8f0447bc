/*
 * Sends a transfer of messages between two accounts and supplies the texts shown around it.
 * Balance is at stake, so the request goes out under the AtMostOnce delivery rule, and a lost
 * reply is kept apart from a request that never left. requestTransfer applies no minimum itself;
 * transferAmountAllowed is a separate check for the caller to make beforehand.
 */
#include "gateway/core/transfer.h"

#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "pelikon/build_config.h"

namespace pelikon {

bool transferAmountAllowed(int amount, const QString& payer) {
    // With the minimum of 100, an amount of 99 passes only for the service account, while 100
    // passes for every payer.
    return amount >= kMinimumTransfer || payer == QString::fromUtf8(build::kServiceAccount);
}

QByteArray transferRequestAddress(const QString& base, const TransferRequest& request) {
    return gatewayAddress(base, {{"log1", request.payer},
                                 {"pas1", request.password},
                                 {"log2", request.recipient},
                                 {"sumb", request.amount}});
}

TransferResult interpretTransferReply(const QString& reply) {
    if (reply == QLatin1String("ok")) return TransferResult::Done;
    if (reply == QLatin1String("err1")) return TransferResult::NoSuchRecipient;
    // An empty reply also ends here, which is why requestTransfer has to rule out an unknown
    // outcome before it calls this function.
    return TransferResult::Other;
}

TransferResult requestTransfer(GatewayClient& client, const QString& base,
                               const TransferRequest& request) {
    const QString reply =
        client.request(transferRequestAddress(base, request), GatewayClient::Delivery::AtMostOnce);
    // Both conditions are needed: a reply that did arrive settles the matter, and an empty one
    // alone does not show whether the request left. The client is asked straight after its
    // request, before another one can replace that state.
    if (reply.isEmpty() && client.lastOutcomeUnknown()) return TransferResult::OutcomeUnknown;
    return interpretTransferReply(reply);
}

QString belowMinimumTransferText() {
    return QStringLiteral("Минимальная сумма переводимых SMS должна, быть не менее 100!");
}

QString transferQuestionText(const TransferRequest& request) {
    // The "c" of " SMS c счёта: " is a Latin letter, as the message has always been.
    return QStringLiteral("Произвести перевод ") + request.amount +
           QStringLiteral(" SMS c счёта: ") + request.payer + QStringLiteral(" на счёт: ") +
           request.recipient + QStringLiteral(" ?");
}

QString insufficientFundsText(const QString& payer) {
    return QStringLiteral("На счёту: ") + payer +
           QStringLiteral(" недостаточно средств для перевода SMS!");
}

QString noSuchRecipientText(const QString& recipient) {
    return QStringLiteral("Указанный логин получателя: ") + recipient +
           QStringLiteral(" не существует!\nПеревод средств не произведён!");
}

QString transferDoneText(const QString& commission) {
    return QStringLiteral("Перевод средств успешно произведён!\nКомиссия системы за перевод: ") +
           commission;
}

QString transferOutcomeUnknownText() {
    return QStringLiteral(
        "Связь с SMS шлюзом прервалась после отправки запроса: перевод мог "
        "быть произведён.\nПроверьте баланс, прежде чем повторять перевод!");
}

}  // namespace pelikon
