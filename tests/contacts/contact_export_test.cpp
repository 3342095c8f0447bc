// The book and the history written out: CSV for Russian Excel, vCard 3.0, and tab-separated
// text for the clipboard; what the export writes, the import reads back.
#include "contacts/core/contact_export.h"

#include <gtest/gtest.h>

#include "contacts/core/phone_number.h"
#include "contacts/core/table_columns.h"
#include "contacts/core/table_reader.h"
#include "contacts/core/text_encoding.h"
#include "contacts/core/vcard_reader.h"
#include "import_fixture.h"

namespace pelikon {
namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Fields go in the order group, name, tel. The tel is bare digits, as the book stores it; putting
// the plus sign before it is the writers' work.
ExportedContact contact(const char* group, const char* name, const char* tel) {
    return {text(group), text(name), text(tel)};
}

// Contacts whose names and groups hold what a format must escape or fold.
std::vector<ExportedContact> trickyContacts() {
    // Each row brings a hazard of its own: the separator together with quotes and a comma, a line
    // break, the leading signs = - @ + that a spreadsheet takes for a formula, a backslash, and a
    // group long enough to be folded in a vCard. The numbers are complete, so normalisePhone gives
    // back the same digits.
    return {
        contact("Друзья", "Иван Петров", "79161234567"),
        contact("Работа; офис", "\"Рога\" и копыта, ООО", "79031112233"),
        contact("", "Пётр\nПетров", "79051112233"),
        contact("=СУММ(A1)", "-Сергей", "12125551234"),
        contact("@группа", "+Анна", "79990001122"),
        contact("Дача", "Обратная \\ черта", "79261234567"),
        contact("Очень длинное название группы, в которой все родственники и друзья семьи",
                "Константин Константинович Константинопольский-Преображенский", "79161112233"),
    };
}

TEST(ContactsCsv, WritesUtf8WithAMarkSemicolonsAndCrLf) {
    // The tel "7903" shows that the plus goes before the digits whatever their count; the empty
    // tel shows that an empty field gets no plus.
    const QByteArray csv = contactsCsv({contact("Друзья", "Иван Петров", "79161234567"),
                                        contact("Работа; офис", "\"Рога\" и копыта", "7903"),
                                        contact("=1+1", "-Сергей", "")});
    // The mark is added as raw bytes because QString::fromUtf8 drops a leading one. A field with a
    // semicolon or quotes is wrapped in quotes and its own quotes are doubled, hence three in a
    // row at the start of "Рога". An apostrophe before = or - keeps the cell text, while the plus
    // of a phone gets none.
    EXPECT_EQ(csv, QByteArray("\xEF\xBB\xBF") +
                       text("Группа;Имя;Телефон\r\n"
                            "Друзья;Иван Петров;+79161234567\r\n"
                            "\"Работа; офис\";\"\"\"Рога\"\" и копыта\";+7903\r\n"
                            "'=1+1;'-Сергей;\r\n")
                           .toUtf8());
    EXPECT_EQ(contactsCsv({}),
              QByteArray("\xEF\xBB\xBF") + text("Группа;Имя;Телефон\r\n").toUtf8());
}

TEST(ContactsCsv, ReadsBackThroughTheImport) {
    const std::vector<ExportedContact> contacts = trickyContacts();
    const QByteArray csv = contactsCsv(contacts);
    // From here the steps are those of an import: detect the encoding, decode, split into a table,
    // guess the columns, make records. Each step takes the result of the one before.
    const TextEncoding encoding = detectEncoding(csv);
    EXPECT_EQ(encoding, TextEncoding::Utf8);
    EXPECT_FALSE(looksLikeVCard(csv));
    const Table table = readTable(decodeText(csv, encoding));
    // The semicolon must win although a name and a group in the list hold commas.
    EXPECT_EQ(table.separator, QChar(u';'));
    const TableColumns columns = guessColumns(table);
    // Columns count from 0: the name is found at 1, the phone at 2 and the group at 0, in the
    // order of the written header.
    EXPECT_EQ(columns, (TableColumns{true, {1}, {2}, 0, false, {}, {}}));
    const std::vector<ImportRecord> records = tableRecords(table, columns);
    ASSERT_EQ(records.size(), contacts.size());
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        // The names are compared with the originals, so the apostrophe put before "-Сергей" has to
        // be gone again and the line break inside "Пётр\nПетров" must not have split the row.
        EXPECT_EQ(records[i].name, contacts[i].name);
        EXPECT_EQ(records[i].groups,
                  contacts[i].group.isEmpty() ? QStringList() : QStringList{contacts[i].group});
        // Stops the test when there is no phone, as the next check indexes the list.
        ASSERT_EQ(records[i].phones.size(), 1);
        EXPECT_EQ(normalisePhone(records[i].phones[0]).digits, contacts[i].tel);
    }
}

TEST(ContactsVCard, WritesOneVersion3CardPerContact) {
    const QByteArray vcf = contactsVCard(
        {contact("Друзья, родные", "Иван; Петров", "79161234567"), contact("", "Анна", "")});
    // The whole name goes into the second part of N, with the other parts empty, and its own
    // semicolon is escaped so that it does not start a new part. A contact without a tel or a
    // group has no TEL or CATEGORIES line at all.
    EXPECT_EQ(vcf, text("BEGIN:VCARD\r\n"
                        "VERSION:3.0\r\n"
                        "FN:Иван\\; Петров\r\n"
                        "N:;Иван\\; Петров;;;\r\n"
                        "TEL;TYPE=CELL:+79161234567\r\n"
                        "CATEGORIES:Друзья\\, родные\r\n"
                        "END:VCARD\r\n"
                        "BEGIN:VCARD\r\n"
                        "VERSION:3.0\r\n"
                        "FN:Анна\r\n"
                        "N:;Анна;;;\r\n"
                        "END:VCARD\r\n")
                       .toUtf8());
    // A vCard file has no header, so no contacts means no bytes, unlike the CSV.
    EXPECT_TRUE(contactsVCard({}).isEmpty());
}

TEST(ContactsVCard, FoldsLinesAt75OctetsWithoutPartingALetter) {
    // Ж takes two octets and x one, so the x shifts where letters end. A writer that fills its
    // lines puts "FN:" and 36 Ж into exactly 75 octets; on the next line a space, 24 Ж and x leave
    // 25 octets, where a thirteenth Ж would be cut in half.
    const QString name = QString(60, QChar(u'Ж')) + u'x' + QString(60, QChar(u'Ж'));
    const QByteArray vcf = contactsVCard({{QStringLiteral("Группа"), name, "79161234567"}});
    const QList<QByteArray> lines = vcf.split('\n');
    QByteArray unfolded;
    int continuations = 0;
    for (const QByteArray& raw : lines) {
        // Splitting at the line feed leaves an empty piece after the last line.
        if (raw.isEmpty()) continue;
        ASSERT_TRUE(raw.endsWith('\r'));
        // The limit of 75 does not count the line break, so the carriage return comes off first.
        const QByteArray line = raw.chopped(1);
        EXPECT_LE(line.size(), 75) << line.toStdString();
        // Each physical line is whole UTF-8 on its own.
        EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line);
        EXPECT_FALSE(QString::fromUtf8(line).contains(QChar::ReplacementCharacter));
        if (line.startsWith(' ')) {
            ++continuations;
            // Unfolding takes away the break and exactly one blank; the line feed put between the
            // other lines keeps the properties apart.
            unfolded += line.mid(1);
        } else {
            unfolded += (unfolded.isEmpty() ? "" : "\n") + line;
        }
    }
    // FN takes 3 + 241 = 244 octets: 75 on its first line and 169 more at 74 a line, which makes
    // three continuations. N, with 247 octets, needs three as well.
    EXPECT_GE(continuations, 6);  // FN and N each take 243 octets and more
    EXPECT_TRUE(unfolded.contains(("FN:" + name).toUtf8()));
    EXPECT_TRUE(unfolded.contains(("N:;" + name + ";;;").toUtf8()));
}

TEST(ContactsVCard, ReadsBackThroughTheImport) {
    const std::vector<ExportedContact> contacts = trickyContacts();
    const QByteArray vcf = contactsVCard(contacts);
    EXPECT_TRUE(looksLikeVCard(vcf));
    EXPECT_EQ(detectEncoding(vcf), TextEncoding::Utf8);
    const std::vector<ImportRecord> records = readVCards(vcf, TextEncoding::Utf8);
    ASSERT_EQ(records.size(), contacts.size());
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        EXPECT_EQ(records[i].name, contacts[i].name);
        EXPECT_EQ(records[i].groups,
                  contacts[i].group.isEmpty() ? QStringList() : QStringList{contacts[i].group});
        // The one phone comes back with the plus it was written with, and only normalising takes
        // the plus off.
        EXPECT_EQ(records[i].phones, QStringList{u'+' + contacts[i].tel});
        EXPECT_EQ(normalisePhone(records[i].phones[0]).digits, contacts[i].tel);
    }
}

TEST(HistoryCsv, WritesTheHistoryColumnsInTheSameForm) {
    const QByteArray csv =
        historyCsv({{"16.12.2025", "11:13:29", "79161234567", text("Привет; как дела?")},
                    {"17.12.2025", "09:00:00", "79031112233", text("-5% на всё\nдо пятницы")},
                    {"17.12.2025", "09:01:00", "79031112233", text("=\"да\"")}});
    // The recipient is written as it stands, without a plus. The apostrophe goes in before the
    // quoting: ="да" becomes '="да" and then "'=""да""". A line feed inside a text stays a lone
    // one, while rows end with CR LF.
    EXPECT_EQ(csv, QByteArray("\xEF\xBB\xBF") +
                       text("Дата;Время;Кому;Текст\r\n"
                            "16.12.2025;11:13:29;79161234567;\"Привет; как дела?\"\r\n"
                            "17.12.2025;09:00:00;79031112233;\"'-5% на всё\nдо пятницы\"\r\n"
                            "17.12.2025;09:01:00;79031112233;\"'=\"\"да\"\"\"\r\n")
                           .toUtf8());
    EXPECT_EQ(historyCsv({}),
              QByteArray("\xEF\xBB\xBF") + text("Дата;Время;Кому;Текст\r\n").toUtf8());
}

TEST(HistoryTabText, WritesOneLinePerMessageWithoutAHeader) {
    const QString clip = historyTabText(
        {{"16.12.2025", "11:13:29", "79161234567", text("Привет")},
         {"17.12.2025", "09:00:00", "79031112233", text("Строка\r\nвторая\tс табуляцией\nтретья")},
         {"17.12.2025", "09:01:00", "79031112233", text("=\"да\"")}});
    // A break or a tab inside a text would start a new row or cell when pasted, so each becomes
    // one space, CR LF counting as one break. Nothing is quoted or guarded with an apostrophe
    // here, and the last line ends with a line feed too.
    EXPECT_EQ(clip, text("16.12.2025\t11:13:29\t79161234567\tПривет\n"
                         "17.12.2025\t09:00:00\t79031112233\tСтрока вторая с табуляцией третья\n"
                         "17.12.2025\t09:01:00\t79031112233\t=\"да\"\n"));
    EXPECT_TRUE(historyTabText({}).isEmpty());
}

}  // namespace
}  // namespace pelikon
