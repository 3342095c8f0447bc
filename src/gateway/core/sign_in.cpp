#include "gateway/core/sign_in.h"

#include <limits>

#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/sender_list.h"

namespace pelikon {

QString signInRefusedText() {
    return QStringLiteral("Указанные логин или пароль не верные");
}

QString noConnectionText() {
    return QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");
}

int balanceFromReply(const QString& reply) {
    qsizetype at = 0;
    while (at < reply.size() && reply[at] == QLatin1Char(' ')) ++at;
    bool negative = false;
    if (at < reply.size() && (reply[at] == QLatin1Char('+') || reply[at] == QLatin1Char('-'))) {
        negative = reply[at] == QLatin1Char('-');
        ++at;
    }
    if (at == reply.size()) return 0;
    qint64 value = 0;
    for (; at < reply.size(); ++at) {
        const QChar c = reply[at];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        value = value * 10 + (c.unicode() - '0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

int SignIn(GatewayClient& client, const QString& base, const QString& login,
           const QString& password, int senderPosition, SenderList& senders,
           const SignInView& view) {
    const QString reply =
        client.request(gatewayAddress(base, {{"login", login}, {"pasw", password}}));

    int result = 0;
    if (reply.isEmpty()) {
        result = kSignInNoReply;
        view.warn(noConnectionText());
    } else if (reply == QLatin1String("err1")) {
        result = kSignInRefused;
        view.inform(signInRefusedText());
    } else {
        result = balanceFromReply(reply);
    }

    if (result >= 0) view.showAccount(login, QStringLiteral("баланс: %1 SMS").arg(result));

    const QString names = client.request(gatewayAddress(base, {{"ot", QStringLiteral("1")}}));
    if (!names.isEmpty()) senders.rebuildFrom(names);
    senders.select(senderPosition);
    return result;
}

}  // namespace pelikon
