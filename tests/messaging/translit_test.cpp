// Cyrillic letters written in Latin letters by the program's own table.
#include "messaging/core/translit.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

TEST(ToTranslit, WritesEveryLetterOfTheTable) {
    struct Row {
        const char* letter;
        const char* latin;
    };
    const Row rows[] = {
        {"А", "A"}, {"Б", "B"}, {"В", "V"},  {"Г", "G"},  {"Д", "D"},  {"Е", "E"},  {"Ё", "E"},
        {"Ж", "Z"}, {"З", "Z"}, {"И", "I"},  {"Й", "J"},  {"К", "K"},  {"Л", "L"},  {"М", "M"},
        {"Н", "N"}, {"О", "O"}, {"П", "P"},  {"Р", "R"},  {"С", "S"},  {"Т", "T"},  {"У", "U"},
        {"Ф", "F"}, {"Х", "H"}, {"Ц", "C"},  {"Ч", "Ch"}, {"Ш", "Sh"}, {"Щ", "Sh"}, {"Ъ", ""},
        {"Ы", "I"}, {"Ь", ""},  {"Ю", "Ju"}, {"Я", "Ya"}, {"Э", "E"},

        {"а", "a"}, {"б", "b"}, {"в", "v"},  {"г", "g"},  {"д", "d"},  {"е", "e"},  {"ё", "e"},
        {"ж", "z"}, {"з", "z"}, {"и", "i"},  {"й", "j"},  {"к", "k"},  {"л", "l"},  {"м", "m"},
        {"н", "n"}, {"о", "o"}, {"п", "p"},  {"р", "r"},  {"с", "s"},  {"т", "t"},  {"у", "u"},
        {"ф", "f"}, {"х", "h"}, {"ц", "c"},  {"ч", "ch"}, {"ш", "sh"}, {"щ", "sh"}, {"ъ", ""},
        {"ы", "i"}, {"ь", ""},  {"ю", "ju"}, {"я", "ya"}, {"э", "e"},
    };
    ASSERT_EQ(std::size(rows), 66u);
    QString alphabet;
    QString expected;
    for (const Row& row : rows) {
        const QString letter = QString::fromUtf8(row.letter);
        const QString latin = QString::fromUtf8(row.latin);
        // Alone, between other characters and repeated: each occurrence, nothing around it.
        EXPECT_EQ(ToTranslit(letter), latin) << row.letter;
        EXPECT_EQ(ToTranslit("x" + letter + "1" + letter + letter + " "),
                  "x" + latin + "1" + latin + latin + " ")
            << row.letter;
        alphabet += letter;
        expected += latin;
    }
    EXPECT_EQ(ToTranslit(alphabet), expected);
}

TEST(ToTranslit, ConvertsWords) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Щука", "Shuka"},
        {"Жизнь", "Zizn"},
        {"ЧАЙ", "ChAJ"},  // capital then small, also among capitals
        {"ЩИ ШЬЮ ЯЮ", "ShI ShJu YaJu"},
        {"ВЫХОД", "VIHOD"},
        {"Объём", "Obem"},
        {"съезд", "sezd"},
        {"Эхо", "Eho"},
        {"Юля", "Julya"},
        {"Ёлка", "Elka"},
        {"Привет, мир! 123", "Privet, mir! 123"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToTranslit(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        // Counted without writing it, the same length.
        EXPECT_EQ(TranslitLength(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected).size())
            << c.text;
    }
}

TEST(ToTranslit, LeavesEveryOtherCharacterAsItIs) {
    // Ukrainian, Belarusian and the code page's other Cyrillic letters, Latin look-alikes,
    // digits, punctuation, the code page's symbols, line breaks and tabs.
    const QString others = QString::fromUtf8(
        "ЄєІіЇїҐґЎўЂђЃѓЉљЊњЌќЋћЏџЈјЅѕ "
        "ABCEHKMOPTXaceopxyz 0123456789 .,;:!?-()\"'«»—–№€§©®™°±µ¶·…‰‹›"
        "\r\n\t?=&*%+#\\");
    EXPECT_EQ(ToTranslit(others), others);
    EXPECT_EQ(TranslitLength(others), others.size());
}

}  // namespace
}  // namespace pelikon
