/*
 * Registers a new account by e-mail address and turns the gateway's reply into what the user is
 * told. requestRegistration checks the address first and only then builds the query, sends it and
 * interprets the answer. Its texts end with sentences shared with password recovery.
 */
#include "gateway/core/registration.h"

#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/password_recovery.h"
#include "gateway/core/sign_in.h"

namespace pelikon {

bool plausibleEmail(const QString& email) {
    return email.contains(u'@') && email.contains(u'.') && !email.contains(QLatin1String("www."));
}

QByteArray registrationAddress(const QString& base, const RegistrationRequest& request) {
    return gatewayAddress(base, {{"reg", request.email}});
}

RegistrationOutcome interpretRegistrationReply(const QString& reply) {
    using K = RegistrationOutcome::Kind;
    if (reply == QLatin1String("ok"))
        return {K::Registered,
                QStringLiteral("Вы успешно зарегистрировались в системе\n") + passwordMailedText()};
    if (reply == QLatin1String("err1"))
        return {K::AddressTaken, QStringLiteral("Указанный e-mail зарегистрирован в системе!\n") +
                                     useRecoveryText()};
    if (reply.isEmpty()) return {K::NoReply, noConnectionText(), true};
    return {};
}

RegistrationOutcome requestRegistration(GatewayClient& client, const QString& base,
                                        const RegistrationRequest& request) {
    // Returning here also means that gatewayAddress is not reached, so an implausible address gets
    // this warning and not an encoding error.
    if (!plausibleEmail(request.email))
        return {RegistrationOutcome::NotAnAddress,
                QStringLiteral("Данный e-mail не существует или введён неверно!"), true};
    return interpretRegistrationReply(client.request(registrationAddress(base, request)));
}

}  // namespace pelikon
