/*
 * Answers for the login, password and last reported balance, and signals when that balance falls
 * low. signedIn() stores its figures before emitting changed(), so LowBalanceWatch::observe()
 * reads the new ones.
 */
#include "gateway/core/account.h"

#include "base/values_in_effect.h"

namespace pelikon {

Account::Account(const ValuesInEffect& values, QObject* parent)
    : QObject(parent), values_(values) {}

QString Account::login() const {
    return values_.login();
}

QString Account::password() const {
    return passwordForRun_.value_or(values_.password());
}

void Account::usePasswordForRun(const QString& password) {
    passwordForRun_ = password;
}

std::optional<int> Account::balance() const {
    // With "a" in effect and "b" signed in last, the stored balance belongs to "b" and the result
    // is none.
    if (!signedInBalance_ || signedInLogin_ != login()) return std::nullopt;
    return signedInBalance_;
}

void Account::signedIn(const QString& login, int balance) {
    signedInLogin_ = login;
    signedInBalance_ = balance;
    Q_EMIT changed();
}

LowBalanceWatch::LowBalanceWatch(const Account& account, std::function<int()> threshold,
                                 QObject* parent)
    : QObject(parent), account_(account), threshold_(std::move(threshold)) {
    connect(&account_, &Account::changed, this, &LowBalanceWatch::observe);
}

void LowBalanceWatch::observe() {
    const std::optional<int> balance = account_.balance();
    if (!balance) return;
    // Another login gets a fresh alert, so the previous account's balances do not count towards
    // its fall.
    if (account_.login() != watched_) {
        alert_ = LowBalanceAlert();
        watched_ = account_.login();
    }
    if (alert_.observe(*balance, threshold_())) Q_EMIT fell(*balance);
}

}  // namespace pelikon
