/*
 * Reports what sending cost over a period, reading the user's own book without signing in to the
 * gateway. The options become a checked SpendPeriod, the stored login narrows it to one account,
 * and a single readSpend() call yields the report behind everything printed. That report is then
 * told twice, as tab-separated table rows with a summary and as one JSON document; the output mode
 * decides which of the two appears.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/spend_report.h"

namespace pelikon::cli {
namespace {

// The period the options ask for; the window's default for what they leave out.
SpendPeriod periodOf(const Run& run, const QDate& today) {
    // Order matters here: the default period is built around today, rebuilt around --until when
    // that is given, and only then does --since replace the start. With --until alone the start
    // therefore follows that date, not today; applying --since earlier would lose it to the
    // rebuild.
    SpendPeriod period = defaultSpendPeriod(today);
    const std::optional<QDate> since = dateOption(run, QStringLiteral("since"));
    const std::optional<QDate> until = dateOption(run, QStringLiteral("until"));
    if (until) period = defaultSpendPeriod(*until);
    if (since) period.since = *since;
    // Compared after both options are merged, so a lone --since later than the default end is
    // refused too. Equal dates pass.
    if (period.since > period.until)
        throw Failure{kUsage, QStringLiteral("--since: дата позже, чем --until.")};
    if (run.options().isSet(QStringLiteral("by"))) {
        const QString by = run.options().value(QStringLiteral("by"));
        const std::optional<SpendStep> step = spendStepNamed(by);
        if (!step)
            throw Failure{kUsage, QStringLiteral("--by: day, week или month, а не «%1».").arg(by)};
        period.step = *step;
    }
    return period;
}

// Shared by the buckets, the groups and the totals, so all three carry the same four keys. Callers
// insert further keys into the result; one that repeats a name used here would replace its figure.
QJsonObject figuresJson(const SpendFigures& figures) {
    return {{QStringLiteral("sms"), figures.sms},
            {QStringLiteral("messages"), figures.messages},
            {QStringLiteral("recipients"), figures.recipients},
            {QStringLiteral("unknown"), figures.unknown}};
}

// The totals and the groups as lines for a person, under the table.
void printSummary(const Output& out, const SpendReport& report) {
    const SpendFigures& t = report.totals;
    out.line(QStringLiteral("Итого: SMS %1, сообщений %2, получателей %3")
                 .arg(t.sms)
                 .arg(t.messages)
                 .arg(t.recipients));
    // A person sees this line only when there is something to tell; the JSON figures carry
    // "unknown" even when it is zero.
    if (t.unknown > 0)
        out.line(QStringLiteral("Без данных о стоимости (отправлены до их учёта): %1 сообщ.")
                     .arg(t.unknown));
    if (report.groups.empty()) return;
    out.line(QStringLiteral("Группы, которые стоили больше всего:"));
    for (const GroupSpend& group : report.groups)
        out.line(QStringLiteral("  %1\tSMS %2\tсообщений %3")
                     .arg(group.group)
                     .arg(group.figures.sms)
                     .arg(group.figures.messages));
}

}  // namespace

int statsCommand(Run& run) {
    SpendPeriod period = periodOf(run, QDate::currentDate());
    Session& session = run.session();
    // Must be set before readSpend(), which gets the account as part of the period.
    period.account = session.login();
    const SpendReport report = readSpend(session.book().file(), period);

    // The same table the window shows and exports.
    for (const QStringList& row : spendTableRows(report, period.step))
        run.out().line(row.join(u'\t'));
    printSummary(run.out(), report);

    QJsonArray buckets;
    for (const SpendBucket& bucket : report.buckets) {
        QJsonObject object = figuresJson(bucket.figures);
        object.insert(QStringLiteral("start"), bucket.start.toString(Qt::ISODate));
        object.insert(QStringLiteral("end"), bucket.end.toString(Qt::ISODate));
        // A bucket without a balance gets an explicit null, so the key is present in every bucket
        // and a missing balance is not mistaken for zero.
        object.insert(QStringLiteral("balance"),
                      bucket.balance ? QJsonValue(*bucket.balance) : QJsonValue());
        buckets.append(object);
    }
    QJsonArray groups;
    for (const GroupSpend& group : report.groups) {
        QJsonObject object = figuresJson(group.figures);
        object.insert(QStringLiteral("group"), group.group);
        groups.append(object);
    }
    QJsonArray balance;
    for (const BalancePoint& point : report.balance)
        balance.append(QJsonObject{{QStringLiteral("at"), point.at.toString(Qt::ISODate)},
                                   {QStringLiteral("balance"), point.balance}});
    run.out().document({{QStringLiteral("since"), period.since.toString(Qt::ISODate)},
                        {QStringLiteral("until"), period.until.toString(Qt::ISODate)},
                        {QStringLiteral("by"), spendStepName(period.step)},
                        {QStringLiteral("account"), period.account},
                        {QStringLiteral("buckets"), buckets},
                        {QStringLiteral("totals"), figuresJson(report.totals)},
                        {QStringLiteral("groups"), groups},
                        {QStringLiteral("balance"), balance}});
    return kDone;
}

}  // namespace pelikon::cli
