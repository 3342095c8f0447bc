// vCard files as phones, Google, Outlook and Apple write them, read into people.
#include "contacts/core/vcard_reader.h"

#include <gtest/gtest.h>

#include "import_fixture.h"

namespace pelikon {
namespace {

// Lets most tests leave out the encoding. UTF-8 is the file's encoding here, which a CHARSET on a
// property can still override.
std::vector<ImportRecord> read(const QByteArray& bytes,
                               TextEncoding encoding = TextEncoding::Utf8) {
    return readVCards(bytes, encoding);
}

// Converts a card written as a UTF-8 literal, so that the tests stay readable. It adds no mark; a
// test that wants one puts FF FE in front.
QByteArray utf16LE(const QByteArray& utf8) {
    return utf16(QString::fromUtf8(utf8));
}

TEST(LooksLikeVCard, SeesTheFirstCardBehindMarksAndBlankLines) {
    struct Case {
        const char* why;
        QByteArray bytes;
        bool vCard;
    };
    // The keyword must be whole and the first thing after marks and blank lines, so a table with a
    // card further down is still a table. The mark and BEGIN are separate literals because B and E
    // are hex digits and would be drawn into the last escape.
    const Case cases[] = {
        {"plain", "BEGIN:VCARD\r\nVERSION:3.0\r\n", true},
        {"lower case", "begin:vcard\nversion:4.0\n", true},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\r\n",
         true},
        {"blank lines first", "\r\n\r\n  \r\nBEGIN:VCARD\r\n", true},
        {"UTF-16 with its mark", "\xFF\xFE" + utf16LE("BEGIN:VCARD\r\n"), true},
        {"UTF-16 without a mark", utf16LE("\r\nBEGIN:VCARD\r\n"), true},
        {"a table", "ФИО;Телефон\r\nИван;79161234567\r\n", false},
        {"a table that names vCards later", "Имя\r\nBEGIN:VCARD\r\n", false},
        {"nothing", "", false},
        {"half the keyword", "BEGIN:VCA", false},
    };
    for (const Case& c : cases) EXPECT_EQ(looksLikeVCard(c.bytes), c.vCard) << c.why;
}

// Each version says "mobile" in its own way: a bare CELL in 2.1, TYPE=cell in 3.0, a quoted list
// in 4.0. All must lead to the same order of numbers.
TEST(ReadVCards, ReadsSeveralCardsOfAllThreeVersions) {
    const QByteArray file =
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N:Петров;Иван;;;\r\n"
        "TEL;HOME:+7 495 123-45-67\r\n"
        "TEL;CELL;PREF:+7 916 123-45-67\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "FN:Анна Сидорова\r\n"
        "N:Сидорова;Анна;;;\r\n"
        "TEL;TYPE=WORK,VOICE:8 495 765-43-21\r\n"
        "TEL;TYPE=cell,voice:8 903 111-22-33\r\n"
        "item1.TEL;type=CELL:+7 905 000-00-00\r\n"
        "CATEGORIES:Работа,Друзья\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "FN:Олег\r\n"
        "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+7-495-000-11-22\r\n"
        "TEL;VALUE=uri;PREF=1;TYPE=\"cell,voice\":tel:+7-926-000-11-22\r\n"
        "END:VCARD\r\n";
    // Mobile numbers come before the others and otherwise keep their order in the file. Anna's
    // work number is written first and ends up last, behind her two mobile ones. The "tel:" of a
    // URI and the "item1." before a property are taken off, while blanks and dashes in a number
    // stay. The first argument is the line of BEGIN: the cards take 6 and 9 lines, so they start
    // at 1, 7 and 16.
    const std::vector<ImportRecord> expected = {
        person(1, "Иван Петров", {"+7 916 123-45-67", "+7 495 123-45-67"}),
        person(7, "Анна Сидорова", {"8 903 111-22-33", "+7 905 000-00-00", "8 495 765-43-21"},
               {"Работа", "Друзья"}),
        person(16, "Олег", {"+7-926-000-11-22", "+7-495-000-11-22"}),
    };
    EXPECT_EQ(read(file), expected);
}

// A byte D0 alone is no letter, so decoding the two halves line by line would give replacement
// characters. The lines have to be joined as bytes, then decoded, then read as UTF-8. The second
// card also names the encoding by a bare QUOTED-PRINTABLE, without "ENCODING=".
TEST(ReadVCards, JoinsSoftBreaksInsideALetterBeforeDecodingQuotedPrintable) {
    // Android's export: in FN the break falls between the two bytes of "П" (D0 9F), in the
    // second card between those of "О" (D0 9E).
    const QByteArray file =
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=9F=D0=B5=D1=82=D1=80=D0=BE=D0=B2;=D0=98=\r\n"
        "=D0=B2=D0=B0=D0=BD;;;\r\n"
        "FN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=D0=98=D0=B2=D0=B0=D0=BD =D0=\r\n"
        "=9F=D0=B5=D1=82=D1=80=D0=BE=D0=B2\r\n"
        "TEL;CELL:+79161234567\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;QUOTED-PRINTABLE;CHARSET=UTF-8:=D0=A1=D0=B8=D0=B4=D0=BE=D1=80=D0=BE=D0=B2;=D0=\r\n"
        "=9E=D0=BB=D0=B5=D0=B3;;;\r\n"
        "TEL;VOICE:+79031112233\r\n"
        "END:VCARD\r\n";
    const std::vector<ImportRecord> expected = {
        person(1, "Иван Петров", {"+79161234567"}),
        person(9, "Олег Сидоров", {"+79031112233"}),
    };
    EXPECT_EQ(read(file), expected);
}

TEST(ReadVCards, HonoursEachPropertysCharsetAndFollowsTheFileWithoutOne) {
    // A UTF-8 file holding an 8-bit Windows-1251 name and a quoted-printable KOI8-R one.
    const QByteArray mixed =
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "FN;CHARSET=WINDOWS-1251:\xC8\xE2\xE0\xED\r\n"
        "TEL:79161234567\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "FN;ENCODING=QUOTED-PRINTABLE;CHARSET=KOI8-R:=E9=D7=C1=CE\r\n"
        "CATEGORIES;CHARSET=utf-8:Друзья\r\n"
        "END:VCARD\r\n";
    // The file is read as UTF-8, yet C8 E2 E0 ED and E9 D7 C1 CE both give "Иван", each through
    // its own CHARSET. A card without a phone is still a person.
    EXPECT_EQ(read(mixed), (std::vector<ImportRecord>{person(1, "Иван", {"79161234567"}),
                                                      person(6, "Иван", {}, {"Друзья"})}));

    // Without CHARSET, 8-bit text and quoted-printable bytes are in the file's encoding.
    const QByteArray plain =
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "FN:\xC8\xE2\xE0\xED\r\n"
        "N;ENCODING=QUOTED-PRINTABLE:=CF=E5=F2=F0=EE=E2;=C8=E2=E0=ED\r\n"
        "CATEGORIES:\xC4\xF0\xF3\xE7\xFC\xFF\r\n"
        "END:VCARD\r\n";
    // The N line decodes to "Петров;Иван", but FN is present and wins, so the family name does not
    // appear.
    EXPECT_EQ(read(plain, TextEncoding::Windows1251),
              (std::vector<ImportRecord>{person(1, "Иван", {}, {"Друзья"})}));
    // With the wrong encoding the card is still found, since its keywords are ASCII. The letters
    // are lost visibly, as replacement characters.
    const std::vector<ImportRecord> asUtf8 = read(plain, TextEncoding::Utf8);
    ASSERT_EQ(asUtf8.size(), 1u);
    EXPECT_TRUE(asUtf8[0].name.contains(QChar::ReplacementCharacter));
}

// A phone's export: a 3.0 card in UTF-8 without CHARSET beside a 2.1 card in Windows-1251 that
// says so. Each card, and each value, is read in its own encoding.
TEST(ReadVCards, ReadsEachCardOfAFileMixingEncodingsInItsOwn) {
    const QByteArray mixed =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "FN:Пётр Поставщиков\r\n"
        "TEL;TYPE=HOME:+7 495 111-22-33\r\n"
        "TEL:+7 916 111-22-33\r\n"
        "CATEGORIES:Поставщики,Опт\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "FN;CHARSET=windows-1251:\xC8\xE2\xE0\xED\r\n"
        "TEL;CELL:+7 903 000-00-00\r\n"
        "CATEGORIES;CHARSET=windows-1251:\xCA\xEB\xE8\xE5\xED\xF2\xFB\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "FN:\xC0\xED\xED\xE0\r\n"  // no CHARSET, not UTF-8: the file's guess
        "END:VCARD\r\n";
    // The first card has no CHARSET but its values are valid UTF-8, so they are read as such. C0
    // ED ED E0 in the third is not, so it falls back to the file's encoding and gives "Анна". In
    // the first card the number without a type goes before the home number.
    const std::vector<ImportRecord> expected = {
        person(1, "Пётр Поставщиков", {"+7 916 111-22-33", "+7 495 111-22-33"},
               {"Поставщики", "Опт"}),
        person(8, "Иван", {"+7 903 000-00-00"}, {"Клиенты"}),
        person(14, "Анна", {}),
    };
    EXPECT_EQ(read(mixed, detectEncoding(mixed)), expected);
    // Pins down what the check above depends on: the file as a whole counts as Windows-1251, so
    // the first card's UTF-8 is recognised value by value.
    EXPECT_EQ(detectEncoding(mixed), TextEncoding::Windows1251);
}

TEST(ReadVCards, ReadsAUtf16FileAndItsEncodedValues) {
    // Written in UTF-8 and converted as a whole below, so the names of the charsets inside no
    // longer describe the bytes of plain values.
    const QByteArray utf8 =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "FN:Иван Петров\r\n"
        "TEL;TYPE=CELL:+7 916 123-45-67\r\n"
        "CATEGORIES;CHARSET=WINDOWS-1251:Друзья\r\n"  // a charset the UTF-16 text has not
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=90=D0=BD=D0=BD=D0=B0\r\n"
        "END:VCARD\r\n";
    // In a UTF-16 file plain text has already become characters, so its CHARSET is ignored.
    // Quoted-printable still yields bytes, and there the CHARSET counts: D0 90 D0 BD D0 BD D0 B0
    // is "Анна" in UTF-8.
    const std::vector<ImportRecord> expected = {
        person(1, "Иван Петров", {"+7 916 123-45-67"}, {"Друзья"}),
        person(7, "Анна", {}),
    };
    EXPECT_EQ(read("\xFF\xFE" + utf16LE(utf8), TextEncoding::Utf16LE), expected);
}

TEST(ReadVCards, UnfoldsLinesAndUndoesEscapes) {
    const QByteArray file =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "FN:Иван Иванович Петров-\r\n"
        " Водкин\\, старший\r\n"
        "N:Петров-Водкин;Иван;Иванович;;\r\n"
        "TEL;TYPE=CELL:+7 916\r\n"
        "\t123-45-67\r\n"
        "CATEGORIES:Друзья\\, близкие,Работа\\;офис, Дача ,,myContacts,starred\r\n"
        "CATEGORIES:Друзья\\, близкие,Соседи\r\n"
        "NOTE:Долгая\\nзаметка\r\n"
        "END:VCARD\r\n";
    // Unfolding removes the line break and the one blank or tab after it, so "+7 916" and
    // "123-45-67" meet without a space. Categories are split at bare commas before escapes are
    // undone, which keeps "Друзья, близкие" whole. They are then trimmed, empty ones and repeats
    // are dropped across both lines, and myContacts and starred are left out.
    const std::vector<ImportRecord> expected = {
        person(1, "Иван Иванович Петров-Водкин, старший", {"+7 916123-45-67"},
               {"Друзья, близкие", "Работа;офис", "Дача", "Соседи"}),
    };
    EXPECT_EQ(read(file), expected);
}

TEST(ReadVCards, TakesTheNameFromNWhenFnIsMissingOrEmpty) {
    const QByteArray file =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:Петров;Иван;Иванович;г-н;мл.\r\n"
        "TEL:1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Петров;Иван,Пётр;;;\r\nTEL:2\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Петров\r\nTEL:3\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nTEL:4\r\nEND:VCARD\r\n";
    // N holds family, given and middle name, then prefix and suffix. The name is put together as
    // given, middle, family; "г-н" and "мл." are dropped, and a comma within a part becomes a
    // blank. The last card has no name at all but is kept for its phone.
    const std::vector<ImportRecord> expected = {
        person(1, "Иван Иванович Петров", {"1"}),
        person(7, "Иван Пётр Петров", {"2"}),
        person(12, "Петров", {"3"}),
        person(17, "", {"4"}),
    };
    EXPECT_EQ(read(file), expected);
}

TEST(ReadVCards, RunsACardWithoutEndToTheEndAndIgnoresLinesOutsideCards) {
    const QByteArray file =
        "Экспорт контактов\n"
        "FN:Никто\n"
        "\n"
        "begin:vcard\n"
        "version:3.0\n"
        "fn:Иван\n"
        "tel;type=cell:79161234567\n"
        "end:vcard\n"
        "TEL:79990000000\n"
        "BEGIN:VCARD\n"
        "FN:Без номера\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:3.0\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "FN:Пётр\n"
        "BEGIN:VCARD\n"
        "FN:Анна\n"
        "TEL:79031112233";
    const std::vector<ImportRecord> expected = {
        person(4, "Иван", {"79161234567"}),
        person(10, "Без номера", {}),
        // The empty card of line 13 is no one.
        person(16, "Пётр", {}),  // ended by the next card's start
        person(18, "Анна", {"79031112233"}),
    };
    EXPECT_EQ(read(file), expected);
    EXPECT_TRUE(read("").empty());
    // Properties without a BEGIN make no record, however much they look like a contact.
    EXPECT_TRUE(read("FN:Иван\r\nTEL:79161234567\r\n").empty());
}

TEST(ReadVCards, CountsLinesOfEveryEndingAndSkipsAUtf8Mark) {
    const QByteArray file =
        "\xEF\xBB\xBF"
        "BEGIN:VCARD\rFN:Иван\rEND:VCARD\r\r\n"
        "BEGIN:VCARD\r\nFN:Пётр\nEND:VCARD\n";
    const std::vector<ImportRecord> expected = {person(1, "Иван", {}), person(5, "Пётр", {})};
    EXPECT_EQ(read(file), expected);
    // Windows-1251 would read the three bytes of the mark as letters in front of BEGIN. They must
    // be skipped all the same, or the first card would be missed; the names are not compared here.
    EXPECT_EQ(read(file, TextEncoding::Windows1251).size(), 2u);
}

}  // namespace
}  // namespace pelikon
