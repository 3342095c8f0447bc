/*
 * Signs in at the gateway, reports the balance or the reason for failure, and then loads the
 * sender names. The overload taking an Account wraps the caller's view so that the account hears
 * of the balance first, and leaves the rest to the other one.
 */
#include "gateway/core/sign_in.h"

#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/number_text.h"
#include "gateway/core/sender_list.h"

namespace pelikon {

QString signInRefusedText() {
    return QStringLiteral("Указанные логин или пароль не верные");
}

QString noConnectionText() {
    return QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");
}

QString balanceText(int balance) {
    return QStringLiteral("баланс: %1 SMS").arg(balance);
}

int balanceFromReply(const QString& reply) {
    return wholeNumber(reply).value_or(0);
}

int SignIn(GatewayClient& client, const QString& base, const QString& login,
           const QString& password, int senderPosition, SenderList& senders,
           const SignInView& view) {
    const QString reply =
        client.request(gatewayAddress(base, {{"login", login}, {"pasw", password}}));

    int result = 0;
    // Only showAccount is tested before it is called. The warn and inform functions must be set,
    // since calling an empty std::function throws.
    if (reply.isEmpty()) {
        result = kSignInNoReply;
        view.warn(noConnectionText());
    } else if (reply == QLatin1String("err1")) {
        result = kSignInRefused;
        view.inform(signInRefusedText());
    } else {
        result = balanceFromReply(reply);
    }

    if (result >= 0 && view.showAccount) view.showAccount(login, result);

    const QString names = client.request(gatewayAddress(base, {{"ot", QStringLiteral("1")}}));
    // An empty reply keeps the names already listed. The position is selected after the rebuild
    // because rebuildFrom resets it to -1.
    if (!names.isEmpty()) senders.rebuildFrom(names);
    senders.select(senderPosition);
    return result;
}

int SignIn(GatewayClient& client, const QString& base, Account& account, int senderPosition,
           SenderList& senders, const SignInView& view) {
    SignInView told = view;
    // The references captured here stay valid because the sign-in below finishes before this
    // function returns.
    told.showAccount = [&account, &view](const QString& login, int balance) {
        account.signedIn(login, balance);
        if (view.showAccount) view.showAccount(login, balance);
    };
    return SignIn(client, base, account.login(), account.password(), senderPosition, senders, told);
}

}  // namespace pelikon
