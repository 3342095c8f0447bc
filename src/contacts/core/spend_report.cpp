/*
 * Builds the spending report of a book: figures per day, week or month, the leading groups and the
 * balance over time. readSpendAt opens a book and hands it to readSpend, which fetches the balance
 * points and the daily sums and passes both to foldSpend. That one touches no database: it cuts
 * the period into buckets, adds each row to its bucket and carries the balance forward. The
 * remaining functions turn buckets and steps into text, and step names back into steps.
 */
#include "contacts/core/spend_report.h"

#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"

namespace pelikon {
namespace {

// Expects the first day of a step, as spendStepStart gives it: a month counted from the 31st would
// land on the last day of a shorter month.
QDate nextStepStart(const QDate& start, SpendStep step) {
    switch (step) {
        case SpendStep::Day:
            return start.addDays(1);
        case SpendStep::Week:
            return start.addDays(7);
        case SpendStep::Month:
            return start.addMonths(1);
    }
    // Still moves forward, so that foldSpend's loop ends whatever the step holds.
    return start.addDays(1);
}

void add(SpendFigures& to, const SpendFigures& figures) {
    to.messages += figures.messages;
    to.sms += figures.sms;
    to.recipients += figures.recipients;
    to.unknown += figures.unknown;
}

// The history's sums per day and group over the period, as the book keeps them beside the
// history (`report_day`): what the report needs of the book beside the balances.
std::vector<SpendRow> readRows(BookFile& file, const SpendPeriod& period) {
    QSqlQuery query(file.connection());
    query.setForwardOnly(true);
    // Dates are stored as local ISO dates, so they compare as text.
    if (!query.prepare(
            QStringLiteral("SELECT dates, known, grp, messages, sms, recipients FROM report_day"
                           " WHERE dates BETWEEN ? AND ? AND messages > 0")))
        throw BookError(engineText(query.lastError()));
    query.addBindValue(period.since.toString(Qt::ISODate));
    query.addBindValue(period.until.toString(Qt::ISODate));
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    std::vector<SpendRow> rows;
    while (query.next()) {
        SpendRow row;
        row.date = QDate::fromString(query.value(0).toString(), Qt::ISODate);
        const qint64 messages = query.value(3).toLongLong();
        // Rows without their cost have no group and no figures but their number.
        if (query.value(1).toInt() != 0) {
            row.group = query.value(2).toString();
            row.figures = {messages, query.value(4).toLongLong(), query.value(5).toLongLong(), 0};
        } else {
            // Counts the messages twice on purpose, as messages and as unknown, so that the report
            // can tell how many of them lack figures.
            row.figures = {messages, 0, 0, messages};
        }
        rows.push_back(std::move(row));
    }
    // next() gives false at the end and on a failure alike; without this check a broken read would
    // pass for a shorter history.
    if (query.lastError().isValid()) throw BookError(engineText(query.lastError()));
    return rows;
}

}  // namespace

SpendPeriod defaultSpendPeriod(const QDate& today) {
    // Both ends count, so 29 days back makes 30 days: 1 to 30 June when today is 30 June.
    return {today.addDays(-29), today, SpendStep::Day, {}};
}

QDate spendStepStart(const QDate& date, SpendStep step) {
    switch (step) {
        case SpendStep::Day:
            return date;
        case SpendStep::Week:
            // A Thursday is day 4 and goes back 3 days; a Sunday is day 7 and goes back 6.
            return date.addDays(1 - date.dayOfWeek());  // Monday is 1
        case SpendStep::Month:
            return QDate(date.year(), date.month(), 1);
    }
    return date;
}

SpendReport foldSpend(const SpendPeriod& period, const std::vector<SpendRow>& rows,
                      const std::vector<BalancePoint>& balance) {
    SpendReport report;
    std::map<QDate, std::size_t> bucketOf;  // a step's first day: its bucket
    // The first and last buckets are clipped to the period, while the map keeps the step's natural
    // first day. By weeks, Wednesday 5 to Tuesday 18 June 2024 gives 5-9, 10-16 and 17-18 June
    // under the keys 3, 10 and 17 June. An invalid or late `since` gives no buckets.
    for (QDate start = period.since; start.isValid() && start <= period.until;) {
        const QDate natural = spendStepStart(start, period.step);
        const QDate next = nextStepStart(natural, period.step);
        bucketOf[natural] = report.buckets.size();
        report.buckets.push_back({start, std::min(next.addDays(-1), period.until), {}, {}});
        start = next;
    }

    QMap<QString, SpendFigures> groups;
    for (const SpendRow& row : rows) {
        const auto found = bucketOf.find(spendStepStart(row.date, period.step));
        // Finding a bucket is not enough: 4 June would also find the key 3 June, though the period
        // starts on the 5th.
        if (row.date < period.since || row.date > period.until || found == bucketOf.end()) continue;
        add(report.buckets[found->second].figures, row.figures);
        add(report.totals, row.figures);
        // Rows without a group still count in the buckets and totals, so the groups' sums may be
        // less than the totals.
        if (row.group && !row.group->isEmpty()) add(groups[*row.group], row.figures);
    }
    // QMap yields its keys in order, and the stable sort below keeps that order for ties; this is
    // what sorts equal groups by name.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        report.groups.push_back({it.key(), it.value()});
    // Most SMS first; equal ones by messages, then by name, so the list never shuffles.
    std::stable_sort(report.groups.begin(), report.groups.end(),
                     [](const GroupSpend& a, const GroupSpend& b) {
                         if (a.figures.sms != b.figures.sms) return a.figures.sms > b.figures.sms;
                         return a.figures.messages > b.figures.messages;
                     });
    if (report.groups.size() > std::size_t(kSpendTopGroups))
        report.groups.resize(std::size_t(kSpendTopGroups));

    // Each bucket ends with the last balance learned by the end of its last local day: the
    // day a moment falls on is the one the zone's rules give it then, summer time or not.
    report.balance = balance;
    // The walk below passes over the points once, so they must be in time order, as the buckets
    // already are.
    std::sort(report.balance.begin(), report.balance.end(),
              [](const BalancePoint& a, const BalancePoint& b) { return a.at < b.at; });
    std::size_t next = 0;
    std::optional<int> last;
    for (SpendBucket& bucket : report.buckets) {
        // There is no lower bound: a point from before the first bucket serves as its opening
        // balance. A bucket without points repeats the previous balance, and stays unset until a
        // first one is known. Points of 100 on 5 June and 80 on 12 June give the three weeks above
        // 100, 80 and 80.
        while (next < report.balance.size() &&
               report.balance[next].at.toLocalTime().date() <= bucket.end)
            last = report.balance[next++].balance;
        bucket.balance = last;
    }
    return report;
}

SpendReport readSpend(BookFile& file, const SpendPeriod& period) {
    std::vector<BalancePoint> balance;
    // Balances belong to an account; with none chosen, every bucket's balance stays unset. The
    // bounds are whole local days, turned to UTC for the log.
    if (!period.account.isEmpty())
        balance = BalanceLog(file).read(period.account, period.since.startOfDay().toUTC(),
                                        period.until.endOfDay().toUTC());
    return foldSpend(period, readRows(file, period), balance);
}

SpendReport readSpendAt(const QString& path, const SpendPeriod& period) {
    BookFile file;
    file.open(path);
    return readSpend(file, period);
}

QString spendBucketLabel(const SpendBucket& bucket, SpendStep step) {
    switch (step) {
        case SpendStep::Day:
            return bucket.start.toString(QStringLiteral("dd.MM.yyyy"));
        case SpendStep::Week:
            // Shows the clipped days, with the year only at the end: a week over New Year reads
            // 30.12–05.01.2025.
            return bucket.start.toString(QStringLiteral("dd.MM")) + u'\u2013' +
                   bucket.end.toString(QStringLiteral("dd.MM.yyyy"));
        case SpendStep::Month:
            // The standalone form is the nominative that Russian needs beside a bare year, "июнь"
            // and not "июня". A clipped month is labelled like a whole one.
            return QLocale(QLocale::Russian).standaloneMonthName(bucket.start.month()) + u' ' +
                   QString::number(bucket.start.year());
    }
    return {};
}

// `step` must be the one the report was folded with, since the buckets do not hold it. An unknown
// balance gives an empty cell, to differ from a balance of 0.
std::vector<QStringList> spendTableRows(const SpendReport& report, SpendStep step) {
    std::vector<QStringList> rows{{QStringLiteral("Период"), QStringLiteral("SMS"),
                                   QStringLiteral("Сообщений"), QStringLiteral("Получателей"),
                                   QStringLiteral("Без данных"), QStringLiteral("Баланс")}};
    for (const SpendBucket& bucket : report.buckets) {
        const SpendFigures& f = bucket.figures;
        rows.push_back({spendBucketLabel(bucket, step), QString::number(f.sms),
                        QString::number(f.messages), QString::number(f.recipients),
                        QString::number(f.unknown),
                        bucket.balance ? QString::number(*bucket.balance) : QString()});
    }
    return rows;
}

QString spendStepName(SpendStep step) {
    switch (step) {
        case SpendStep::Day:
            return QStringLiteral("day");
        case SpendStep::Week:
            return QStringLiteral("week");
        case SpendStep::Month:
            return QStringLiteral("month");
    }
    return {};
}

// Compares with spendStepName's own results, so the two cannot drift apart; the match is exact,
// and "Day" gives nothing.
std::optional<SpendStep> spendStepNamed(const QString& name) {
    for (const SpendStep step : {SpendStep::Day, SpendStep::Week, SpendStep::Month})
        if (name == spendStepName(step)) return step;
    return std::nullopt;
}

}  // namespace pelikon
