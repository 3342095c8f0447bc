/*
 * Builds the result from the pieces between matches, leaving the source text unchanged while it is
 * searched.
 */
#include "messaging/core/text_replace.h"

namespace pelikon {

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement) {
    // An empty pattern would match without moving from forward, and the loop would never end.
    if (pattern.isEmpty()) return text;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(pattern, from, Qt::CaseSensitive); at >= 0;
         at = text.indexOf(pattern, from, Qt::CaseSensitive)) {
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

}  // namespace pelikon
