/*
 * Converts between text and scaled integer amounts. Reading gathers the whole digits and the
 * decimal places separately, checks the range and then joins them; writing splits the magnitude
 * the same way. The sign stays apart from the digits in both directions, and a value out of range
 * gives nullopt rather than a clamped amount.
 */
#include "gateway/core/currency.h"

#include <QLocale>
#include <limits>

namespace pelikon {
namespace {

constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();
constexpr int kPlaces = 4;

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Appends one decimal digit to a magnitude; false when it would leave the range.
bool appendDigit(qint64& value, QChar digit) {
    const int d = digit.unicode() - '0';
    // Tested before multiplying, because signed overflow is undefined. 922337203685477580 still
    // takes a 7, which gives exactly the maximum, but not an 8.
    if (value > (kMaxUnits - d) / 10) return false;
    value = value * 10 + d;
    return true;
}

}  // namespace

QString regionalDecimalPoint() {
    return QLocale().decimalPoint();
}

std::optional<Currency> readCurrency(const QString& text, const QString& decimalPoint) {
    const QString t = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < t.size() && (t[at] == QLatin1Char('+') || t[at] == QLatin1Char('-'))) {
        negative = t[at] == QLatin1Char('-');
        ++at;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; at < t.size() && isDigit(t[at]); ++at, ++digits)
        if (!appendDigit(whole, t[at])) return std::nullopt;

    qint64 fraction = 0;  // the first four places
    int places = 0;
    bool roundUp = false;
    if (!decimalPoint.isEmpty() && QStringView(t).mid(at).startsWith(decimalPoint)) {
        at += decimalPoint.size();
        for (; at < t.size() && isDigit(t[at]); ++at, ++digits) {
            if (places < kPlaces) {
                fraction = fraction * 10 + (t[at].unicode() - '0');
                ++places;
            } else if (places == kPlaces) {
                // Only the fifth place decides; half goes away from zero.
                roundUp = t[at] >= QLatin1Char('5');
                ++places;
            }
        }
    }
    // A lone separator or sign has no digits; a second separator, a letter or an inner blank stops
    // the scan before the end.
    if (digits == 0 || at != t.size()) return std::nullopt;
    // Scales a short fraction to four places: "1.5" holds 5 after one place and becomes 5000. The
    // count reaches 5 once a rounding digit was seen, hence the min.
    for (int p = std::min(places, kPlaces); p < kPlaces; ++p) fraction *= 10;

    if (whole > kMaxUnits / Currency::kScale) return std::nullopt;
    // Rounding may carry into the whole part: "0.99995" gives 9999 + 1 = 10000, which the sum
    // below turns into exactly 1.
    const qint64 places4 = fraction + (roundUp ? 1 : 0);
    // The magnitude is held to the qint64 maximum for either sign, so negating it cannot overflow.
    if (places4 > kMaxUnits - whole * Currency::kScale) return std::nullopt;
    const qint64 units = whole * Currency::kScale + places4;
    return Currency{negative ? -units : units};
}

std::optional<Currency> multiplied(Currency amount, qint64 count) {
    qint64 product = 0;
    if (__builtin_mul_overflow(amount.units, count, &product)) return std::nullopt;
    return Currency{product};
}

QString shortestText(Currency amount, const QString& decimalPoint) {
    // The magnitude as unsigned, so the most negative value has one too.
    const bool negative = amount.units < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(amount.units) : quint64(amount.units);
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / Currency::kScale);
    quint64 fraction = magnitude % Currency::kScale;
    if (fraction != 0) {
        // The padding keeps zeros that carry value: 500 units leave a fraction of 500, which
        // becomes "0500", then "05" once trimmed, and so "0.05".
        QString places = QString::number(fraction).rightJustified(kPlaces, QLatin1Char('0'));
        while (places.endsWith(QLatin1Char('0'))) places.chop(1);
        text += decimalPoint + places;
    }
    return text;
}

}  // namespace pelikon
