/*
 * Prints the sent messages kept in the book, narrowed by optional dates and a search text, as
 * tab-separated lines or as one JSON document. The options are turned into a filter first, so a
 * bad date ends the command before the history is read.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "contacts/core/contact_book.h"
#include "messaging/core/send_operation.h"

namespace pelikon::cli {

std::optional<QDate> dateOption(const Run& run, const QString& name) {
    // An option that is absent leaves that end of the period unset, which differs from one given
    // with an unusable value.
    if (!run.options().isSet(name)) return std::nullopt;
    const QString text = run.options().value(name);
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // A day that does not exist is refused as well: 2026-02-30 has the right form but gives an
    // invalid date.
    if (!date.isValid())
        throw Failure{
            kUsage,
            QStringLiteral("--%1: дата пишется как 2026-12-31, а не «%2».").arg(name, text)};
    return date;
}

int historyCommand(Run& run) {
    HistoryFilter filter;
    filter.since = dateOption(run, QStringLiteral("since"));
    filter.until = dateOption(run, QStringLiteral("until"));
    // The history keeps what went ("?" as "*1"): a text is found by what the user typed too.
    filter.search = historySearchTexts(run.options().value(QStringLiteral("search")));
    QJsonArray messages;
    for (const HistoryEntry& entry : run.session().book().readHistory(filter)) {
        const QString date = entry.date.toString(Qt::ISODate);
        const QString time = entry.time.toString(Qt::ISODate);
        run.out().line(date + u' ' + time + u'\t' + entry.recipients + u'\t' + entry.text);
        messages.append(QJsonObject{{QStringLiteral("date"), date},
                                    {QStringLiteral("time"), time},
                                    {QStringLiteral("to"), entry.recipients},
                                    {QStringLiteral("text"), entry.text}});
    }
    run.out().document({{QStringLiteral("messages"), messages}});
    return kDone;
}

}  // namespace pelikon::cli
