// Which columns of an imported table hold names, numbers and groups, and the people read by
// them.
#include "contacts/core/table_columns.h"

#include <gtest/gtest.h>

#include "contacts/core/phone_number.h"
#include "contacts/core/text_encoding.h"
#include "import_fixture.h"

namespace pelikon {
namespace {

// Text goes through the real reader, so separators, quoting and line numbers are those an import
// would get.
Table table(const char* utf8) {
    return readTable(QString::fromUtf8(utf8));
}

// Only header, names and phones must be given; a group of -1 means that no column holds groups.
// Column numbers count from zero.
TableColumns columns(bool header, std::vector<int> names, std::vector<int> phones, int group = -1,
                     std::vector<int> mobiles = {}, std::vector<std::pair<int, int>> types = {},
                     bool groupLists = false) {
    // The struct takes groupLists before mobiles and types, while this helper takes it last
    // because few cases need it. Keep the two orders in mind when adding a field.
    return {header,     std::move(names),   std::move(phones), group,
            groupLists, std::move(mobiles), std::move(types)};
}

// Both conditions must hold: a cell has to name a known column, and no cell may be a usable
// number. "Телефон" beside 79161234567 meets the first but fails the second, so the row is a
// person's.
TEST(LooksLikeHeader, IsAHeaderOnlyWhenACellNamesAKnownColumnAndNoneIsAUsableNumber) {
    struct Case {
        std::initializer_list<const char*> cells;
        bool header;
    };
    const Case cases[] = {
        {{"ФИО", "Телефон", "Группа"}, true},
        {{"Name", "Phone 1 - Value"}, true},
        {{"", "Имя", ""}, true},
        {{"Иван", "нет номера"}, false},  // names no column: a person without a number
        {{"Кто", "Куда"}, false},
        {{"Иван", "8 916 123-45-67 доб. 12"}, false},  // an extension is no header
        {{"Иван", ""}, false},
        {{"Телефон", "79161234567"}, false},  // a usable number is a person's
        {{"Иван", "79161234567"}, false},
        {{"Иван", "+7 (916) 123-45-67"}, false},
        {{"Иван", "'+79161234567"}, false},  // the export's apostrophe
        {{"Иван", "123-45"}, false},         // a number too short for the book is a number
        {{"1", "Иван"}, false},
        {{"  79161234567  "}, false},
    };
    for (const Case& c : cases) {
        // On a failure the cells are printed joined by a bar, which shows empty ones and stray
        // spaces.
        TableRow row{1, list(c.cells)};
        EXPECT_EQ(looksLikeHeader(row), c.header) << row.cells.join(u'|').toStdString();
    }
}

TEST(GuessColumns, ReadsARussianHeader) {
    // "Группа" leaves groupLists false: such a cell is one group name, even if it contains a
    // separator.
    EXPECT_EQ(guessColumns(table("ФИО;Телефон;Группа\nИван Петров;79161234567;Друзья\n")),
              columns(true, {0}, {1}, 2));
    // Columns are found by their titles, not by position: here the group comes first, at 0, with
    // the name at 1 and the phone at 2.
    EXPECT_EQ(guessColumns(table("Группа;Имя;Телефон\r\nДрузья;Иван;'+79161234567\r\n")),
              columns(true, {1}, {2}, 0));
    // "Категории" marks the group cell as a list, hence the final true. The header is recognised
    // even with no rows below it.
    EXPECT_EQ(guessColumns(table("Ф.И.О.;Тел.;Категории\n")),
              columns(true, {0}, {1}, 2, {}, {}, true));
}

TEST(GuessColumns, JoinsNamePartsGivenNamesFirstAndPutsMobilesFirst) {
    // The name is put together as Имя, Отчество, Фамилия, which gives 1, 2, 0. The mobile in
    // column 4 moves ahead of the work phone in column 3, and the fax in column 5 is not taken as
    // a phone.
    EXPECT_EQ(guessColumns(table("Фамилия;Имя;Отчество;Рабочий телефон;Мобильный телефон;Факс;"
                                 "Категории\n")),
              columns(true, {1, 2, 0}, {4, 3}, 6, {4}, {}, true));
    // The fax in column 3 and the pager in column 7 are left out. The mobile, 6, leads, and the
    // business and home phones follow in file order as 4 and 5.
    EXPECT_EQ(guessColumns(table("First Name,Middle Name,Last Name,Business Fax,Business Phone,"
                                 "Home Phone,Mobile Phone,Pager,Categories\n")),
              columns(true, {0, 1, 2}, {6, 4, 5}, 8, {6}, {}, true));
    // A full name column is the name, whatever parts stand beside it.
    EXPECT_EQ(guessColumns(table("Имя;Фамилия;ФИО;Сотовый\n")), columns(true, {2}, {3}, -1, {3}));
}

// Google's phone titles don't say which number is mobile; a neighbouring type or label column
// does, row by row. Each pair in the expectation is therefore a phone column followed by its type
// column, and the mobiles list stays empty.
TEST(GuessColumns, ReadsGoogleContactsOldAndNewExports) {
    // The older export: Name and its parts, "Group Membership", phones with a type column.
    const Table old = table(
        "Name,Given Name,Additional Name,Family Name,Group Membership,Phone 1 - Type,"
        "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\n"
        "Иван Петров,Иван,,Петров,* myContacts ::: Друзья,Home,+7 495 123-45-67,Mobile,"
        "+7 916 123-45-67\n"
        "Анна,Анна,,,* myContacts,Work,+7 495 765-43-21,* Mobile,+7 903 111-22-33\n"
        "Пётр,Пётр,,,* myContacts,Mobile,+7 905 000-00-00,,\n");
    // Phone 2 is the mobile one in two rows, Phone 1 in one.
    EXPECT_EQ(guessColumns(old), columns(true, {0}, {8, 6}, 4, {}, {{6, 5}, {8, 7}}));

    // The newer export: name parts, "Labels", phones with a label column.
    const Table fresh = table(
        "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,"
        "Phonetic Last Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,"
        "Organization Title,Organization Department,Birthday,Notes,Photo,Labels,"
        "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,"
        "Phone 2 - Label,Phone 2 - Value\n"
        "Иван,,Петров,,,,,,,,,,,,,,* myContacts ::: Друзья,,,Work,+7 495 123-45-67,Mobile,"
        "+7 916 123-45-67\n");
    // The phonetic name columns, 3 to 5, must not be mistaken for name parts. Labels is column 16.
    // Phone 2, at 22, comes before Phone 1, at 20, because the only data row labels it Mobile.
    EXPECT_EQ(guessColumns(fresh),
              columns(true, {0, 1, 2}, {22, 20}, 16, {}, {{20, 19}, {22, 21}}));
}

// Where titles don't settle the phone column, the cells do: the column that most often holds a
// usable number wins, and the name is then sought among the others.
TEST(GuessColumns, FindsThePhoneByItsNumbersWhereNoHeaderNamesOne) {
    struct Case {
        const char* why;
        const char* text;
        TableColumns expected;
    };
    // In "the column most often a number", column 1 has numbers in two rows and column 2 in one,
    // so column 1 is the phone. In "a header naming the phone only", the name goes to column 2,
    // since column 0 holds nothing but a row number.
    const Case cases[] = {
        {"no header", "Иван Петров;79161234567\nАнна;8 903 111-22-33\n", columns(false, {0}, {1})},
        {"the number first", "+7 916 123 45 67;Иван;Друзья\n8 903 111 22 33;Анна;Работа\n",
         columns(false, {1}, {0})},
        {"bare numbers", "79161234567\n89031112233\n", columns(false, {}, {0})},
        {"row numbers lose to phones", "1;Иван;79161234567\n2;Пётр;79031112233\n",
         columns(false, {1}, {2})},
        {"the column most often a number",
         "Иван;7 916 123 45 67;дом\nПётр;нет;79031112233\nАнна;79051112233;\n",
         columns(false, {0}, {1})},
        {"a header naming no phone", "Имя;Номер;Комментарий\nИван;79161234567;друг\n",
         columns(true, {0}, {1})},
        {"a first row naming no column is a person", "Кто;Куда\nИван;79161234567\n",
         columns(false, {0}, {1})},
        {"a header naming the phone only", "№;Телефон;Кто\n1;79161234567;Иван\n",
         columns(true, {2}, {1})},
        {"names only", "Иван\nПётр\n", columns(false, {0}, {})},
        {"nothing to go by", "\n", columns(false, {}, {})},
    };
    for (const Case& c : cases) EXPECT_EQ(guessColumns(table(c.text)), c.expected) << c.why;
}

TEST(TableRecords, ReadsEachRowAfterTheHeaderByItsColumns) {
    const Table t = table(
        "Фамилия;Имя;Мобильный;Домашний телефон;Группа\n"
        "Петров;Иван;'+79161234567;8 495 123-45-67;Друзья\n"
        "\n"
        ";;;;\n"
        "  ;  ;;;\n"
        ";Анна;+7 903 111 22 33 ::: 8 905 000 00 00;;Работа ::: * starred ::: Друзья ::: Работа\n"
        "Сидоров;;;;\n"
        ";;;;Родные\n"
        "Кузнецов;Олег\n");
    const TableColumns guessed = guessColumns(t);
    // The guess is checked on its own first, so that a wrong column is not mistaken for a fault in
    // reading the rows.
    EXPECT_EQ(guessed, columns(true, {1, 0}, {2, 3}, 4, {2}));
    const std::vector<ImportRecord> expected = {
        person(2, "Иван Петров", {"+79161234567", "8 495 123-45-67"}, {"Друзья"}),
        person(6, "Анна", {"+7 903 111 22 33", "8 905 000 00 00"}, {"Работа", "Друзья"}),
        person(7, "Сидоров", {}),
        person(8, "", {}, {"Родные"}),
        person(9, "Олег Кузнецов", {}),
    };
    EXPECT_EQ(tableRecords(t, guessed), expected);
}

TEST(TableRecords, TakesTheFirstRowWhenThereIsNoHeaderAndSkipsMissingColumns) {
    // Without a header the first line is a person, numbered 1. Outer spaces are trimmed, but an
    // apostrophe that doesn't stand before a sign, as in 'Бэха', belongs to the name.
    const Table t = table("  Иван Петров  ;79161234567\n'=Бонд;'-1\n'Бэха';8 916 000 00 00\n");
    const std::vector<ImportRecord> expected = {
        person(1, "Иван Петров", {"79161234567"}),
        person(2, "=Бонд", {"-1"}),  // the apostrophe before a formula sign goes
        person(3, "'Бэха'", {"8 916 000 00 00"}),
    };
    EXPECT_EQ(tableRecords(t, columns(false, {0}, {1})), expected);
    // Columns past a row's end read as empty.
    EXPECT_EQ(tableRecords(t, columns(false, {0, 7}, {1, 9}, 12)), expected);
    // The columns claim a header, yet there is no row to skip; the result is simply empty.
    EXPECT_TRUE(tableRecords(Table{}, columns(true, {0}, {1})).empty());
}

// Outlook's categories cell lists several; other group columns hold one name, whatever it is.
TEST(TableRecords, SplitsOutlooksCategoriesButNotAGroupName) {
    // The file is separated by commas, so the semicolons inside the quoted Categories cells
    // survive as text. Those cells are then split at semicolons or commas, their parts trimmed and
    // empty parts dropped.
    const Table outlook = table(
        "\"First Name\",\"Last Name\",\"Mobile Phone\",\"Categories\"\n"
        "\"Иван\",\"Петров\",\"+79161234567\",\"Клиенты;VIP\"\n"
        "\"Анна\",\"\",\"+79031112233\",\" Клиенты ; VIP ; ;\"\n"
        "\"Олег\",\"\",\"+79051112233\",\"Клиенты, Поставщики\"\n");
    const std::vector<ImportRecord> expected = {
        person(2, "Иван Петров", {"+79161234567"}, {"Клиенты", "VIP"}),
        person(3, "Анна", {"+79031112233"}, {"Клиенты", "VIP"}),
        person(4, "Олег", {"+79051112233"}, {"Клиенты", "Поставщики"}),
    };
    EXPECT_EQ(tableRecords(outlook, guessColumns(outlook)), expected);

    // The same kind of cell under "Группа" stays whole: "Опт; розница" is one group, not two.
    const Table ours = table("Группа;Имя;Телефон\n\"Опт; розница\";Иван;+79161234567\n");
    EXPECT_EQ(tableRecords(ours, guessColumns(ours)),
              (std::vector<ImportRecord>{person(2, "Иван", {"+79161234567"}, {"Опт; розница"})}));
}

// The mobile is each person's own: Google types every row's phones apart, and a number in a
// mobile range comes before a landline where nothing is typed.
TEST(TableRecords, PutsEachPersonsOwnMobileFirst) {
    // No single column order suits everyone here: Иван's mobile is in column 4 and Анна's in
    // column 2, so the order has to be settled again for each row.
    const Table google = table(
        "Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\n"
        "Иван,Home,+7 495 123-45-67,Mobile,+7 916 123-45-67\n"
        "Анна,* Mobile,+7 903 111-22-33,Work,+7 495 765-43-21\n"
        "Пётр,Work,+7 495 000-00-00,Home,+7 905 000-00-00\n"
        "Ольга,Мобильный,+7 495 111-11-11,Home,+7 906 000-00-00\n");
    // Neither of Пётр's phones is typed as mobile, so 905 goes before 495 by its range. Ольга's
    // 495 number is typed as mobile, and that outranks the 906 range of her other one.
    const std::vector<ImportRecord> expected = {
        person(2, "Иван", {"+7 916 123-45-67", "+7 495 123-45-67"}),
        person(3, "Анна", {"+7 903 111-22-33", "+7 495 765-43-21"}),
        person(4, "Пётр", {"+7 905 000-00-00", "+7 495 000-00-00"}),   // by the range
        person(5, "Ольга", {"+7 495 111-11-11", "+7 906 000-00-00"}),  // typed wins
    };
    EXPECT_EQ(tableRecords(google, guessColumns(google)), expected);

    // With no type columns and no title that says mobile, the range alone puts 916 ahead of 495.
    const Table plain = table("ФИО;Телефон 1;Телефон 2\nИван;8 495 123-45-67;8 916 123-45-67\n");
    EXPECT_EQ(
        tableRecords(plain, guessColumns(plain)),
        (std::vector<ImportRecord>{person(2, "Иван", {"8 916 123-45-67", "8 495 123-45-67"})}));
}

TEST(GuessColumns, TakesTheHeaderTheUserSays) {
    const Table t = table("Кто;Куда\nИван;79161234567\n");
    EXPECT_FALSE(guessColumns(t).header);
    // "Кто;Куда" names no known column, so the guess alone says there is no header; the second
    // argument overrides it.
    EXPECT_TRUE(guessColumns(t, true).header);
    const Table named = table("ФИО;Телефон\nИван;79161234567\n");
    EXPECT_TRUE(guessColumns(named).header);
    // Told there is no header, the guess treats the title row as data. The phone is still column
    // 1, because the second row has a number there.
    EXPECT_EQ(guessColumns(named, false), columns(false, {0}, {1}));
}

// The whole import path in order: detect the encoding, decode, split into a table, guess the
// columns, read the people, and finally normalise their numbers.
TEST(TableRecords, ReadsAWindows1251ExcelFileEndToEnd) {
    // "ФИО;Телефон;Группа" and two people, as Russian Excel saves "CSV (разделители - запятые)".
    const QByteArray bytes =
        "\xD4\xC8\xCE;\xD2\xE5\xEB\xE5\xF4\xEE\xED;\xC3\xF0\xF3\xEF\xEF\xE0\r\n"
        "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2;8 (916) 123-45-67;\xC4\xF0\xF3\xE7\xFC\xFF\r\n"
        "\"\xC0\xED\xED\xE0; \xE1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0\xE8\xFF\";9031112233;\r\n";
    const TextEncoding encoding = detectEncoding(bytes);
    // Fatal, because text decoded with the wrong encoding would make each later check fail for the
    // same reason.
    ASSERT_EQ(encoding, TextEncoding::Windows1251);
    const Table t = readTable(decodeText(bytes, encoding));
    // The quoted name on the last line contains a semicolon too; it must stay inside its cell
    // rather than shift the phone one column along.
    ASSERT_EQ(t.separator, QChar(u';'));
    const std::vector<ImportRecord> records = tableRecords(t, guessColumns(t));
    const std::vector<ImportRecord> expected = {
        person(2, "Иван Петров", {"8 (916) 123-45-67"}, {"Друзья"}),
        person(3, "Анна; бухгалтерия", {"9031112233"}),
    };
    // Fatal as well, since the lines below index into the records and their phones.
    ASSERT_EQ(records, expected);
    // Records keep the number as written, and normalising is a separate step: the leading 8
    // becomes 7 here, while the ten digits of the next one gain a 7 in front.
    EXPECT_EQ(normalisePhone(records[0].phones[0]).digits, QStringLiteral("79161234567"));
    EXPECT_EQ(normalisePhone(records[1].phones[0]).digits, QStringLiteral("79031112233"));
}

}  // namespace
}  // namespace pelikon
