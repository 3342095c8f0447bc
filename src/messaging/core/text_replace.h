#pragma once

#include <QString>

namespace pelikon {

// Every occurrence of `pattern` in `text` replaced by `replacement`, searched left to right and
// case-sensitively. After a match the search goes on right behind it, so matches never overlap
// and an inserted replacement is never searched again (a replacement holding the pattern cannot
// loop). An empty pattern leaves the text as it is.
QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement);

}  // namespace pelikon
