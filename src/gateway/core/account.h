#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "gateway/core/low_balance_alert.h"

namespace pelikon {

class ValuesInEffect;

// The program's account at the gateway and what the sign-ins have learned of it: the one place
// the windows, the outbox's sender and the command line ask for the login, the password and the
// balance. Nothing here is read back from a window.
class Account : public QObject {
    Q_OBJECT
  public:
    explicit Account(const ValuesInEffect& values, QObject* parent = nullptr);

    // The account the program sends from: the login and password in effect. A password given
    // for this run only (the command line's standard input) stands in for the stored one.
    QString login() const;
    QString password() const;
    void usePasswordForRun(const QString& password);

    // Who the last successful sign-in answered for (the program's account, or for a moment a
    // transfer's payer) and the balance it told; empty and none before the first.
    const QString& signedInLogin() const { return signedInLogin_; }
    std::optional<int> signedInBalance() const { return signedInBalance_; }
    // The balance of the program's own account, known once a sign-in of that account answered
    // and as long as no other account has signed in since.
    std::optional<int> balance() const;

    // A sign-in (or a refresh) answered `balance` for `login`.
    void signedIn(const QString& login, int balance);

  Q_SIGNALS:
    // After every answered sign-in, whether or not the figures moved: a refresh is news too.
    void changed();

  private:
    const ValuesInEffect& values_;
    std::optional<QString> passwordForRun_;
    QString signedInLogin_;
    std::optional<int> signedInBalance_;
};

// Watches the program's own account for a balance that has just fallen below the user's
// threshold (read at each answer), once per fall. A transfer signs in as the paying account for
// a moment: only the program's own account is watched, and another account of the user's own
// starts afresh.
class LowBalanceWatch : public QObject {
    Q_OBJECT
  public:
    LowBalanceWatch(const Account& account, std::function<int()> threshold, QObject* parent);

  Q_SIGNALS:
    void fell(int balance);

  private:
    void observe();

    const Account& account_;
    std::function<int()> threshold_;
    LowBalanceAlert alert_;
    QString watched_;  // the login alert_ has seen
};

}  // namespace pelikon
