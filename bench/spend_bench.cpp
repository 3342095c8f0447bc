// "Расходы SMS" over a history of 1,000,000 messages (a year of them, one in twenty from before
// costs were recorded) and 1,000 balance changes: what the window's thread does to show a year
// by week (its own connection to the book, the day sums the book keeps beside its history, the
// balance line, the folding into weeks) beside a plain GROUP BY of the SMS per day over the
// same year's rows on an open connection. The two take turns round by round, so both meet the
// same machine.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contacts/core/balance_log.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/spend_report.h"
#include "summary_reporter.h"

namespace {

using namespace pelikon;
using Clock = std::chrono::steady_clock;

constexpr int kMessages = 1000000;
constexpr int kBalanceChanges = 1000;
const SpendPeriod kYear{QDate(2026, 1, 1), QDate(2026, 12, 31), SpendStep::Week,
                        QStringLiteral("shop@pelikon.example")};

QString bookPath;
std::vector<double> windowRounds;
std::vector<double> plainRounds;

void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", what.toUtf8().constData());
    std::exit(1);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double best(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A year of history written in two statements, as fast as the engine goes: day after day, as a
// history grows.
void fill(ContactBook& book) {
    book.execute(QStringLiteral("BEGIN"), {});
    book.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                       " WHERE i + 1 < ?) INSERT INTO report (dates, times, komu, txt)"
                       " SELECT date('2026-01-01', '+' || (i * 365 / ?) || ' days'), '12:00:00',"
                       " 'Группа : Клиенты ' || (i % 40), 'Скидка для постоянных клиентов'"
                       " FROM n"),
        {kMessages, kMessages});
    book.execute(QStringLiteral("INSERT INTO report_cost (report, sms, recipients, sender,"
                                " account, grp) SELECT id, 1 + id % 7, 1 + id % 4, 'Pelikon',"
                                " 'shop@pelikon.example', 'Клиенты ' || (id % 40) FROM report"
                                " WHERE id % 20 <> 0"),
                 {});
    book.execute(QStringLiteral("COMMIT"), {});
    BalanceLog log(book.file());
    const QDateTime start(QDate(2025, 12, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < kBalanceChanges; ++i)
        log.record(kYear.account, 100000 - i * 7, start.addSecs(qint64(i) * 9 * 3600));
}

// What the window's thread does for one showing.
double windowRound() {
    const auto start = Clock::now();
    const SpendReport report = readSpendAt(bookPath, kYear);
    const double seconds = secondsSince(start);
    if (report.buckets.size() != 53 || report.totals.messages != kMessages)
        fail(QStringLiteral("the spend read %1 messages").arg(report.totals.messages));
    return seconds;
}

// The floor: the SMS per day of the same year, one GROUP BY on an open connection.
double plainRound(QSqlDatabase& db) {
    const auto start = Clock::now();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT report.dates, sum(c.sms) FROM report LEFT JOIN report_cost c"
        " ON c.report = report.id WHERE report.dates BETWEEN ? AND ? GROUP BY report.dates"));
    query.addBindValue(kYear.since.toString(Qt::ISODate));
    query.addBindValue(kYear.until.toString(Qt::ISODate));
    if (!query.exec()) fail(query.lastError().text());
    qint64 sms = 0;
    int days = 0;
    while (query.next()) {
        sms += query.value(1).toLongLong();
        ++days;
    }
    const double seconds = secondsSince(start);
    if (days != 365 || sms == 0) fail(QStringLiteral("the plain GROUP BY read %1 days").arg(days));
    return seconds;
}

void BM_SpendBesideGroupBy(benchmark::State& state) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "plain");
    db.setDatabaseName(bookPath);
    if (!db.open()) fail(db.lastError().text());
    for (auto _ : state) {
        plainRounds.push_back(plainRound(db));
        const double seconds = windowRound();
        windowRounds.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["window_ms"] = best(windowRounds) * 1e3;
    state.counters["group_by_ms"] = best(plainRounds) * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    bookPath = dir.filePath(QStringLiteral("pelko.lst"));
    {
        ContactBook book;
        book.open(bookPath);
        const auto start = Clock::now();
        fill(book);
        std::printf("%d messages written in %.1f s\n", kMessages, secondsSince(start));
    }

    benchmark::RegisterBenchmark("SpendBesideGroupBy", BM_SpendBesideGroupBy)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(3.0);
    pelikon::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));

    const double window = best(windowRounds);
    const double plain = best(plainRounds);
    if (window > 0 && plain > 0) {
        std::printf(
            "%d messages, a year by week, best round: %.0f ms the window's reading, "
            "%.0f ms plain GROUP BY (median %.0f / %.0f ms)\n",
            kMessages, window * 1e3, plain * 1e3, median(windowRounds) * 1e3,
            median(plainRounds) * 1e3);
        std::printf("spend window / plain GROUP BY ratio: %.2f (target <= 3)\n", window / plain);
    }
    return 0;
}
