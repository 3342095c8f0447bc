#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace pelikon {

// An exact money amount with four decimal places, kept as a count of ten-thousandths so that
// prices and totals never pass through floating point.
struct Currency {
    static constexpr qint64 kScale = 10000;
    qint64 units = 0;  // ten-thousandths
    friend bool operator==(Currency, Currency) = default;
};

// The decimal separator of the user's regional format. Read here only: it is the default
// locale's, which is the system's unless the program (or a test) sets another default.
QString regionalDecimalPoint();

// Reads a decimal amount written with `decimalPoint` and no thousands separators: blanks around
// it, an optional sign, digits with at most one separator, at least one digit. Places beyond
// the fourth are rounded half away from zero. Nothing for any other text or an amount beyond
// the range of four-decimal values.
std::optional<Currency> readCurrency(const QString& text, const QString& decimalPoint);

// `amount` times `count`, exact; nothing when the product leaves the range.
std::optional<Currency> multiplied(Currency amount, qint64 count);

// The shortest decimal form: no trailing zeros, no decimal part for a whole amount, no
// thousands separators.
QString shortestText(Currency amount, const QString& decimalPoint);

}  // namespace pelikon
