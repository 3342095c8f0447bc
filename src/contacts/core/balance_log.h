#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace pelikon {

class BookFile;

// A balance a sign-in learned: when (UTC), for which account, how many SMS.
struct BalancePoint {
    QDateTime at;
    QString account;
    int balance = 0;
    bool operator==(const BalancePoint&) const = default;
};

// The balances the sign-ins learned (table `balance_log`): one row each time an account's
// balance was found changed, so the spend can show how it moved. Engine failures raise
// BookError.
class BalanceLog {
  public:
    explicit BalanceLog(BookFile& file) : file_(file) {}

    // Records `balance` of `account` learned at `at`, unless the last one recorded for that
    // account is the same (a refresh that found nothing new). True when a row was written.
    bool record(const QString& account, int balance, const QDateTime& at);
    // The balances of `account` from `from` to `until` (both UTC, inclusive), oldest first,
    // led by the last one before `from` when there is one: the balance in effect at the start.
    std::vector<BalancePoint> read(const QString& account, const QDateTime& from,
                                   const QDateTime& until) const;

  private:
    BookFile& file_;
};

}  // namespace pelikon
