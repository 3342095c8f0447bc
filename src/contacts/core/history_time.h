#pragma once

#include <QString>

class QLocale;
class QTime;

namespace pelikon {

// The history's "Время": the time as the system writes a long time. Qt's long time formats
// end in the time zone ("11:13:29 UTC"), which a time of day stamped in local time does not
// need and the column has no room for; the zone goes, the locale's order and separators stay.
QString historyTime(const QTime& time, const QLocale& locale);

// A time format (QLocale's pattern language) without its zone field ("t" in any length), the
// separator that set it apart and the brackets around it: "HH:mm:ss t" and "HH:mm:ss (t)" give
// "HH:mm:ss", "t HH:mm:ss" too. Quoted text stays as it is.
QString timeFormatWithoutZone(const QString& format);

}  // namespace pelikon
