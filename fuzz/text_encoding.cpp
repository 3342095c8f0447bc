// The import's encodings over any bytes. The 8-bit encodings give one character a byte: ASCII
// below 0x80, above it the same letters as Qt's own converters for that encoding give
// (Windows-1251's undefined 0x98 aside, which the import reads as U+FFFD); UTF-16 gives one
// character per two bytes, never half a surrogate pair, and writes back to the same bytes when
// nothing was replaced; UTF-8 likewise writes back when nothing was replaced. A byte order mark
// decides the detection, and bytes that are plain UTF-8 (no zero byte) are detected as UTF-8.
#include "contacts/core/text_encoding.h"

#include <QStringDecoder>

#include "fuzz_support.h"

namespace {

using namespace pelikon;

bool wellFormed(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

QByteArray utf16Bytes(const QString& text, bool littleEndian) {
    QByteArray bytes;
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

void checkEightBit(const QByteArray& bytes, TextEncoding encoding, const QString& qtText) {
    const QString text = decodeText(bytes, encoding);
    FUZZ_CHECK(text.size() == bytes.size() && qtText.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        // The lower half is ASCII (Qt's IBM866 swaps some control codes, as IBM's tables do).
        if (byte < 0x80)
            FUZZ_CHECK(text[i] == QChar(byte));
        else if (encoding == TextEncoding::Windows1251 && byte == 0x98)
            FUZZ_CHECK(text[i] == QChar::ReplacementCharacter);
        else
            FUZZ_CHECK(text[i] == qtText[i]);
    }
}

void checkUtf16(const QByteArray& bytes, bool littleEndian) {
    const QByteArray mark = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    const QByteArray body = bytes.startsWith(mark) ? bytes.sliced(2) : bytes;
    const QString text =
        decodeText(bytes, littleEndian ? TextEncoding::Utf16LE : TextEncoding::Utf16BE);
    FUZZ_CHECK(text.size() == body.size() / 2 + body.size() % 2);
    FUZZ_CHECK(wellFormed(text));
    if (!text.contains(QChar::ReplacementCharacter))
        FUZZ_CHECK(utf16Bytes(text, littleEndian) == body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const TextEncoding detected = detectEncoding(bytes);

    checkEightBit(bytes, TextEncoding::Windows1251, QStringDecoder("windows-1251").decode(bytes));
    checkEightBit(bytes, TextEncoding::Koi8R, QStringDecoder("KOI8-R").decode(bytes));
    checkEightBit(bytes, TextEncoding::Cp866, QStringDecoder("IBM866").decode(bytes));
    checkUtf16(bytes, true);
    checkUtf16(bytes, false);

    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray utf8Body = utf8Mark ? bytes.sliced(3) : bytes;
    const QString utf8 = decodeText(bytes, TextEncoding::Utf8);
    FUZZ_CHECK(wellFormed(utf8));
    const bool whole = !utf8.contains(QChar::ReplacementCharacter);
    if (whole) FUZZ_CHECK(utf8.toUtf8() == utf8Body);

    if (utf8Mark) {
        FUZZ_CHECK(detected == TextEncoding::Utf8);
    } else if (bytes.startsWith("\xFF\xFE")) {
        FUZZ_CHECK(detected == TextEncoding::Utf16LE);
    } else if (bytes.startsWith("\xFE\xFF")) {
        FUZZ_CHECK(detected == TextEncoding::Utf16BE);
    } else if (whole && !bytes.contains('\0')) {
        FUZZ_CHECK(detected == TextEncoding::Utf8);
    }
    return 0;
}
