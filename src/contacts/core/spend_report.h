#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "contacts/core/balance_log.h"

namespace pelikon {

class BookFile;

// How the spend is cut: by calendar day, ISO week (Monday to Sunday) or calendar month, all in
// local dates, so a day of 23 or 25 hours is one day like any other.
enum class SpendStep { Day, Week, Month };

// What spend to read: the days from `since` to `until` (local dates, inclusive), cut by
// `step`, with the balance line of `account` (none for an empty one).
struct SpendPeriod {
    QDate since;
    QDate until;
    SpendStep step = SpendStep::Day;
    QString account;
};

// The spend's default period: the last 30 days up to `today`, by day.
SpendPeriod defaultSpendPeriod(const QDate& today);

// How many groups the spend names: those that cost most.
inline constexpr int kSpendTopGroups = 5;

// Messages, SMS and recipients of a stretch of days. Only messages recorded with their cost
// have SMS and recipients; the others (sent before the book recorded costs) are counted as
// `unknown`, never guessed.
struct SpendFigures {
    qint64 messages = 0;
    qint64 sms = 0;
    qint64 recipients = 0;
    qint64 unknown = 0;
    bool operator==(const SpendFigures&) const = default;
};

// One day, week or month of the period: its first and last day within the period, its figures
// and the balance in effect at its end (none while nothing was recorded yet).
struct SpendBucket {
    QDate start;
    QDate end;
    SpendFigures figures;
    std::optional<int> balance;
    bool operator==(const SpendBucket&) const = default;
};

// A group and what the messages to it cost over the period.
struct GroupSpend {
    QString group;
    SpendFigures figures;
    bool operator==(const GroupSpend&) const = default;
};

// The spend of a period: every bucket of it (empty ones too, in order), the totals, the groups
// that cost most (at most kSpendTopGroups, most SMS first), and the balance line: what the
// account's balance was at the start and each change within.
struct SpendReport {
    std::vector<SpendBucket> buckets;
    SpendFigures totals;
    std::vector<GroupSpend> groups;
    std::vector<BalancePoint> balance;
};

// The history's figures of one day and one group (empty: no group; none: the cost unknown), as
// the book sums them.
struct SpendRow {
    QDate date;
    std::optional<QString> group;
    SpendFigures figures;
};

// The report of `period` from the book's daily sums and the account's balances: plain values,
// no book.
SpendReport foldSpend(const SpendPeriod& period, const std::vector<SpendRow>& rows,
                      const std::vector<BalancePoint>& balance);

// The report of `period` read from the book: the day sums it keeps beside its history, and the
// account's balances. Engine failures raise BookError.
SpendReport readSpend(BookFile& file, const SpendPeriod& period);
// The same through a connection of its own to the book at `path`, opened and closed here: for
// a thread other than the book's. Raises BookError.
SpendReport readSpendAt(const QString& path, const SpendPeriod& period);

// The first day of the day, week or month `date` falls in.
QDate spendStepStart(const QDate& date, SpendStep step);
// The bucket as people read it: "29.03.2026", "23.03–29.03.2026", "март 2026".
QString spendBucketLabel(const SpendBucket& bucket, SpendStep step);
// The buckets as a table, its first row the titles: "Период", "SMS", "Сообщений",
// "Получателей", "Без данных" (messages whose cost is unknown), "Баланс" (empty while none is
// known). What the spend window shows beside its chart, exports, and the command line prints.
std::vector<QStringList> spendTableRows(const SpendReport& report, SpendStep step);

// "day", "week", "month" as the command line writes them; none for another word.
QString spendStepName(SpendStep step);
std::optional<SpendStep> spendStepNamed(const QString& name);

}  // namespace pelikon
