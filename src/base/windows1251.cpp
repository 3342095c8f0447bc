#include "base/windows1251.h"

#include <array>
#include <optional>

namespace pelikon {
namespace {

// The upper half of Windows-1251 (bytes 0x80 to 0xFF), as Unicode; the lower half is ASCII.
// Byte 0x98, unassigned, stands for U+0098 as in ICU's table, so every byte has a character
// and every character of the table a byte; a reader may read it as U+FFFD instead. A table of our
// own instead of Qt's converter: Qt reaches this encoding only through ICU, whose converter data
// costs the running program about a megabyte and its first use several milliseconds.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    // 0xC0 to 0xFF: А to я, U+0410 to U+044F in order.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

// The one byte Windows-1251 leaves unassigned.
constexpr unsigned char kUnassigned = 0x98;

// What stands for a character the encoding lacks (ASCII SUB, as ICU writes it).
constexpr char kSubstitute = 0x1A;

// The byte of `c`, or nothing.
std::optional<char> byteOf(char16_t c) {
    if (c < 0x80) return char(c);
    if (c >= 0x0410 && c <= 0x044F) return char(0xC0 + (c - 0x0410));
    for (std::size_t i = 0; i < 0x40; ++i)
        if (kUpperHalf[i] == c) return char(0x80 + i);
    return std::nullopt;
}

}  // namespace

QByteArray toWindows1251(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A character beyond the Basic Multilingual Plane is one substitute, not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes += byteOf(c).value_or(kSubstitute);
    }
    return bytes;
}

QString fromWindows1251(QByteArrayView bytes, Unassigned1251 unassigned) {
    auto upperHalf = kUpperHalf;
    if (unassigned == Unassigned1251::Replacement) upperHalf[kUnassigned - 0x80] = 0xFFFD;
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b < 0x80 ? char16_t(b) : upperHalf[b - 0x80]);
    }
    return text;
}

QChar firstUnencodable(const QString& text) {
    for (const QChar c : text)
        if (!byteOf(c.unicode())) return c;
    return {};
}

}  // namespace pelikon
