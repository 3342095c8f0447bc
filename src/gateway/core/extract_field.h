#pragma once

#include <QString>

namespace pelikon {

// The n-th field (from 1) of `text` split by `separator`; a run of separators between fields
// counts as one, a separator at the very start makes field 1 empty, and an n past the last
// field gives the last field (empty when the text ends with a separator).
QString ExtractField(QString text, QChar separator, int n);

}  // namespace pelikon
