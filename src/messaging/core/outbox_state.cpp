/*
 * Converts outbox states to and from their written names, and words due times and an entry's
 * status. Both name lookups scan the one table, so a state missing there has no name and cannot be
 * read back.
 */
#include "messaging/core/outbox.h"

namespace pelikon {
namespace {

struct StateName {
    OutboxState state;
    const char* name;
};
constexpr StateName kStates[] = {
    {OutboxState::Waiting, "waiting"}, {OutboxState::Sending, "sending"},
    {OutboxState::Sent, "sent"},       {OutboxState::Unknown, "unknown"},
    {OutboxState::Refused, "refused"}, {OutboxState::Overdue, "overdue"},
};

}  // namespace

OutboxState outboxStateNamed(const QString& name) {
    // A state written by a later Pelikon is one this one does not know: it is left for the user.
    for (const StateName& known : kStates)
        if (name == QLatin1String(known.name)) return known.state;
    // OutboxRunner::check passes over whatever is not Waiting, so an unrecognised name, an empty
    // one included, is never sent by the timer.
    return OutboxState::Refused;
}

QString outboxStateName(OutboxState state) {
    for (const StateName& known : kStates)
        if (known.state == state) return QString::fromLatin1(known.name);
    return {};
}

QString outboxDueText(const QDateTime& due) {
    // Qt's ISO form leaves the offset out for local times; fixing it first keeps the instant and
    // ends the text in, say, "+03:00".
    return due.toOffsetFromUtc(due.offsetFromUtc()).toString(Qt::ISODate);
}

QString outboxStateText(const OutboxEntry& entry) {
    int sent = 0;
    for (const OutboxPart& part : entry.parts) sent += part.state == OutboxState::Sent;
    // With one of three parts sent this gives " (отправлено 1 из 3)"; a single-part message never
    // shows it.
    const QString progress =
        sent > 0 && entry.parts.size() > 1
            ? QStringLiteral(" (отправлено %1 из %2)").arg(sent).arg(entry.parts.size())
            : QString();
    switch (entry.state) {
        case OutboxState::Waiting:
            // Tested before the reason, since a retry is given a reason too.
            if (entry.retryAt) return QStringLiteral("Повтор: шлюз перегружен") + progress;
            // Put off by quiet hours: the reason says from when.
            if (!entry.reason.isEmpty())
                return QStringLiteral("Ожидает: %1").arg(entry.reason) + progress;
            return QStringLiteral("Ожидает") + progress;
        case OutboxState::Sending:
            return QStringLiteral("Отправляется") + progress;
        case OutboxState::Sent:
            return QStringLiteral("Отправлено");
        case OutboxState::Unknown:
            return QStringLiteral("Результат неизвестен") + progress;
        case OutboxState::Refused:
            return QStringLiteral("Не отправлено: %1").arg(entry.reason) + progress;
        case OutboxState::Overdue:
            return QStringLiteral("Время прошло");
    }
    return {};
}

}  // namespace pelikon
