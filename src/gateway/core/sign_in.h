#pragma once

#include <QString>
#include <functional>

namespace pelikon {

class Account;
class GatewayClient;
class SenderList;

// What sign-in needs from the windows: where the signed-in login and balance are shown, and
// how its two messages reach the user.
struct SignInView {
    // A sign-in succeeded: show the login and the balance (balanceText()). May be empty.
    std::function<void(const QString& login, int balance)> showAccount;
    std::function<void(const QString& text)> inform;  // information icon
    std::function<void(const QString& text)> warn;    // warning icon
};

inline constexpr int kSignInRefused = -1;
inline constexpr int kSignInNoReply = -2;

// The balance line the account bar and the tray hint show: "баланс: N SMS".
QString balanceText(int balance);

// The messages sign-in shows.
QString signInRefusedText();
QString noConnectionText();

// The balance in a sign-in reply: a whole number in the int range (leading blanks and a sign
// allowed, nothing after the digits); anything else counts as 0.
int balanceFromReply(const QString& reply);

// Signs in with `login` and `password` at the gateway address `base`: returns the balance (0 or
// more), -1 when refused ("err1"), -2 without a reply, or the negative number the gateway sent.
// Only a result of 0 or more updates the view. Whatever the result, the sender names are asked
// for afterwards and `senderPosition` (the stored position, see SenderList::select) is
// selected in `senders`.
int SignIn(GatewayClient& client, const QString& base, const QString& login,
           const QString& password, int senderPosition, SenderList& senders,
           const SignInView& view);

// Signs in as the program's account, with its login and password, and tells `account` the
// balance learned (before `view` hears of it).
int SignIn(GatewayClient& client, const QString& base, Account& account, int senderPosition,
           SenderList& senders, const SignInView& view);

}  // namespace pelikon
