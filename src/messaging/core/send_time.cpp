#include "messaging/core/send_time.h"

namespace pelikon {

QDateTime defaultSendTime(const Clock& clock) {
    const QDateTime now = clock.now();
    const QDateTime hourStart(now.date(), QTime(now.time().hour(), 0), clock.zone);
    // An hour later as a moment, not as a number on the clock: where the clocks jump, this is
    // the first full hour that exists.
    return hourStart.addSecs(3600).toTimeZone(clock.zone);
}

SendTime sendTimeAt(QDate date, QTime time, const Clock& clock) {
    if (!date.isValid() || !time.isValid())
        return {{}, QStringLiteral("Укажите дату и время отправки.")};
    const QTime minute(time.hour(), time.minute());
    const QDateTime due(date, minute, clock.zone);
    // Qt moves a time the clocks skip past the gap; the user is told instead.
    if (!due.isValid() || due.date() != date || due.time() != minute)
        return {{},
                QStringLiteral("В этот день часы переводятся, и времени %1 нет. Выберите другое "
                               "время.")
                    .arg(minute.toString(QStringLiteral("HH:mm")))};
    if (due <= clock.now())
        return {{},
                QStringLiteral("Время %1 уже прошло. Выберите время в будущем.")
                    .arg(sendTimeText(due, clock))};
    return {due, {}};
}

SendTime parseSendTime(const QString& text, const Clock& clock) {
    const QString written = text.simplified();
    // Date and time are read apart: a time the clocks skip is still read, to be explained.
    struct Layout {
        const char* date;
        char16_t separator;
    };
    for (const Layout layout :
         {Layout{"yyyy-MM-dd", u' '}, Layout{"yyyy-MM-dd", u'T'}, Layout{"dd.MM.yyyy", u' '}}) {
        const qsizetype at = written.indexOf(QChar(layout.separator));
        if (at < 0) continue;
        const QDate date = QDate::fromString(written.left(at), QString::fromLatin1(layout.date));
        const QTime time = QTime::fromString(written.mid(at + 1), QStringLiteral("H:mm"));
        if (date.isValid() && time.isValid()) return sendTimeAt(date, time, clock);
    }
    const QTime time = QTime::fromString(written, QStringLiteral("H:mm"));
    if (time.isValid()) return sendTimeAt(clock.now().date(), time, clock);
    return {
        {},
        QStringLiteral("«%1»: время отправки пишется как 2026-12-17 10:00 или 17.12.2026 10:00.")
            .arg(text)};
}

DueVerdict dueVerdict(const QDateTime& due, const QDateTime& now) {
    if (now < due) return DueVerdict::NotYet;
    const qint64 late = due.msecsTo(now);
    return late > std::chrono::milliseconds(kOverdueAfter).count() ? DueVerdict::Overdue
                                                                   : DueVerdict::Send;
}

QString sendTimeText(const QDateTime& due, const Clock& clock) {
    return due.toTimeZone(clock.zone).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace pelikon
