/*
 * Follows contacts from the bytes of a file into the book. readImportSource makes records,
 * planImport gives each person and group a verdict against a snapshot of the book, and
 * importContacts writes the new rows and the groups they need, or nothing at all. Planning writes
 * nothing, so most checks look at the plan alone; those on writing read the file with a DiskProbe
 * or reopen the contacts first. The last test closes the circle, sending a book out through both
 * export formats and into an empty one.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "book_fixture.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"
#include "contacts/core/export_selection.h"
#include "contacts/core/import_plan.h"
#include "contacts/core/import_source.h"
#include "contacts/core/phone_number.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::BookTest;
using test::DiskProbe;

class ContactImportTest : public BookTest {
  protected:
    // The base comes first, as add() needs its book. A row added under 0 is a group, and its id is
    // the parent for the contacts in it. Later tests count on this one group and one contact.
    void SetUp() override {
        BookTest::SetUp();
        clients = add(0, QStringLiteral("Клиенты"));
        add(clients, QStringLiteral("Иван"), QStringLiteral("79161234567"));
    }
    // The verdicts hold for the rows in the snapshot at the time of the call, so whatever a test
    // adds to the book has to go in before.
    ImportPlan plan(const std::vector<ImportRecord>& records, ImportTarget target) {
        return planImport(records, target, book.snapshot()->rows());
    }
    // Takes the first cell of the first row, so the query must return at least one row.
    int count(const QString& sql) { return DiskProbe(path).select(sql).front()[0].toInt(); }

    int clients = 0;
};

TEST_F(ContactImportTest, EachPersonGetsAVerdictAgainstTheGroupAndTheRowsAboveIt) {
    struct Case {
        // A record is the line in the file, the name, the phones and the groups, in that order.
        ImportRecord record;
        RowVerdict verdict;
        QString name;
        QString tel;
        QString reason;  // a part of it
    };
    // One character over the limit, the shortest name that is refused.
    const QString longName(kContactNameLength + 1, u'я');
    const Case cases[] = {
        {{2, "Иван Петров", {"8 916 123-45-67"}, {}},
         RowVerdict::Duplicate,
         "Иван Петров",
         "79161234567",
         "уже есть в группе «Клиенты»"},
        {{3, "  Пётр\tСидоров ", {"+7 (903) 000-11-22"}, {}},
         RowVerdict::New,
         "Пётр Сидоров",
         "79030001122",
         {}},
        {{4, "Пётр снова", {"9030001122"}, {}},
         RowVerdict::Duplicate,
         "Пётр снова",
         "79030001122",
         "в строке 3"},
        {{5, "", {"7-903-111-22-33"}, {}}, RowVerdict::New, "+79031112233", "79031112233", {}},
        {{6, "Анна", {}, {}},
         RowVerdict::Skipped,
         "Анна",
         {},
         phoneProblemText(PhoneProblem::Empty)},
        {{7, "Борис", {"12345"}, {}},
         RowVerdict::Skipped,
         "Борис",
         {},
         phoneProblemText(PhoneProblem::TooShort)},
        {{8, longName, {"9035556677"}, {}},
         RowVerdict::Skipped,
         longName,
         "79035556677",
         "длиннее 255"},
        // The first usable number is the one kept; an unusable one before it is passed over.
        {{9, "Оля", {"звонить вечером", "89035550000"}, {}},
         RowVerdict::New,
         "Оля",
         "79035550000",
         {}},
    };
    std::vector<ImportRecord> records;
    for (const Case& c : cases) records.push_back(c.record);
    // The file's groups are asked for, but no record names one, so every row falls back to the
    // chosen group.
    const ImportPlan result = plan(records, {clients, {}, true});

    ASSERT_EQ(result.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const PlannedRow& row = result.rows[i];
        EXPECT_EQ(row.line, cases[i].record.line);
        EXPECT_EQ(row.verdict, cases[i].verdict) << row.reason().toStdString();
        EXPECT_EQ(row.name, cases[i].name);
        // A skipped row may have no usable number, so its tel is not compared.
        if (cases[i].verdict != RowVerdict::Skipped) {
            EXPECT_EQ(row.tel(), cases[i].tel);
        }
        EXPECT_EQ(row.groupId, clients);
        EXPECT_TRUE(row.reason().contains(cases[i].reason)) << row.reason().toStdString();
    }
    // The three counts cover all eight rows, and as the chosen group exists, none has to be made.
    EXPECT_EQ(result.newCount, 3);
    EXPECT_EQ(result.duplicateCount, 2);
    EXPECT_EQ(result.skippedCount, 3);
    EXPECT_TRUE(result.newGroups.isEmpty());
}

TEST_F(ContactImportTest, ThePersonGoesIntoEachGroupTheFileNamesOrIntoTheChosenOne) {
    const std::vector<ImportRecord> records = {
        {2, "Вера", {"9161112233"}, {"Клиенты", "VIP"}},
        {3, "Глеб", {"9162223344"}, {}},
        {4, "Дина", {"9163334455"}, {"VIP", " VIP "}},
        {5, "Без номера", {}, {"VIP", "Друзья"}},
    };
    struct Case {
        bool fileGroups;
        std::vector<std::pair<QString, QString>> placed;  // name, group
        QStringList newGroups;
        int skipped;
    };
    // With the file's groups, Вера makes two rows, Глеб, who names none, goes to the chosen
    // "Новые", and Дина makes one row, since " VIP " is trimmed to the same name. The person
    // without a number is one skipped row despite two groups, and "Друзья" is not created for it.
    // Without the file's groups each person makes one row and VIP is not needed.
    const Case cases[] = {
        {true,
         {{"Вера", "Клиенты"}, {"Вера", "VIP"}, {"Глеб", "Новые"}, {"Дина", "VIP"}},
         {"VIP", "Новые"},
         1},
        {false, {{"Вера", "Новые"}, {"Глеб", "Новые"}, {"Дина", "Новые"}}, {"Новые"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileGroups);
        // An id of 0 with a name stands for a group still to be made; the other tests give an
        // existing id and no name.
        const ImportPlan result = plan(records, {0, "Новые", c.fileGroups});
        std::vector<std::pair<QString, QString>> placed;
        for (const PlannedRow& row : result.rows)
            if (row.verdict == RowVerdict::New) placed.emplace_back(row.name, row.group);
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(result.newGroups, c.newGroups);
        EXPECT_EQ(result.skippedCount, c.skipped);
    }
}

// Outlook's "Клиенты;VIP": a contact in each category, and the same number again in Клиенты is
// a duplicate there. A headerless file's first row gets its verdict like any other.
TEST_F(ContactImportTest, OutlooksCategoriesAndAHeaderlessFirstRowGetTheirVerdicts) {
    const ImportSource outlook =
        readImportSource(QStringLiteral("\"First Name\",\"Mobile Phone\",\"Categories\"\r\n"
                                        "\"Вера\",\"+7 916 555-00-01\",\"Клиенты;VIP\"\r\n"
                                        "\"Вера Д.\",\"8 916 555-00-01\",\"Клиенты\"\r\n")
                             .toUtf8(),
                         "outlook.csv");
    const ImportPlan planned = plan(outlook.records, {0, "Импорт", true});
    EXPECT_EQ(planned.newCount, 2);
    EXPECT_EQ(planned.duplicateCount, 1);
    ASSERT_EQ(planned.rows.size(), 3u);
    EXPECT_EQ(planned.rows[2].reason(), QStringLiteral("тот же номер в строке 2"));
    EXPECT_EQ(planned.newGroups, QStringList({"VIP"}));

    struct Case {
        const char* why;
        const char* text;
        int rows, skipped;
    };
    const Case cases[] = {
        {"an extension", "Вера;8 916 555-00-01 доб. 12\nГлеб;8 916 555-00-02\n", 2, 1},
        {"no number", "Вера;\nГлеб;8 916 555-00-02\n", 2, 1},
        {"Excel's sep= line is no row", "sep=;\nВера;8 916 555-00-01\nГлеб;8 916 555-00-02\n", 2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The bytes are UTF-8 without a mark and without a header, so the first line has to come
        // through as a contact.
        const ImportSource source = readImportSource(QByteArray(c.text), "list.csv");
        const ImportPlan result = plan(source.records, {0, "Импорт", true});
        EXPECT_EQ(int(result.rows.size()), c.rows);
        EXPECT_EQ(result.skippedCount, c.skipped);
        // Each row has exactly one verdict, so the counts add up to the rows and no line is lost
        // unseen.
        EXPECT_EQ(result.newCount + result.duplicateCount + result.skippedCount, c.rows);
    }
}

TEST_F(ContactImportTest, TheNewRowsAndGroupsAreWrittenTogether) {
    const ImportPlan result = plan({{2, "Вера", {"9161112233"}, {"VIP"}},
                                    {3, "Глеб", {"9162223344"}, {}},
                                    {4, "Иван", {"89161234567"}, {}}},
                                   {clients, {}, true});
    // Only contacts are counted: Вера and Глеб. The group VIP is written too but not included, and
    // Иван's number is a duplicate.
    EXPECT_EQ(book.importContacts(result), 2);

    // The snapshot is taken after a reopen, so that it holds what the import wrote.
    book.reopenContacts();
    const auto rows = book.snapshot()->rows();
    // The new group's id is given out during the import, so it is looked up by name for the
    // comparison below.
    const auto vip =
        std::find_if(rows.begin(), rows.end(), [](const ContactRow& r) { return r.name == "VIP"; });
    ASSERT_NE(vip, rows.end());
    EXPECT_EQ(vip->kod, 0);
    // Groups have kod 0 and are left out. In id order Иван from SetUp comes first, then the new
    // contacts in the order of the plan, their numbers stored as bare digits.
    const auto written = DiskProbe(path).select(
        QStringLiteral("SELECT kod, name, tel FROM kontakt WHERE kod <> 0 ORDER BY id"));
    const std::vector<QVariantList> expected = {
        {clients, "Иван", "79161234567"},
        {vip->id, "Вера", "79161112233"},
        {clients, "Глеб", "79162223344"},
    };
    EXPECT_EQ(written, expected);
}

// Each number is 903 and the index padded to seven digits, so index 5 gives 9030000005. All
// differ, and no row is a duplicate of another. The shared group is not in the book, so an import
// has to create it as well.
std::vector<ImportRecord> numbered(int count) {
    std::vector<ImportRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back({i + 1,
                           QStringLiteral("Клиент %1").arg(i),
                           {QStringLiteral("903%1").arg(i, 7, 10, QChar(u'0'))},
                           {"Оптовые"}});
    return records;
}

TEST_F(ContactImportTest, ACancelLeavesTheBookAsItWas) {
    const ImportPlan result = plan(numbered(1200), {clients, {}, true});
    int calls = 0;
    // The callback reports progress and returns false to stop. The list must be long enough for at
    // least three reports, or the cancel would never come; the total counts the contacts, not
    // their new group.
    const int written = book.importContacts(result, [&](int done, int total) {
        EXPECT_EQ(total, 1200);
        EXPECT_LE(done, total);
        return ++calls < 3;  // cancelled part way
    });
    EXPECT_EQ(written, 0);
    // After the refusal no further report may come.
    EXPECT_EQ(calls, 3);
    // The three rows are the two from SetUp and one the book had before; neither a contact nor the
    // group "Оптовые" may be left.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kontakt")), 3);
}

TEST_F(ContactImportTest, AFullDiskLeavesTheBookAsItWasAndSaysSo) {
    // The page limit belongs to a connection, so it is set through the book, which does the
    // import; the probe only reads the present size.
    const int pages = count(QStringLiteral("PRAGMA page_count"));
    // The engine may grow the file by one page more, not by the thousands of rows below.
    book.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 1), {});
    const ImportPlan result = plan(numbered(5000), {clients, {}, true});
    // FAIL() catches the case where the import goes through, which a check in the handler alone
    // would miss.
    try {
        book.importContacts(result);
        FAIL() << "the import should not fit";
    } catch (const BookError& error) {
        // The engine's own message, "database or disk is full", has to reach the text of the
        // error.
        EXPECT_TRUE(error.text().contains(QStringLiteral("full"))) << error.text().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kontakt")), 3);
    // The book still takes writes: nothing was left half done.
    book.execute(QStringLiteral("PRAGMA max_page_count = 1000000"), {});
    // All ten must be written, though the failed import had the same numbers: none of them may
    // have stayed behind.
    EXPECT_EQ(book.importContacts(plan(numbered(10), {clients, {}, true})), 10);
}

// What leaves one book as a file and comes into an empty one is the same book.
TEST_F(ContactImportTest, AnExportImportsIntoAnEmptyBookAsTheSameContacts) {
    const int partners = add(0, QStringLiteral("Партнёры; \"ООО\""));
    add(clients, QStringLiteral("Мария \"Маша\" Иванова"), QStringLiteral("79035550001"));
    add(partners, QStringLiteral("=СУММ(A1:A2)"), QStringLiteral("79035550002"));
    add(partners, QStringLiteral("Запятая, точка с запятой; и кавычка\""),
        QStringLiteral("79035550003"));
    // 218 characters, within the limit for a name but many times the length of one vCard line, so
    // it has to survive folding.
    add(generalGroup(), QStringLiteral("Очень длинное имя ") + QString(200, u'щ'),
        QStringLiteral("12125550100"));
    const auto original = contactsToExport(book.snapshot()->rows());

    struct Format {
        const char* file;
        QByteArray (*write)(const std::vector<ExportedContact>&);
    };
    // Both writers have the same signature, so one body serves both formats.
    for (const Format format :
         {Format{"contacts.csv", &contactsCsv}, Format{"contacts.vcf", &contactsVCard}}) {
        SCOPED_TRACE(format.file);
        // Each format gets a fresh book, or the second import would find nothing but duplicates.
        // The directory is declared before the book so that the book is destroyed first and its
        // file is closed when the directory is removed.
        QTemporaryDir other;
        ContactBook empty;
        empty.open(other.filePath(QStringLiteral("pelko.lst")));
        const ImportSource source =
            readImportSource(format.write(original), QString::fromLatin1(format.file));
        ASSERT_TRUE(source.problem.isEmpty()) << source.problem.toStdString();
        // "Импорт" serves only contacts whose record names no group.
        const ImportPlan result = planImport(source.records, {0, QStringLiteral("Импорт"), true},
                                             empty.snapshot()->rows());
        EXPECT_EQ(result.skippedCount, 0);
        // Only new rows are written, so a count equal to the original's also rules out duplicates.
        EXPECT_EQ(empty.importContacts(result), int(original.size()));
        empty.reopenContacts();
        const auto back = contactsToExport(empty.snapshot()->rows());
        ASSERT_EQ(back.size(), original.size());
        // Rows are compared by position, so the order has to come back as well as the contents.
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].group, original[i].group);
            EXPECT_EQ(back[i].name, original[i].name);
            EXPECT_EQ(back[i].tel, original[i].tel);
        }
    }
}

}  // namespace
}  // namespace pelikon
