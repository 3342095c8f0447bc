#pragma once

#include <QString>

namespace pelikon {

// The text with the 66 letters of the Russian alphabet written in Latin letters, so that a
// message fits more characters into one SMS. Every other character, the Ukrainian and
// Belarusian letters included, stays as it is.
QString ToTranslit(const QString& text);

}  // namespace pelikon
