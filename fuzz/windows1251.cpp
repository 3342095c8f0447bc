// The Windows-1251 decoder and encoder: every byte is one character, and bytes that decode
// without a replacement character encode back to themselves; text (the input read as UTF-8)
// that firstUnencodable passes survives encoding and decoding whole, and a character it names
// is in the text and does not survive on its own.
#include "gateway/core/windows1251.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QByteArray bytes = fuzz::bytesOf(data, size);

    const QString decoded = fromWindows1251(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size());
    if (!decoded.contains(QChar::ReplacementCharacter)) {
        FUZZ_CHECK(toWindows1251(decoded) == bytes);
        FUZZ_CHECK(firstUnencodable(decoded).isNull());
    }

    const QString text = QString::fromUtf8(bytes);
    const QChar bad = firstUnencodable(text);
    if (bad.isNull()) {
        const QByteArray encoded = toWindows1251(text);
        FUZZ_CHECK(encoded.size() == text.size());
        FUZZ_CHECK(fromWindows1251(encoded) == text);
    } else {
        FUZZ_CHECK(text.contains(bad));
        const QString alone(bad);
        FUZZ_CHECK(bad.isSurrogate() || fromWindows1251(toWindows1251(alone)) != alone);
    }
    return 0;
}
