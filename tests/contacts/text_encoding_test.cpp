// The encodings of imported files: how a file's own is told, and how its bytes read.
#include "contacts/core/text_encoding.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>
#include <vector>

#include "base/windows1251.h"
#include "import_fixture.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

// "Иван;79161234567\r\n" in each encoding, and the text itself.
const QString kLine = QStringLiteral("Иван;79161234567\r\n");
// Made from kLine, so it must stay below it: objects at namespace scope in one source file are
// initialised in the order of their definitions.
const QByteArray kLineUtf8 = kLine.toUtf8();
// The four letters differ between the 8-bit encodings while the digits, the semicolon and the line
// end are the same bytes. "И" is C8 here, E9 in KOI8-R and 88 in CP866. A hex escape runs on
// through hex digits, so it matters that a semicolon follows the last one.
const QByteArray kLine1251("\xC8\xE2\xE0\xED;79161234567\r\n");
const QByteArray kLineKoi8("\xE9\xD7\xC1\xCE;79161234567\r\n");
const QByteArray kLine866("\x88\xA2\xA0\xAD;79161234567\r\n");

// The comparison covers the order as well as the members, so moving an encoding within the list
// breaks this test.
TEST(ImportEncodings, ListsEachEncodingOnceUnderItsCommonName) {
    const std::vector<TextEncoding> expected = {TextEncoding::Utf8,    TextEncoding::Windows1251,
                                                TextEncoding::Koi8R,   TextEncoding::Cp866,
                                                TextEncoding::Utf16LE, TextEncoding::Utf16BE};
    const auto encodings = importEncodings();
    EXPECT_EQ(std::vector<TextEncoding>(encodings.begin(), encodings.end()), expected);

    EXPECT_EQ(encodingName(TextEncoding::Utf8), QStringLiteral("UTF-8"));
    EXPECT_EQ(encodingName(TextEncoding::Windows1251), QStringLiteral("Windows-1251"));
    EXPECT_EQ(encodingName(TextEncoding::Koi8R), QStringLiteral("KOI8-R"));
    EXPECT_EQ(encodingName(TextEncoding::Cp866), QStringLiteral("CP866"));
    EXPECT_EQ(encodingName(TextEncoding::Utf16LE), QStringLiteral("UTF-16LE"));
    EXPECT_EQ(encodingName(TextEncoding::Utf16BE), QStringLiteral("UTF-16BE"));
    // The set drops repeats, so its size equals the length of the list only when no two encodings
    // share a name.
    QSet<QString> names;
    for (TextEncoding encoding : encodings) names.insert(encodingName(encoding));
    EXPECT_EQ(names.size(), qsizetype(expected.size()));
}

// A mark wins over everything after it, even over bytes that are not UTF-8. Without one, zero
// bytes point to UTF-16, valid UTF-8 comes next, and what is left is taken for Windows-1251, so
// KOI8-R and CP866 have to be chosen by hand.
TEST(DetectEncoding, TellsTheFileByItsMarkZeroBytesAndUtf8Validity) {
    struct Case {
        const char* why;
        QByteArray bytes;
        TextEncoding expected;
    };
    // Without a mark the ASCII characters give UTF-16 away: a semicolon is 3B 00 in little-endian
    // order and 00 3B in big-endian order. The three broken multi-byte forms would decode to a
    // slash written in two bytes, to U+D800 and to U+110000, none of which UTF-8 allows, so the
    // file falls through to Windows-1251.
    const Case cases[] = {
        {"UTF-8 letters", kLineUtf8, TextEncoding::Utf8},
        {"plain ASCII", QByteArray("79161234567\r\n79031112233\r\n"), TextEncoding::Utf8},
        {"nothing at all", QByteArray(), TextEncoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBF" + kLineUtf8, TextEncoding::Utf8},
        {"the mark decides over the bytes", "\xEF\xBB\xBF" + kLine1251, TextEncoding::Utf8},
        {"Windows-1251 letters", kLine1251, TextEncoding::Windows1251},
        {"KOI8-R is not told apart: Windows-1251", kLineKoi8, TextEncoding::Windows1251},
        {"CP866 is not told apart: Windows-1251", kLine866, TextEncoding::Windows1251},
        {"UTF-16LE mark", "\xFF\xFE" + utf16(kLine, true), TextEncoding::Utf16LE},
        {"UTF-16BE mark", "\xFE\xFF" + utf16(kLine, false), TextEncoding::Utf16BE},
        {"UTF-16LE without a mark", utf16(kLine, true), TextEncoding::Utf16LE},
        {"UTF-16BE without a mark", utf16(kLine, false), TextEncoding::Utf16BE},
        {"UTF-8 cut inside its last letter", kLineUtf8.left(3), TextEncoding::Utf8},
        {"overlong UTF-8 form", QByteArray("a\xC0\xAF"), TextEncoding::Windows1251},
        {"UTF-8 of a surrogate", QByteArray("\xED\xA0\x80z"), TextEncoding::Windows1251},
        {"past U+10FFFF", QByteArray("\xF4\x90\x80\x80"), TextEncoding::Windows1251},
        {"a continuation byte alone", QByteArray("\x80 "), TextEncoding::Windows1251},
        {"four-byte UTF-8", QByteArray("\xF0\x9F\x98\x80 ok"), TextEncoding::Utf8},
    };
    for (const Case& c : cases) EXPECT_EQ(detectEncoding(c.bytes), c.expected) << c.why;
}

// A list sorted with Latin names first shows its first Windows-1251 letter far past the start:
// the whole file decides.
TEST(DetectEncoding, JudgesUtf8OverTheWholeFile) {
    // A line has 34 bytes, so 5000 of them make 170000, well past the 131072 checked below. The
    // Cyrillic line added at the end then lies beyond any prefix of 128 KiB.
    QByteArray latinFirst;
    for (int i = 0; i < 5000; ++i) latinFirst += "Ivanov Ivan;+79161234567;Clients\r\n";
    // Guards the sample itself: if the line or the count were made smaller, the checks below could
    // pass for a reader that looks at the start alone.
    ASSERT_GT(latinFirst.size(), 128 * 1024);
    EXPECT_EQ(detectEncoding(latinFirst), TextEncoding::Utf8);
    EXPECT_EQ(detectEncoding(latinFirst + kLineUtf8), TextEncoding::Utf8);
    // The four Windows-1251 letters at the very end are enough to turn the verdict for all the
    // ASCII before them.
    EXPECT_EQ(detectEncoding(latinFirst + kLine1251), TextEncoding::Windows1251);
    // Decodes the whole text and compares its last 18 characters, the length of kLine, to show
    // that the detected encoding also reads the letters properly.
    EXPECT_EQ(decodeText(latinFirst + kLine1251, detectEncoding(latinFirst + kLine1251))
                  .right(kLine.size()),
              kLine);
}

TEST(IsValidUtf8, AcceptsNoLetterCutOffInAValue) {
    EXPECT_TRUE(isValidUtf8(kLineUtf8));
    EXPECT_TRUE(isValidUtf8(QByteArray("plain")));
    // The first three bytes are "И" (D0 98) and the lead byte of "в". detectEncoding still calls
    // such a file UTF-8, because a file may be cut off, but a single value that ends like this is
    // refused.
    EXPECT_FALSE(isValidUtf8(kLineUtf8.left(3)));  // cut inside a letter
    EXPECT_FALSE(isValidUtf8(kLine1251));
    EXPECT_FALSE(isValidUtf8(QByteArray("\xE2")));  // Windows-1251 "в" alone
}

// Five of the six byte forms share no letter bytes with one another's encoding by chance alone, so
// equality with kLine shows that the right table and byte order were used.
TEST(DecodeText, ReadsTheSameLineInEachEncoding) {
    EXPECT_EQ(decodeText(kLineUtf8, TextEncoding::Utf8), kLine);
    EXPECT_EQ(decodeText(kLine1251, TextEncoding::Windows1251), kLine);
    EXPECT_EQ(decodeText(kLineKoi8, TextEncoding::Koi8R), kLine);
    EXPECT_EQ(decodeText(kLine866, TextEncoding::Cp866), kLine);
    EXPECT_EQ(decodeText(utf16(kLine, true), TextEncoding::Utf16LE), kLine);
    EXPECT_EQ(decodeText(utf16(kLine, false), TextEncoding::Utf16BE), kLine);
}

TEST(DecodeText, ReadsEveryLetterOfTheRussianAlphabetIn8BitEncodings) {
    // All 66 letters in alphabetical order. Each byte string below must follow the same order for
    // the comparison to mean anything.
    const QString alphabet =
        QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    // The same letters as Windows-1251, KOI8-R and CP866 write them.
    QByteArray cp1251, cp866;
    // C0 to FF holds 64 letters in order, without Ё and ё, which lie outside the block and are put
    // in at their places in the alphabet. The counter is an int because an unsigned char could
    // never pass FF and would loop for ever.
    for (int b = 0xC0; b <= 0xFF; ++b) {
        if (b == 0xC6) cp1251.append('\xA8');  // Ё before Ж
        if (b == 0xE6) cp1251.append('\xB8');  // ё before ж
        cp1251.append(char(b));
    }
    // In CP866 the capitals fill 80 to 9F and the small letters А0 to AF, up to "п". Ё and ё stand
    // apart at F0 and F1 and are put in before "Ж" (86) and "ж" (A6).
    for (int b = 0x80; b <= 0xAF; ++b) {
        if (b == 0x86) cp866.append('\xF0');
        if (b == 0xA6) cp866.append('\xF1');
        cp866.append(char(b));
    }
    // The small letters go on from "р" at E0. The bytes from B0 to DF between the two runs are
    // box-drawing characters, so one loop over the whole range would be wrong.
    for (int b = 0xE0; b <= 0xEF; ++b) cp866.append(char(b));
    // KOI8-R does not keep its letters in alphabetical order, so no loop can produce them and the
    // bytes are written out. The small letters are the capitals less 20 hex, as in E1 and C1 for
    // "А" and "а"; Ё and ё, at B3 and A3, are the exception.
    const QByteArray koi8(
        "\xE1\xE2\xF7\xE7\xE4\xE5\xB3\xF6\xFA\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF2"
        "\xF3\xF4\xF5\xE6\xE8\xE3\xFE\xFB\xFD\xFF\xF9\xF8\xFC\xE0\xF1"
        "\xC1\xC2\xD7\xC7\xC4\xC5\xA3\xD6\xDA\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD2"
        "\xD3\xD4\xD5\xC6\xC8\xC3\xDE\xDB\xDD\xDF\xD9\xD8\xDC\xC0\xD1");

    EXPECT_EQ(decodeText(cp1251, TextEncoding::Windows1251), alphabet);
    EXPECT_EQ(decodeText(koi8, TextEncoding::Koi8R), alphabet);
    EXPECT_EQ(decodeText(cp866, TextEncoding::Cp866), alphabet);
    // The number sign, which KOI8-R lacks.
    EXPECT_EQ(decodeText("\xB9", TextEncoding::Windows1251), QStringLiteral("№"));
    EXPECT_EQ(decodeText("\xFC", TextEncoding::Cp866), QStringLiteral("№"));
}

// Windows-1251 is the ground's codec (tested with it), read as every unreadable byte is read
// here: its unassigned 0x98 as U+FFFD.
TEST(DecodeText, ReadsWindows1251WithTheGroundsCodec) {
    // All 256 byte values in order, the zero byte included, so that a byte's value is also its
    // position in the decoded text.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte += char(b);
    const QString text = decodeText(everyByte, TextEncoding::Windows1251);
    EXPECT_EQ(text, fromWindows1251(everyByte, Unassigned1251::Replacement));
    // Indexing by the byte's value works because this codec turns each byte into one character.
    EXPECT_EQ(text[0x98], QChar::ReplacementCharacter);
}

// Each upper byte of KOI8-R and CP866 as the system's converter reads it, where Qt has one (a
// build with ICU). The lower half is ASCII here, where ICU's IBM866 swaps a few control codes
// for graphics.
TEST(DecodeText, Agrees8BitTablesWithTheSystemConverter) {
    struct Case {
        TextEncoding encoding;
        const char* name;
    };
    // The name is the one the system's converter is asked for, which for CP866 is IBM866, not the
    // name shown to users.
    const Case cases[] = {{TextEncoding::Koi8R, "KOI8-R"}, {TextEncoding::Cp866, "IBM866"}};
    int compared = 0;
    for (const Case& c : cases) {
        QStringDecoder system(c.name);
        // Without ICU, Qt may not know the name. The encoding is then passed over, its ASCII half
        // included.
        if (!system.isValid()) continue;
        for (int b = 0; b < 128; ++b)
            EXPECT_EQ(decodeText(QByteArray(1, char(b)), c.encoding), QString(QChar(b)));
        for (int b = 128; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            const QString ours = decodeText(byte, c.encoding);
            // Each byte must give one character, so a table that drops a byte stops the test here,
            // with the byte's number in the message.
            ASSERT_EQ(ours.size(), 1) << c.name << " byte " << b;
            EXPECT_EQ(ours, system.decode(byte)) << c.name << " byte " << b;
            ++compared;
        }
    }
    // With no converter nothing was compared, and the test is reported as skipped, not as passed.
    // With both there are 256 comparisons, 128 for each encoding.
    if (compared == 0) GTEST_SKIP() << "Qt has no converter for the 8-bit encodings here";
}

// Each mark is removed when the text is read in the encoding it belongs to, and once only. Read in
// any other way, its bytes are content and must not vanish.
TEST(DecodeText, DropsOnlyTheMarkOfItsOwnEncoding) {
    const QString text = QStringLiteral("Иван");
    EXPECT_EQ(decodeText("\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Utf8), text);
    EXPECT_EQ(decodeText("\xFF\xFE" + utf16(text, true), TextEncoding::Utf16LE), text);
    EXPECT_EQ(decodeText("\xFE\xFF" + utf16(text, false), TextEncoding::Utf16BE), text);
    // A second mark is a character of the text.
    EXPECT_EQ(decodeText("\xEF\xBB\xBF\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Utf8),
              QChar(0xFEFF) + text);
    // In another encoding the mark's bytes are letters like any other.
    EXPECT_EQ(decodeText("\xEF\xBB\xBF", TextEncoding::Windows1251), QStringLiteral("п»ї"));
    // The bytes FF FE read in big-endian order are U+FFFE, not the mark U+FEFF, so the character
    // stays at the front. Just the first character is compared, since the rest is swapped as well.
    EXPECT_EQ(decodeText("\xFF\xFE" + utf16(text, true), TextEncoding::Utf16BE).front(),
              QChar(0xFFFE));
}

TEST(DecodeText, MakesUnreadableBytesReplacementCharacters) {
    const QChar bad = QChar::ReplacementCharacter;
    // The literal is in two pieces because b is a hex digit: written together, the escape would
    // take it in and no longer be the byte FF. The text on both sides of the bad byte has to
    // survive.
    EXPECT_EQ(decodeText(QByteArray("a\xFF"
                                    "b"),
                         TextEncoding::Utf8),
              QString(u'a') + bad + u'b');
    // A lead byte whose second byte is missing gives one replacement character, not an empty text.
    EXPECT_EQ(decodeText(QByteArray("\xD0"), TextEncoding::Utf8), QString(bad));
    EXPECT_EQ(decodeText(QByteArray("a\x98"), TextEncoding::Windows1251), QString(u'a') + bad);
    // UTF-16: a lone last byte, and half of a surrogate pair.
    EXPECT_EQ(decodeText(QByteArray("a\0b", 3), TextEncoding::Utf16LE), QString(u'a') + bad);
    // 3D D8 is the first half of a surrogate pair, and the "a" after it is no second half. The
    // half is replaced and the "a" is kept. The length is passed because the bytes contain a zero,
    // at which a plain C string would end.
    EXPECT_EQ(decodeText(QByteArray("\x3D\xD8"
                                    "a\0",
                                    4),
                         TextEncoding::Utf16LE),
              QString(bad) + u'a');
    // The second half of a pair, U+DE00, with no first half before it.
    EXPECT_EQ(decodeText(QByteArray("\x00\xDE", 2), TextEncoding::Utf16LE), QString(bad));
    // A whole pair is one character.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // U+1F600 is stored as D83D DE00, the same two halves that are replaced when they stand alone
    // above.
    EXPECT_EQ(decodeText(utf16(smile, true), TextEncoding::Utf16LE), smile);
    EXPECT_EQ(decodeText(utf16(smile, false), TextEncoding::Utf16BE), smile);
    EXPECT_EQ(decodeText(smile.toUtf8(), TextEncoding::Utf8), smile);
}

}  // namespace
}  // namespace pelikon
