/*
 * Drops n - 1 leading fields from its own copy of the text, then returns what stands before the
 * next separator.
 */
#include "gateway/core/extract_field.h"

namespace pelikon {

QString ExtractField(QString text, QChar separator, int n) {
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(separator);
        // Without a separator the text stays, so a larger n keeps the last field.
        if (at >= 0) text.remove(0, at + 1);
        qsizetype skip = 0;
        while (skip < text.size() && text[skip] == separator) ++skip;
        text.remove(0, skip);
    }
    const qsizetype end = text.indexOf(separator);
    return end < 0 ? text : text.left(end);
}

}  // namespace pelikon
