// Windows-1251, for the gateway's queries and replies and for imported files alike.
#include "base/windows1251.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

QString text(std::initializer_list<char16_t> units) {
    QString result;
    for (const char16_t unit : units) result.append(QChar(unit));
    return result;
}

// Bytes and the text they read as: for the gateway (0x98 as U+0098, so that every reply comes
// back byte for byte) and for the import (0x98 as U+FFFD, an unreadable byte). Each text encodes
// back to the bytes, the import's replacement character to the substitute 0x1A.
TEST(Windows1251, ReadsAndWritesEachByteForTheGatewayAndTheImport) {
    struct Case {
        const char* why;
        QByteArray bytes;
        QString gateway;
        QString import;
    };
    const QString ascii = QStringLiteral("Hello, 123 &=?*\r\n\t");
    const Case cases[] = {
        {"nothing", QByteArray(), QString(), QString()},
        {"ASCII as it is", ascii.toLatin1(), ascii, ascii},
        {"controls and NUL", QByteArray("\x00\x01\x1A\x7F", 4), text({0, 1, 0x1A, 0x7F}),
         text({0, 1, 0x1A, 0x7F})},
        {"Russian letters", "\xC8\xE2\xE0\xED", QStringLiteral("Иван"), QStringLiteral("Иван")},
        {"the ends of the alphabet", "\xC0\xDF\xE0\xFF", QStringLiteral("АЯая"),
         QStringLiteral("АЯая")},
        {"Ё and ё, out of the alphabet's order", "\xA8\xB8", QStringLiteral("Ёё"),
         QStringLiteral("Ёё")},
        {"Ukrainian and Belarusian letters", "\xA5\xB4\xAF\xBF\xAA\xBA\xB2\xB3\xA1\xA2",
         QStringLiteral("ҐґЇїЄєІіЎў"), QStringLiteral("ҐґЇїЄєІіЎў")},
        {"Serbian and Macedonian letters", "\x80\x81\x8A\x8D\x8F\x9F", QStringLiteral("ЂЃЉЌЏџ"),
         QStringLiteral("ЂЃЉЌЏџ")},
        {"signs", "\xB9\x88\x82\x84\x85\x96\x97\x99\xAB\xBB\xA9\xB0",
         QStringLiteral("№€‚„…–—™«»©°"), QStringLiteral("№€‚„…–—™«»©°")},
        {"no-break space and soft hyphen", "\xA0\xAD", text({0xA0, 0xAD}), text({0xA0, 0xAD})},
        {"the unassigned byte", "a\x98z", text({u'a', 0x98, u'z'}), text({u'a', 0xFFFD, u'z'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(fromWindows1251(c.bytes), c.gateway);
        EXPECT_EQ(fromWindows1251(c.bytes, Unassigned1251::Control), c.gateway);
        EXPECT_EQ(fromWindows1251(c.bytes, Unassigned1251::Replacement), c.import);
        EXPECT_EQ(toWindows1251(c.gateway), c.bytes);
        EXPECT_TRUE(firstUnencodable(c.gateway).isNull());
        EXPECT_EQ(toWindows1251(c.import), QByteArray(c.bytes).replace('\x98', '\x1A'));
    }
}

// What Windows-1251 cannot hold becomes one substitute byte each, a character beyond the Basic
// Multilingual Plane included; firstUnencodable names it, the one the import reads an unreadable
// byte as among them.
TEST(Windows1251, WritesASubstituteForWhatItCannotHold) {
    struct Case {
        const char* why;
        QString text;
        QByteArray bytes;
        QChar first;
    };
    const Case cases[] = {
        {"all of it fits", QStringLiteral("Привет, мир! №1"),
         QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xB9") + '1', QChar()},
        {"a Chinese letter", QStringLiteral("ab日c"), QByteArray("ab\x1A") + 'c', QChar(u'日')},
        {"a Greek letter", QStringLiteral("Ω"), "\x1A", QChar(0x03A9)},
        {"an emoji, one substitute for its pair", QString::fromUtf8("a😀b"),
         QByteArray("a\x1A") + 'b', QChar(0xD83D)},
        {"halves of pairs alone", text({u'a', 0xDE00, 0xD83D}), "a\x1A\x1A", QChar(0xDE00)},
        {"the replacement character", text({u'x', 0xFFFD}), "x\x1A", QChar(0xFFFD)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(toWindows1251(c.text), c.bytes);
        EXPECT_EQ(firstUnencodable(c.text), c.first);
    }
}

// The table of our own holds against the one Windows-1251 of record, ICU's (through Qt): every
// byte decodes to the same character (the import's reading aside at 0x98), and every character
// of the Basic Multilingual Plane encodes to the same byte or is refused by both (ICU drops some
// invisible ones, such as U+034F, where ours writes the substitute).
TEST(Windows1251, AgreesWithIcuForEveryByteAndCharacter) {
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    ASSERT_TRUE(decoder.isValid() && encoder.isValid());
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte += char(b);
    const QString decoded = decoder.decode(everyByte);
    EXPECT_EQ(fromWindows1251(everyByte), decoded);
    EXPECT_EQ(toWindows1251(decoded), everyByte);
    QString imported = decoded;
    imported[0x98] = QChar::ReplacementCharacter;
    EXPECT_EQ(fromWindows1251(everyByte, Unassigned1251::Replacement), imported);

    int carried = 0;
    for (char32_t u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        if (c.isSurrogate()) continue;
        const QString one(c);
        const QByteArray theirs = encoder.encode(one);
        const bool fits = firstUnencodable(one).isNull();
        ASSERT_EQ(fits, decoder.decode(theirs) == one) << "U+" << std::hex << unsigned(u);
        ASSERT_EQ(toWindows1251(one), fits ? theirs : QByteArray("\x1a"))
            << "U+" << std::hex << unsigned(u);
        carried += fits;
    }
    EXPECT_EQ(carried, 256);
}

}  // namespace
}  // namespace pelikon
