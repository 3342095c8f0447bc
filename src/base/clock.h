#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <functional>

namespace pelikon {

// The time as the program reads it: the moment, and the zone the user's clock shows it in.
// Tests hand in their own moment and zone (one with daylight saving time, say).
struct Clock {
    std::function<QDateTime()> moment = [] { return QDateTime::currentDateTimeUtc(); };
    QTimeZone zone = QTimeZone::systemTimeZone();

    // Now, as the user's clock shows it.
    QDateTime now() const { return moment().toTimeZone(zone); }
};

}  // namespace pelikon
