// The Windows-1251 decoder and encoder: every byte is one character, and the bytes encode back
// to themselves; the import's reading differs only in U+FFFD for the unassigned 0x98; text (the
// input read as UTF-8) that firstUnencodable passes survives encoding and decoding whole, and a
// character it names is in the text and does not survive on its own.
#include "base/windows1251.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QByteArray bytes = fuzz::bytesOf(data, size);

    const QString decoded = fromWindows1251(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size());
    FUZZ_CHECK(toWindows1251(decoded) == bytes);
    FUZZ_CHECK(firstUnencodable(decoded).isNull());
    const QString imported = fromWindows1251(bytes, Unassigned1251::Replacement);
    FUZZ_CHECK(imported.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        FUZZ_CHECK(imported[i] == (bytes[i] == '\x98' ? QChar::ReplacementCharacter : decoded[i]));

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
