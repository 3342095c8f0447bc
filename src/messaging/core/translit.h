#pragma once

#include <QString>

namespace pelikon {

// The text with the 66 letters of the Russian alphabet written in Latin letters, so that a
// message fits more characters into one SMS. Every other character, the Ukrainian and
// Belarusian letters included, stays as it is.
QString ToTranslit(const QString& text);

// The length of ToTranslit(text), without writing it: each letter of the table counts as long as
// its Latin text, every other character as one. For counts made over many texts at once.
qsizetype TranslitLength(const QString& text);

}  // namespace pelikon
