/*
 * Reads an int strictly from text and words the errors for text that does not read. Digits gather
 * as a 64-bit magnitude; the sign is applied after the last one.
 */
#include "gateway/core/number_text.h"

#include <limits>

namespace pelikon {

std::optional<int> wholeNumber(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at] == QLatin1Char(' ')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    // Empty text, blanks alone and a bare sign end here.
    if (at == text.size()) return std::nullopt;
    // One past the largest magnitude, so that the int minimum still reads.
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Checked at each digit, so the next multiplication starts from at most 2147483648 and
        // cannot overflow however long the text is.
        if (value > kLimit) return std::nullopt;
    }
    if (negative) value = -value;
    // Stops only an unnegated 2147483648; with a minus sign it is the int minimum and passes.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

QString notIntegerText(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value.").arg(text);
}

QString notFloatingPointText(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value.").arg(text);
}

}  // namespace pelikon
