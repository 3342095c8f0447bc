#pragma once

#include <QString>
#include <optional>

namespace pelikon {

// A whole number as the program reads one from a field or a reply: optional leading blanks, an
// optional sign, decimal digits and nothing after them, within the int range.
std::optional<int> wholeNumber(const QString& text);

// The conversion errors shown in the standard error box, naming the text that did not read.
QString notIntegerText(const QString& text);
QString notFloatingPointText(const QString& text);

}  // namespace pelikon
