// ExtractField over any text, separator and field number, against the fields written out:
// the text up to the first separator, then the non-empty pieces of the rest, then an empty
// field when the text ends with a separator; a number past the last field gives the last.
// The first input byte picks the field number, the second the separator; the rest is the
// text (all of it Windows-1251, as the replies it reads).
#include "gateway/core/extract_field.h"

#include "base/windows1251.h"
#include "fuzz_support.h"

namespace {

QStringList fieldsOf(const QString& text, QChar separator) {
    const qsizetype first = text.indexOf(separator);
    if (first < 0) return {text};
    QStringList fields = {text.left(first)};
    const QString rest = text.mid(first + 1);
    fields += rest.split(separator, Qt::SkipEmptyParts);
    if (rest.isEmpty() || rest.endsWith(separator)) fields.append(QString());
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    if (size < 2) return 0;
    // -2 to 61: past either end of the field numbers the program asks for.
    const int n = int(data[0] % 64) - 2;
    const QString separatorText = fromWindows1251(fuzz::bytesOf(data + 1, 1));
    const QString text = fromWindows1251(fuzz::bytesOf(data + 2, size - 2));
    for (const QChar separator : {separatorText.front(), QChar(u'|')}) {
        const QStringList fields = fieldsOf(text, separator);
        const qsizetype index = std::min<qsizetype>(std::max(n, 1), fields.size()) - 1;
        const QString field = ExtractField(text, separator, n);
        FUZZ_CHECK(field == fields[index]);
        FUZZ_CHECK(!field.contains(separator));
    }
    return 0;
}
