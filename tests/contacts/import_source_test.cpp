/*
 * Feeds whole files, built in memory as bytes, to readImportSource and checks what comes out: the
 * encoding, the format, the people, or the problem that stopped the import. The first tests cover
 * what is detected unaided and what the user's choices override. The next ones make tables larger
 * than kImportPieceBytes, so that decoding has to join pieces without losing or splitting a
 * person. The last test gives input that is damaged, oversized or no contact list at all.
 */
#include "contacts/core/import_source.h"

#include <gtest/gtest.h>

#include <random>

#include "import_fixture.h"

namespace pelikon {
namespace {

// Encodes Russian letters and ASCII, which is all the tests pass in; any other character is cut to
// its low byte. For example Я, U+042F, is 0x1F past А and becomes 0xC0 + 0x1F = 0xDF.
QByteArray windows1251(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The Russian letters sit at 0xC0..0xFF in their alphabet's order, Ё and ё apart.
        if (u >= u'А' && u <= u'я')
            bytes += char(0xC0 + (u - u'А'));
        else if (u == u'Ё')
            bytes += char(0xA8);
        else if (u == u'ё')
            bytes += char(0xB8);
        else
            bytes += char(u);
    }
    return bytes;
}

// The files people really have, each as its program writes it, read whole: encoding, kind
// and the people in them.
TEST(ReadImportSource, ReadsTheFilesPeopleHave) {
    // The people are compared whole, so the line, the name, the order of the phones and the groups
    // all matter.
    struct Case {
        const char* what;
        QString fileName;
        QByteArray bytes;
        TextEncoding encoding;
        ImportFormat format;
        std::vector<ImportRecord> people;
    };
    const Case cases[] = {
        {"Russian Excel CSV: Windows-1251, ';', quotes, a separator inside quotes",
         "клиенты.csv",
         windows1251("Фамилия;Имя;Телефон;Примечание\r\n"
                     "Ёлкина;\"Анна \"\"Аня\"\"\";8 (916) 123-45-67;\"звонить; после 18\"\r\n"
                     "Щукин;Пётр;+7 903 000-11-22;\r\n"),
         TextEncoding::Windows1251,
         ImportFormat::Table,
         {{2, "Анна \"Аня\" Ёлкина", {"8 (916) 123-45-67"}, {}},
          {3, "Пётр Щукин", {"+7 903 000-11-22"}, {}}}},
        {"Google Contacts CSV: UTF-8 with a mark, groups, two numbers in one cell",
         "contacts.csv",
         "\xEF\xBB\xBF" +
             QStringLiteral("Name,Given Name,Family Name,Group Membership,Phone 1 - Type,"
                            "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\r\n"
                            "Ольга Ким,Ольга,Ким,* myContacts ::: Клиенты ::: VIP,Home,"
                            "+7 495 111-22-33,Mobile,+7 916 000-00-01 ::: +7 916 000-00-02\r\n")
                 .toUtf8(),
         TextEncoding::Utf8,
         ImportFormat::Table,
         {{2,
           "Ольга Ким",
           {"+7 916 000-00-01", "+7 916 000-00-02", "+7 495 111-22-33"},
           {"Клиенты", "VIP"}}}},
        {"Excel 'Unicode text': UTF-16LE with tabs",
         "список.txt",
         "\xFF\xFE" +
             utf16(QStringLiteral("ФИО\tМобильный\tГруппа\r\nСидоров Иван\t89161112233\tОпт\r\n")),
         TextEncoding::Utf16LE,
         ImportFormat::Table,
         {{2, "Сидоров Иван", {"89161112233"}, {"Опт"}}}},
        {"bare numbers, one per line",
         "numbers.txt",
         "89161112233\n+79031234567\n",
         TextEncoding::Utf8,
         ImportFormat::Table,
         {{1, "", {"89161112233"}, {}}, {2, "", {"+79031234567"}, {}}}},
        {"a phone's vCard 2.1, named .txt",
         "export.txt",
         "BEGIN:VCARD\r\nVERSION:2.1\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=98=D0=B2=D0=B0=D0=BD =D0=\r\n"
         "=9F=D0=B5=D1=82=D1=80=D0=BE=D0=B2\r\n"
         "TEL;HOME:+74951112233\r\nTEL;CELL:+79161234567\r\nEND:VCARD\r\n",
         TextEncoding::Utf8,
         ImportFormat::VCard,
         {{1, "Иван Петров", {"+79161234567", "+74951112233"}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No choices are passed, so encoding and format are worked out from the input. The vCard
        // named .txt shows that the content outweighs such an extension.
        const ImportSource source = readImportSource(c.bytes, c.fileName);
        EXPECT_TRUE(source.problem.isEmpty()) << source.problem.toStdString();
        EXPECT_EQ(source.encoding, c.encoding);
        EXPECT_EQ(source.format, c.format);
        EXPECT_EQ(source.records, c.people);
    }
}

TEST(ReadImportSource, TakesTheEncodingAndColumnsTheUserChose) {
    const QByteArray file = windows1251("Иванов;9161112233;Клиенты\r\n");
    ImportChoices choices;
    // No header, and columns count from 0: in "Иванов;9161112233;Клиенты" the name is taken from
    // column 2 and the phone from column 1, so the person is called Клиенты. The -1 means no group
    // column.
    choices.columns = TableColumns{false, {2}, {1}, -1, false, {}, {}};
    const ImportSource mine = readImportSource(file, "a.csv", choices);
    ASSERT_EQ(mine.records.size(), 1u);
    EXPECT_EQ(mine.records[0].name, "Клиенты");
    // In KOI8-R the same bytes stand for other letters, while the digits and the semicolon are
    // unchanged. The row still splits into the same columns, but the name must differ, which shows
    // that the chosen encoding was really used.
    choices.encoding = TextEncoding::Koi8R;
    const ImportSource other = readImportSource(file, "a.csv", choices);
    EXPECT_EQ(other.encoding, TextEncoding::Koi8R);
    ASSERT_EQ(other.records.size(), 1u);
    EXPECT_NE(other.records[0].name, "Клиенты");
}

// A large table's text is decoded a piece at a time, cut after a line feed: wherever the cut
// falls (between two people, or inside a name quoted over two lines), in every encoding and
// with either line ending, every person comes through whole, on their own line.
TEST(ReadImportSource, ReadsALargeTableWholeWhereverItsPiecesAreCut) {
    struct Form {
        const char* what;
        TextEncoding encoding;
        const char* lineEnd;
    };
    const Form forms[] = {
        {"UTF-8", TextEncoding::Utf8, "\n"},
        {"UTF-8, CRLF", TextEncoding::Utf8, "\r\n"},
        {"Windows-1251, CRLF", TextEncoding::Windows1251, "\r\n"},
        {"UTF-16LE", TextEncoding::Utf16LE, "\r\n"},
        {"UTF-16BE", TextEncoding::Utf16BE, "\n"},
    };
    // Adds the byte order mark to both UTF-16 forms, because utf16 writes none. The other
    // encodings go without a mark and have to be recognised from the text itself.
    const auto encode = [](const QString& text, TextEncoding encoding) -> QByteArray {
        switch (encoding) {
            case TextEncoding::Windows1251:
                return windows1251(text);
            case TextEncoding::Utf16LE:
                return "\xFF\xFE" + utf16(text, true);
            case TextEncoding::Utf16BE:
                return "\xFE\xFF" + utf16(text, false);
            default:
                return text.toUtf8();
        }
    };
    // Enough people to make the text longer than one piece in each encoding; the ASSERT_GT below
    // fails if the piece size ever outgrows it.
    constexpr int kPeople = 30000;
    for (const Form& form : forms) {
        const QString end = QString::fromLatin1(form.lineEnd);
        // Record which kinds of cut have been met for this form; the padding loop ends early once
        // both have.
        bool cutBetween = false, cutInside = false;
        // The first name's length moves every cut along; a few lengths cut both ways.
        for (int padding = 0; padding < 40 && !(cutBetween && cutInside); ++padding) {
            SCOPED_TRACE(std::string(form.what) + ", padding " + std::to_string(padding));
            // A person takes two lines, since the quoted name holds a line ending. The line feeds
            // therefore alternate between one inside a name and one between two people, and a cut
            // can fall on either.
            QString text = QStringLiteral("ФИО;Телефон") + end;
            for (int i = 0; i < kPeople; ++i)
                text += QStringLiteral("\"Покупатель %1%2%3вторая строка\";+7916%4")
                            .arg(i)
                            .arg(i == 0 ? QString(padding, u'ё') : QString())
                            .arg(end)
                            .arg(i, 7, 10, QChar(u'0')) +
                        end;
            const QByteArray bytes = encode(text, form.encoding);
            ASSERT_GT(bytes.size(), kImportPieceBytes);
            // Where the first piece ends, and whether that is inside a quoted name.
            const QString afterCut = [&] {
                // The search has to step by whole UTF-16 units: stepping by single bytes could
                // pair the second half of one character with the first half of the next.
                const int unit =
                    form.encoding == TextEncoding::Utf16LE || form.encoding == TextEncoding::Utf16BE
                        ? 2
                        : 1;
                // Repeats the reader's way of cutting: the first line feed at or after
                // kImportPieceBytes ends the piece. If the reader's rule changes, this must change
                // with it, or the two flags no longer describe the real cuts.
                for (qsizetype i = kImportPieceBytes; i + unit <= bytes.size(); i += unit) {
                    // In UTF-16 a line feed is 0x0A with a zero byte, after it in little endian
                    // and before it in big endian, so both bytes are checked.
                    const bool feed = unit == 1 ? bytes[i] == '\n'
                                                : (form.encoding == TextEncoding::Utf16LE
                                                       ? bytes[i] == '\n' && bytes[i + 1] == 0
                                                       : bytes[i] == 0 && bytes[i + 1] == '\n');
                    // The 40 bytes after the cut are enough to recognise "вторая", which takes 12
                    // bytes in UTF-8 and UTF-16. An even count also keeps UTF-16 units whole.
                    if (feed) return decodeText(bytes.sliced(i + unit, 40), form.encoding);
                }
                return QString();
            }();
            (afterCut.startsWith(QStringLiteral("вторая")) ? cutInside : cutBetween) = true;

            // The encoding is not given, so this also checks its detection on a large file.
            const ImportSource source = readImportSource(bytes, "big.csv");
            ASSERT_EQ(source.problem, QString());
            EXPECT_EQ(source.encoding, form.encoding);
            ASSERT_EQ(source.records.size(), std::size_t(kPeople));
            for (int i = 0; i < kPeople; ++i) {
                const ImportRecord& person = source.records[std::size_t(i)];
                // The line ending inside the quotes belongs to the name exactly as written, so in
                // the CRLF forms the name holds both characters.
                const QString name = QStringLiteral("Покупатель %1%2%3вторая строка")
                                         .arg(i)
                                         .arg(i == 0 ? QString(padding, u'ё') : QString())
                                         .arg(end);
                // ASSERT stops at the first wrong person; EXPECT could print thousands of failures
                // after one bad cut.
                ASSERT_EQ(person.name, name) << "person " << i;
                ASSERT_EQ(person.line, 2 + 2 * i) << "person " << i;
                ASSERT_EQ(person.phones,
                          QStringList{QStringLiteral("+7916%1").arg(i, 7, 10, QChar(u'0'))});
            }
        }
        // Guards the test itself: without both kinds of cut it could pass while leaving one of
        // them untried.
        EXPECT_TRUE(cutBetween && cutInside) << form.what << ": the cuts tried fall one way only";
    }
}

// A quote opened at the start of a cell and never closed makes the rest of the file that cell,
// as a spreadsheet reads it, however many pieces the rest takes.
TEST(ReadImportSource, AQuoteNeverClosedTakesTheRestOfALargeFile) {
    QByteArray bytes = "ФИО;Телефон\n\"Ромашка;79160000000\n";
    // Goes on until the text fills three pieces, so the open quote has to carry over more than one
    // cut.
    for (int i = 0; bytes.size() < 3 * kImportPieceBytes; ++i)
        bytes += QStringLiteral("Имя %1;7916%2\n").arg(i).arg(i, 7, 10, QChar(u'0')).toUtf8();
    const ImportSource source = readImportSource(bytes, "open.csv");
    ASSERT_EQ(source.records.size(), 1u);
    EXPECT_EQ(source.records[0].line, 2);
    // Works out the last number added. Two line feeds come before the loop and one from each turn,
    // so the last i is the count less 3: with 7 feeds there were 5 turns and the last i is 4. The
    // name ends with that number, so the file's final line feed is not part of it.
    EXPECT_TRUE(source.records[0].name.endsWith(QStringLiteral("7916%1").arg(
        QString::number(bytes.count('\n') - 3).rightJustified(7, u'0'))))
        << source.records[0].name.right(40).toStdString();
}

// What is not a contact list says so, or gives rows that say why, and never takes long or
// much memory: every case reads at most a few times its size.
TEST(ReadImportSource, TellsWhyBadInputCannotBeImported) {
    // A fixed seed: std::mt19937 gives the same sequence on every platform, so the binary case has
    // the same bytes on each run.
    std::mt19937 random(17);
    QByteArray binary(4096, '\0');
    for (char& b : binary) b = char(random() & 0xFF);
    // The header names two columns and the one row below has 100,000 numbers. It must still come
    // out as a single person rather than as an error.
    QByteArray wide = QByteArray("Имя;Телефон\n");
    for (int i = 0; i < 100000; ++i) wide += "9161112233;";
    wide += '\n';

    struct Case {
        const char* what;
        QByteArray bytes;
        QString fileName;
        QString problem;  // a part of it; empty: readable, with `records` people
        std::size_t records;
    };
    // The cut workbook is given its length because its bytes include zeros, where a QByteArray
    // made from the bare literal would end. The oversized case is one byte past the limit. The
    // last case shows that the .vcf name counts too: plain text under it is reported as having no
    // cards and is not read as a table.
    const Case cases[] = {
        {"an empty file", {}, "a.csv", "Файл пуст", 0},
        {"blank lines only", "\r\n\r\n  \r\n", "a.csv", "Файл пуст", 0},
        {"random bytes", binary, "a.csv", "не похож на текст", 0},
        {"a PDF renamed .csv", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< >>\n", "a.csv", "PDF", 0},
        {"a workbook cut short, named .csv", QByteArray("PK\x03\x04\x14\x00\x06\x00", 8), "a.csv",
         "архив внутри файла не читается", 0},
        {"over 50 MB", QByteArray(kImportFileLimit + 1, 'a'), "a.csv", "больше 50 МБ", 0},
        {"a line of 100,000 columns", wide, "a.csv", {}, 1},
        {"a vCard without END",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна\r\nTEL:+79161234567",
         "a.vcf",
         {},
         1},
        {"a .vcf with no card", "hello\r\n", "a.vcf", "нет ни одной карточки", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bad input must come back as a value with its problem filled in; an exception here would
        // fail the test.
        const ImportSource source = readImportSource(c.bytes, c.fileName);
        if (c.problem.isEmpty())
            EXPECT_TRUE(source.problem.isEmpty()) << source.problem.toStdString();
        else
            EXPECT_TRUE(source.problem.contains(c.problem)) << source.problem.toStdString();
        // Checked for refused input as well, which must leave no records behind.
        EXPECT_EQ(source.records.size(), c.records);
    }
}

}  // namespace
}  // namespace pelikon
