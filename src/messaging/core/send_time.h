#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <chrono>

#include "base/clock.h"

namespace pelikon {

// A message found later than this after its time is not sent without the user: a sale
// announced at 10:00 must not wake customers at 3 in the night after the computer was off.
inline constexpr std::chrono::hours kOverdueAfter{1};

// What a "send later" offers first: the next full hour of the user's clock (from 23:40, 00:00
// of the next day; on the night the clocks go forward, the first hour that exists).
QDateTime defaultSendTime(const Clock& clock);

// A time the user chose on their clock, or why it cannot be used: it has passed, or the clocks
// skip it that night (02:30 when they go from 02:00 to 03:00).
struct SendTime {
    QDateTime due;  // in the clock's zone, so its UTC offset is that day's
    QString problem;
};
SendTime sendTimeAt(QDate date, QTime time, const Clock& clock);
// The same from text as people write it: "2026-12-17 10:00", "17.12.2026 10:00", or "10:00"
// (today).
SendTime parseSendTime(const QString& text, const Clock& clock);

// How a message that waits looks at `now`, given its time (or the time of its next repeat).
enum class DueVerdict { NotYet, Send, Overdue };
DueVerdict dueVerdict(const QDateTime& due, const QDateTime& now);

// A time as the outbox shows it: "17.12.2026 10:00" on the user's clock.
QString sendTimeText(const QDateTime& due, const Clock& clock);

}  // namespace pelikon
