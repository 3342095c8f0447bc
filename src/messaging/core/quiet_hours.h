#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include "base/clock.h"

namespace pelikon {

class SettingsStore;

// The hours of the night when mailings wait: a shop's advertising at 23:00 costs it customers.
// They hold sends to more than one recipient; a message to one person goes at once.
struct QuietHours {
    bool on = false;
    QTime from{21, 0};
    QTime until{9, 0};

    // Whether `moment`, on the user's clock, falls inside: from `from` up to (not including)
    // `until`, across midnight when `from` is the later. Equal times hold nothing.
    bool holds(const QDateTime& moment, const Clock& clock) const;
    // The next `until` on the user's clock after `moment`: where the clocks skip it that
    // night, the first minute after it that exists.
    QDateTime endAfter(const QDateTime& moment, const Clock& clock) const;
    // "с 21:00 до 09:00"
    QString text() const;
};

// Whether a send to `recipients` people waits out quiet hours.
inline bool heldByQuietHours(const QuietHours& quiet, int recipients, const QDateTime& moment,
                             const Clock& clock) {
    return quiet.on && recipients > 1 && quiet.holds(moment, clock);
}

// What the user set; a time the settings cannot read is its default.
QuietHours readQuietHours(const SettingsStore& store);
void writeQuietHours(SettingsStore& store, const QuietHours& quiet);

// Why a mailing waits, in the user's words: "Сейчас тихие часы (с 21:00 до 09:00)".
QString quietHoursNowText(const QuietHours& quiet);

}  // namespace pelikon
