#include "contacts/core/history_time.h"

#include <QLocale>
#include <QTime>
#include <utility>

namespace pelikon {
namespace {

// What sets a zone apart from the fields beside it: "HH:mm:ss t", "h:mm:ss AP, t".
bool isZoneSeparator(QChar c) {
    return c.isSpace() || c == u',';
}

// The first run of the zone field outside quotes, as [begin, end); begin is -1 when none.
std::pair<qsizetype, qsizetype> findZone(const QString& format) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // "''" inside or outside quotes toggles twice: the state it leaves is right.
        if (format[i] == u'\'') {
            quoted = !quoted;
        } else if (!quoted && format[i] == u't') {
            qsizetype end = i;
            while (end < format.size() && format[end] == u't') ++end;
            return {i, end};
        }
    }
    return {-1, -1};
}

}  // namespace

QString timeFormatWithoutZone(const QString& format) {
    QString result = format;
    for (;;) {
        auto [from, to] = findZone(result);
        if (from < 0) return result;
        const qsizetype size = result.size();
        // A zone in brackets takes them along: "HH:mm:ss (t)", "APh:mm:ss [t]".
        if (from > 0 && to < size &&
            ((result[from - 1] == u'(' && result[to] == u')') ||
             (result[from - 1] == u'[' && result[to] == u']'))) {
            --from;
            ++to;
        }
        // The separators on either side go with it. Between two fields one blank stays, so
        // "h:mm t AP" becomes "h:mm AP"; at either end nothing stays.
        const qsizetype zoneFrom = from, zoneTo = to;
        while (from > 0 && isZoneSeparator(result[from - 1])) --from;
        while (to < size && isZoneSeparator(result[to])) ++to;
        const bool separated = from < zoneFrom || to > zoneTo;
        const bool between = from > 0 && to < size;
        result.replace(from, to - from, between && separated ? QStringLiteral(" ") : QString());
    }
}

QString historyTime(const QTime& time, const QLocale& locale) {
    return locale.toString(time, timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

}  // namespace pelikon
