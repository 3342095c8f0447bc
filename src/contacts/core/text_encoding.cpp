#include "contacts/core/text_encoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/windows1251.h"

namespace pelikon {
namespace {

constexpr std::array<TextEncoding, 6> kEncodings = {
    TextEncoding::Utf8,  TextEncoding::Windows1251, TextEncoding::Koi8R,
    TextEncoding::Cp866, TextEncoding::Utf16LE,     TextEncoding::Utf16BE,
};

// The letters of the bytes 0x80..0xFF in KOI8-R and CP866 (the bytes below are ASCII), which
// only the import reads; Windows-1251 is the ground's. Eight to a line, from 0x80.
using HighHalf = std::array<char16_t, 128>;

// clang-format off

constexpr HighHalf kKoi8R = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

constexpr HighHalf kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

// How much of a file's start the zero bytes of UTF-16 are counted in: enough for many rows.
// UTF-8 validity is checked over the whole file: a list sorted with Latin names first may
// show its first Windows-1251 letter megabytes in.
constexpr qsizetype kDetectionWindow = 64 * 1024;

std::uint8_t byteAt(QByteArrayView bytes, qsizetype i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

bool startsWith(QByteArrayView bytes, std::initializer_list<std::uint8_t> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size())) return false;
    qsizetype i = 0;
    for (std::uint8_t b : prefix)
        if (byteAt(bytes, i++) != b) return false;
    return true;
}

bool hasUtf8Bom(QByteArrayView bytes) {
    return startsWith(bytes, {0xEF, 0xBB, 0xBF});
}
bool hasUtf16LEBom(QByteArrayView bytes) {
    return startsWith(bytes, {0xFF, 0xFE});
}
bool hasUtf16BEBom(QByteArrayView bytes) {
    return startsWith(bytes, {0xFE, 0xFF});
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF). A sequence cut off by the end of the bytes is accepted when `cutOffAccepted`: a
// file may end mid-letter, a single value may not.
bool validUtf8(QByteArrayView bytes, bool cutOffAccepted) {
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII, eight bytes at a time: the whole file is scanned.
        std::uint64_t word;
        while (i + 8 <= size &&
               (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080u) == 0))
            i += 8;
        if (i >= size) break;
        const std::uint8_t lead = byteAt(bytes, i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length;
        std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            if (i + k >= size) return cutOffAccepted;  // cut off by the end
            const std::uint8_t next = byteAt(bytes, i + k);
            if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

QString decodeHighHalf(QByteArrayView bytes, const HighHalf& table) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = byteAt(bytes, i);
        out[i] = b < 0x80 ? QChar(b) : QChar(table[b - 0x80]);
    }
    return text;
}

QString decodeUtf16(QByteArrayView bytes, bool littleEndian) {
    const qsizetype units = bytes.size() / 2;
    auto unitAt = [&](qsizetype u) -> char16_t {
        const std::uint8_t first = byteAt(bytes, 2 * u), second = byteAt(bytes, 2 * u + 1);
        return littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second);
    };
    QString text;
    text.reserve(units + 1);
    for (qsizetype u = 0; u < units; ++u) {
        const QChar c(unitAt(u));
        if (c.isHighSurrogate() && u + 1 < units && QChar(unitAt(u + 1)).isLowSurrogate()) {
            text.append(c);
            text.append(QChar(unitAt(++u)));
        } else if (c.isSurrogate()) {
            text.append(QChar::ReplacementCharacter);  // half of a pair
        } else {
            text.append(c);
        }
    }
    if (bytes.size() % 2) text.append(QChar::ReplacementCharacter);  // a lone last byte
    return text;
}

}  // namespace

bool isValidUtf8(QByteArrayView bytes) {
    return validUtf8(bytes, false);
}

std::span<const TextEncoding> importEncodings() {
    return kEncodings;
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Windows1251:
            return QStringLiteral("Windows-1251");
        case TextEncoding::Koi8R:
            return QStringLiteral("KOI8-R");
        case TextEncoding::Cp866:
            return QStringLiteral("CP866");
        case TextEncoding::Utf16LE:
            return QStringLiteral("UTF-16LE");
        case TextEncoding::Utf16BE:
            return QStringLiteral("UTF-16BE");
    }
    return {};
}

TextEncoding detectEncoding(QByteArrayView bytes) {
    if (hasUtf8Bom(bytes)) return TextEncoding::Utf8;
    if (hasUtf16LEBom(bytes)) return TextEncoding::Utf16LE;
    if (hasUtf16BEBom(bytes)) return TextEncoding::Utf16BE;

    const QByteArrayView window = bytes.first(std::min(bytes.size(), kDetectionWindow));
    // Text has no zero bytes, except as the high half of the ASCII letters of UTF-16: after
    // the letter in little-endian order, before it in big-endian order.
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < window.size(); ++i)
        if (window[i] == '\0') ++(i % 2 ? oddZeros : evenZeros);
    if (oddZeros > evenZeros) return TextEncoding::Utf16LE;
    if (evenZeros > oddZeros) return TextEncoding::Utf16BE;

    return validUtf8(bytes, true) ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8 && hasUtf8Bom(bytes))
        bytes = bytes.sliced(3);
    else if ((encoding == TextEncoding::Utf16LE && hasUtf16LEBom(bytes)) ||
             (encoding == TextEncoding::Utf16BE && hasUtf16BEBom(bytes)))
        bytes = bytes.sliced(2);
    return decodeTextPart(bytes, encoding);
}

QString decodeTextPart(QByteArrayView bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: {
            // Invalid sequences become U+FFFD; a byte order mark is a character of the text.
            QStringDecoder decoder(
                QStringConverter::Utf8,
                QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            return decoder.decode(bytes);
        }
        case TextEncoding::Windows1251:
            // Its unassigned 0x98 reads as U+FFFD, as any byte an encoding cannot read.
            return fromWindows1251(bytes, Unassigned1251::Replacement);
        case TextEncoding::Koi8R:
            return decodeHighHalf(bytes, kKoi8R);
        case TextEncoding::Cp866:
            return decodeHighHalf(bytes, kCp866);
        case TextEncoding::Utf16LE:
            return decodeUtf16(bytes, true);
        case TextEncoding::Utf16BE:
            return decodeUtf16(bytes, false);
    }
    return {};
}

}  // namespace pelikon
