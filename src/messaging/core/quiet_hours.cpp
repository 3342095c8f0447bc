/*
 * Turns the stored quiet-hours settings into a daily window and answers whether a moment falls
 * inside it and when it next ends. The times travel through the settings store as text. Both
 * questions first convert the moment to the clock's zone, so a caller may pass a time in any zone.
 * Neither looks at the `on` switch: heldByQuietHours() tests it before it asks.
 */
#include "messaging/core/quiet_hours.h"

#include "base/settings_store.h"
#include "base/settings_table.h"

namespace pelikon {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

// Seconds are dropped, so 08:59:59 is still minute 539 and inside a window that ends at 09:00.
int minuteOfDay(QTime time) {
    return time.hour() * 60 + time.minute();
}

QTime timeNamed(const QString& text, const TextSetting& setting) {
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
    return time.isValid() ? time
                          : QTime::fromString(setting.defaultValue(), QStringLiteral("H:mm"));
}

}  // namespace

bool QuietHours::holds(const QDateTime& moment, const Clock& clock) const {
    const int now = minuteOfDay(moment.toTimeZone(clock.zone).time());
    const int start = minuteOfDay(from);
    const int end = minuteOfDay(until);
    // Equal times take this branch, where no minute can satisfy both tests. With 21:00 to 09:00
    // (1260 and 540) the line below decides: 23:30 is 1410 and passes its first test, 08:59 is 539
    // and passes its second, 09:00 passes neither.
    if (start <= end) return start <= now && now < end;
    return now >= start || now < end;
}

QDateTime QuietHours::endAfter(const QDateTime& moment, const Clock& clock) const {
    const QDateTime local = moment.toTimeZone(clock.zone);
    // Today's end may already be past, as 09:00 is at 23:00; the second turn then finds
    // tomorrow's.
    for (int day = 0; day < 2; ++day) {
        const QDate date = local.date().addDays(day);
        // A minute the clocks skip is left for the first one after it that exists: Qt moves
        // such a time, or calls it invalid, depending on its version.
        for (int later = 0; later < kMinutesPerDay; ++later) {
            const QTime time = until.addSecs(later * 60);
            const QDateTime end(date, time, clock.zone);
            if (!end.isValid() || end.date() != date || end.time() != time) continue;
            if (end > local) return end;
            break;
        }
    }
    return local.addDays(1);
}

QString QuietHours::text() const {
    return QStringLiteral("с %1 до %2")
        .arg(from.toString(QStringLiteral("HH:mm")), until.toString(QStringLiteral("HH:mm")));
}

QuietHours readQuietHours(const SettingsStore& store) {
    QuietHours quiet;
    quiet.on = store.Read(settings::kQuietHours);
    quiet.from = timeNamed(store.Read(settings::kQuietFrom), settings::kQuietFrom);
    quiet.until = timeNamed(store.Read(settings::kQuietUntil), settings::kQuietUntil);
    return quiet;
}

void writeQuietHours(SettingsStore& store, const QuietHours& quiet) {
    store.Write(settings::kQuietHours, quiet.on);
    store.Write(settings::kQuietFrom, quiet.from.toString(QStringLiteral("HH:mm")));
    store.Write(settings::kQuietUntil, quiet.until.toString(QStringLiteral("HH:mm")));
}

QString quietHoursNowText(const QuietHours& quiet) {
    return QStringLiteral("Сейчас тихие часы (%1): рассылки в это время не отправляются.")
        .arg(quiet.text());
}

}  // namespace pelikon
