/*
 * Turns a prepared send into a gateway address, makes the request and translates the reply into a
 * result with a text for the user. submitSend ties the steps together: it builds the address, asks
 * the client and hands the reply to interpretSendReply, except when an empty reply leaves the
 * outcome open. The message must already have been through EscapeMessage, because nothing on this
 * path escapes it.
 */
#include "messaging/core/send_request.h"

#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/sign_in.h"
#include "messaging/core/text_replace.h"

namespace pelikon {

QString EscapeMessage(const QString& text) {
    // No replacement contains a character that a later step looks for, so the steps do not disturb
    // each other: "a=1&b?" becomes "a*21b*1".
    QString escaped = ReplaceAll(text, QStringLiteral("?"), QStringLiteral("*1"));
    escaped = ReplaceAll(escaped, QStringLiteral("="), QStringLiteral("*2"));
    return ReplaceAll(escaped, QStringLiteral("&"), QString());
}

QByteArray sendRequestAddress(const QString& base, const SendRequest& request) {
    // The keys differ from the sign-in query's: "logn" and "pas" here.
    return gatewayAddress(base, {{"logn", request.login},
                                 {"pas", request.password},
                                 {"ot", request.sender},
                                 {"tel", request.numbers},
                                 {"msg", request.message},
                                 {"smsCount", request.smsCount}});
}

namespace {

// "err2" is followed by the number of messages sent, lines separated by "<br>", and a final
// character (the gateway ends the text with "."), which is left out.
QString partlySentDetail(const QString& reply) {
    // Five characters or fewer hold at most the code and the final character, so there is no
    // detail. "err212." has seven: two are taken from position 4, giving "12".
    if (reply.size() <= 5) return QString();
    return ReplaceAll(reply.mid(4, reply.size() - 5), QStringLiteral("<br>"), QStringLiteral("\n"));
}

}  // namespace

SendOutcome interpretSendReply(const QString& reply) {
    using K = SendOutcome::Kind;
    if (reply == QLatin1String("ok"))
        return {K::Queued,
                QStringLiteral("Сообщения успешно поставлены в очередь на отправку абонентам!")};
    if (reply == QLatin1String("err0"))
        return {K::NoFunds, QStringLiteral("Недостаточно средств для отправки сообщений!\n"
                                           "Вам необходимо пополнить баланс.")};
    if (reply == QLatin1String("err1"))
        return {K::NotSignedIn,
                QStringLiteral("Отсутсвует авторизация системы!\n"
                               "Перезапустите программу и введите верный логин и пароль!")};
    if (reply.contains(QLatin1String("err2")))
        return {K::PartlySent, QStringLiteral("Ошибка при отправки сообщений!\nОтправленно SMS: ") +
                                   partlySentDetail(reply)};
    if (reply == QLatin1String("err3"))
        return {K::Overloaded,
                QStringLiteral("SMS шлюз перегружен, отправка сообщений сейчас не возможна!\n"
                               "Попробуйте повторить операцию чуть позже.")};
    // submitSend has already dealt with an empty reply whose outcome is unknown, so from there
    // this case means that nothing reached the gateway.
    if (reply.isEmpty()) return {K::NoReply, noConnectionText(), true};
    return {};
}

}  // namespace pelikon

namespace pelikon {

QString sendOutcomeUnknownText() {
    return QStringLiteral(
        "Связь с SMS шлюзом прервалась после отправки запроса: шлюз мог принять "
        "сообщения.\nПроверьте баланс, прежде чем отправлять их снова!");
}

SendOutcome submitSend(GatewayClient& client, const QString& base, const SendRequest& request) {
    // The address is built before the client is called, so an Error over a character Windows-1251
    // cannot carry leaves this function with nothing sent.
    const QString reply =
        client.request(sendRequestAddress(base, request), GatewayClient::Delivery::AtMostOnce);
    // This must come before interpretSendReply, which sees only the empty text and would report
    // NoReply, inviting the user to send again.
    if (reply.isEmpty() && client.lastOutcomeUnknown())
        return {SendOutcome::MaybeQueued, sendOutcomeUnknownText(), true};
    return interpretSendReply(reply);
}

}  // namespace pelikon
