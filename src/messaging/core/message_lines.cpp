/*
 * Splits editor text into lines, joins lines into one, and pads text being inserted, with the
 * splitter choosing the separator.
 */
#include "messaging/core/message_lines.h"

namespace pelikon {

QStringList SplitLines(const QString& text) {
    QStringList lines;
    if (text.isEmpty()) return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n' && ch != QChar::LineSeparator &&
            ch != QChar::ParagraphSeparator)
            continue;
        lines.append(text.mid(start, i - start));
        // Takes CR LF as one break: "a\r\nb" gives "a" and "b".
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Keeps the empty piece after a final break too: "a\n" gives "a" and "".
    lines.append(text.mid(start));
    return lines;
}

QString JoinLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        // Tests the text, not the position: "", "a", "", "b" becomes "a", two spaces, "b".
        if (!text.isEmpty()) text += u' ';
        text += line;
    }
    return text;
}

QString SeparatedInsertion(const QString& before, const QString& inserted, const QString& after) {
    if (inserted.isEmpty()) return inserted;
    // A final break counts here, so "x\n" is two lines and gets a line break.
    const QString separator =
        SplitLines(inserted).size() > 1 ? QStringLiteral("\n") : QStringLiteral(" ");
    QString result = inserted;
    if (!before.isEmpty() && !before.back().isSpace() && !inserted.front().isSpace())
        result.prepend(separator);
    // Punctuation after it stays where it is ("Привет, {вставка}!").
    if (!after.isEmpty() && after.front().isLetterOrNumber() && !inserted.back().isSpace())
        result.append(separator);
    return result;
}

}  // namespace pelikon
