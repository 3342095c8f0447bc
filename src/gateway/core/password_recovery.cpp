/*
 * Sends the query that has a forgotten password mailed and turns the gateway's text reply into a
 * kind, a message and an icon choice. requestRecovery joins the two other steps, so building the
 * address and reading the reply both work without a client. The two texts at the end are shared
 * with registration.
 */
#include "gateway/core/password_recovery.h"

#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/sign_in.h"

namespace pelikon {

QByteArray recoveryAddress(const QString& base, const RecoveryRequest& request) {
    return gatewayAddress(base, {{"email", request.email}});
}

RecoveryOutcome interpretRecoveryReply(const QString& reply) {
    using K = RecoveryOutcome::Kind;
    if (reply == QLatin1String("ok")) return {K::Mailed, passwordMailedText()};
    // "за" for "не" is how the message has always read.
    if (reply == QLatin1String("err1"))
        return {
            K::UnknownAddress,
            QStringLiteral("Указанный e-mail за зарегистрирован в системе!\n") + useRecoveryText()};
    if (reply.isEmpty()) return {K::NoReply, noConnectionText(), true};
    // The default outcome is Unrecognised with an empty message, which the account dialog takes as
    // nothing to show.
    return {};
}

RecoveryOutcome requestRecovery(GatewayClient& client, const QString& base,
                                const RecoveryRequest& request) {
    return interpretRecoveryReply(client.request(recoveryAddress(base, request)));
}

QString passwordMailedText() {
    return QStringLiteral(
        "На указанный e-mail через несколько минут придёт пароль для доступа к системе.");
}

QString useRecoveryText() {
    return QStringLiteral(
        "Если Вы являетесь владельцем данного e-mail, воспользуйтесь востановлением пароля!");
}

}  // namespace pelikon
