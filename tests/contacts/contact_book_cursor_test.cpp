/*
 * Checks how the book's cursor over the kontakt rows behaves: what a statement with bound
 * parameters stores, when the cursor notices it, and how moving, locating and filtering change the
 * current row. The cursor works on rows loaded at the last reopening, so a bare execute reaches
 * the disk at once but the cursor only after reopenContacts. Tests compare the book's own answers
 * with the file as DiskProbe reads it and with the signals gathered in SignalLog.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include "book_fixture.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"

namespace pelikon {
namespace {

using test::BookTest;
using test::DiskProbe;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Records the book's signals in the order they come.
struct SignalLog {
    // Only signals emitted after construction are recorded, so the log is built once the starting
    // rows are in place. The handlers hold this log's address, so a copy would receive nothing.
    explicit SignalLog(ContactBook& book) {
        QObject::connect(&book, &ContactBook::contactsReopened, [this] { events << "reopened"; });
        QObject::connect(&book, &ContactBook::currentChanged, [this] { events << "current"; });
    }
    QStringList events;
};

using ContactBookExecute = BookTest;

// Quotes, comment marks, placeholder-like text and outer blanks must come back unchanged. Each
// name is read both through the cursor and from the disk, so a fault in one path cannot hide
// behind the other.
TEST_F(ContactBookExecute, StoresParameterValuesExactlyAsGiven) {
    const QString names[] = {
        QStringLiteral("Иван \"Грозный\""),
        QStringLiteral("O'Brien"),
        QStringLiteral("'; DROP TABLE kontakt; --"),
        QStringLiteral("\"\"\"; --"),
        QStringLiteral("? :name @p $1 %s"),
        QStringLiteral("  пробелы  "),
        QString(""),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const int id = add(0, name, QStringLiteral("79001234567"));
        ASSERT_TRUE(book.locate(id));
        EXPECT_EQ(book.current()->name, name);
        EXPECT_EQ(book.current()->tel, QStringLiteral("79001234567"));
        const auto rows = DiskProbe(path).select(
            QStringLiteral("SELECT name FROM kontakt WHERE id = %1").arg(id));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), name);
    }
    EXPECT_EQ(book.recordCount(), 1 + int(std::size(names)));
}

TEST_F(ContactBookExecute, GroupsReadANullNumberAndContactsTheirDigits) {
    const int group = add(0, QStringLiteral("Друзья"));
    const int contact = add(group, QStringLiteral("Петя"), QStringLiteral("79001234567"));

    ASSERT_TRUE(book.locate(group));
    EXPECT_TRUE(book.current()->tel.isNull());
    ASSERT_TRUE(book.locate(contact));
    EXPECT_EQ(book.current()->kod, group);
    EXPECT_EQ(book.current()->tel, QStringLiteral("79001234567"));
}

TEST_F(ContactBookExecute, TheCursorSeesAnInsertOnlyAfterReopeningAndThenStandsOnTheFirstRow) {
    const int friends = add(0, QStringLiteral("Друзья"));
    ASSERT_TRUE(book.locate(friends));
    SignalLog log(book);

    book.execute(QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES (?, ?, ?)"),
                 {friends, QStringLiteral("Петя"), QStringLiteral("79001234567")});
    // Two rows, the general group and the new one, were loaded before the insert; the third is on
    // disk but not yet among them.
    EXPECT_EQ(book.recordCount(), 2);
    EXPECT_EQ(book.current()->id, friends);
    EXPECT_TRUE(log.events.isEmpty());
    const int newId =
        DiskProbe(path).select(QStringLiteral("SELECT max(id) FROM kontakt"))[0][0].toInt();
    EXPECT_FALSE(book.locate(newId));

    book.reopenContacts();
    EXPECT_EQ(book.recordCount(), 3);
    EXPECT_EQ(book.current()->id, generalGroup());
    // Listeners hear of the new rows before they hear of the new current row.
    EXPECT_EQ(log.events, (QStringList{"reopened", "current"}));
    EXPECT_TRUE(book.locate(newId));
}

TEST_F(ContactBookExecute, TextsLongerThan255CharactersAreRefusedByTheEngine) {
    struct Case {
        const char* what;
        QString statement;
        QVariantList params;
        bool accepted;
    };
    const QString kontakt = QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES (0, ?, ?)");
    const QString report = QStringLiteral("INSERT INTO report (komu, txt) VALUES (?, ?)");
    // The limit counts characters, not bytes: 255 Cyrillic letters would take 510 bytes in UTF-8
    // and pass, while 256 Latin ones would take 256 and fail.
    const Case cases[] = {
        {"name 255", kontakt, {QString(255, QChar(u'ж')), QVariant()}, true},
        {"name 256", kontakt, {QString(256, QLatin1Char('x')), QVariant()}, false},
        {"name 256 cyrillic", kontakt, {QString(256, QChar(u'ж')), QVariant()}, false},
        {"tel 256", kontakt, {QStringLiteral("Петя"), QString(256, QLatin1Char('7'))}, false},
        {"komu 256", report, {QString(256, QLatin1Char('k')), QStringLiteral("Привет")}, false},
        {"txt 255", report, {QStringLiteral("Петя"), QString(255, QChar(u'я'))}, true},
        {"txt 256", report, {QStringLiteral("Петя"), QString(256, QChar(u'я'))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto countRows = [this] {
            return DiskProbe(path)
                .select(QStringLiteral(
                    "SELECT (SELECT count(*) FROM kontakt) + (SELECT count(*) FROM report)"))[0][0]
                .toInt();
        };
        const int before = countRows();
        if (c.accepted) {
            EXPECT_NO_THROW(book.execute(c.statement, c.params));
            EXPECT_EQ(countRows(), before + 1);
        } else {
            EXPECT_THAT([&] { book.execute(c.statement, c.params); },
                        ThrowsMessage<BookError>(HasSubstr("CHECK constraint failed")));
            EXPECT_EQ(countRows(), before);
        }
    }
}

// The missing table stops the statement before it can run; the engine's message must still reach
// the caller inside BookError.
TEST_F(ContactBookExecute, AStatementTheEngineCannotPrepareRaisesItsText) {
    EXPECT_THAT([&] { book.execute(QStringLiteral("INSERT INTO nowhere VALUES (?)"), {1}); },
                ThrowsMessage<BookError>(HasSubstr("no such table: nowhere")));
}

// Rows interleaved as a user adds them: contacts of two groups mixed, and an empty group.
class ContactBookCursor : public BookTest {
  protected:
    // The order of the add calls is the table order that the tests below expect, so moving a line
    // changes their lists.
    void SetUp() override {
        BookTest::SetUp();
        family = add(0, QStringLiteral("Семья"));
        work = add(0, QStringLiteral("Работа"));
        mom = add(family, QStringLiteral("Мама"), QStringLiteral("79000000001"));
        boss = add(work, QStringLiteral("Начальник"), QStringLiteral("79000000002"));
        dad = add(family, QStringLiteral("Папа"), QStringLiteral("79000000003"));
        empty = add(0, QStringLiteral("Пустая"));
        sister = add(family, QStringLiteral("Сестра"), QStringLiteral("79000000004"));
    }
    int family = 0, work = 0, mom = 0, boss = 0, dad = 0, empty = 0, sister = 0;
};

TEST_F(ContactBookCursor, RecordNumbersFollowTableOrderAndOutOfRangeNumbersAreIgnored) {
    const std::vector<int> tableOrder = {generalGroup(), family, work,  mom,
                                         boss,           dad,    empty, sister};
    ASSERT_EQ(book.recordCount(), int(tableOrder.size()));
    SignalLog log(book);
    for (int n = 1; n <= book.recordCount(); ++n) {
        book.moveTo(n);
        EXPECT_EQ(book.current()->id, tableOrder[n - 1]) << n;
    }
    EXPECT_EQ(log.events.size(), book.recordCount());

    log.events.clear();
    // Numbers run from 1 to 8, so 0, -1 and 9 all miss, and the cursor stays on row 8 where the
    // loop left it.
    for (int n : {0, -1, book.recordCount() + 1}) book.moveTo(n);
    EXPECT_EQ(book.current()->id, sister);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(ContactBookCursor, LocateFindsEveryRowByIdAndStaysSilentOnTheCurrentRow) {
    SignalLog log(book);
    // These ids sit at rows 8, 4, 3 and 1, so the search cannot rely on going forward. The last
    // one sets up the silent case below.
    for (int id : {sister, mom, work, generalGroup()}) {
        ASSERT_TRUE(book.locate(id));
        EXPECT_EQ(book.current()->id, id);
    }
    EXPECT_EQ(log.events.size(), 4);

    log.events.clear();
    EXPECT_TRUE(book.locate(generalGroup()));
    EXPECT_FALSE(book.locate(sister + 100));
    EXPECT_EQ(book.current()->id, generalGroup());
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(ContactBookCursor, AGroupFilterHoldsExactlyTheGroupsContactsInTableOrder) {
    struct Case {
        const char* what;
        int group;
        std::vector<int> contacts;
    };
    // Group 0 selects the groups themselves, since their kod is 0, and the general group is one of
    // them.
    const Case cases[] = {
        {"family", family, {mom, dad, sister}},
        {"work", work, {boss}},
        {"empty group", empty, {}},
        {"roots", 0, {generalGroup(), family, work, empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on the same row, which lies outside every filter but that of work, so
        // landing on the first match can be seen.
        ASSERT_TRUE(book.locate(boss));
        book.setGroupFilter(c.group);
        EXPECT_EQ(book.filter(), QStringLiteral("kod = %1").arg(c.group));
        ASSERT_EQ(book.recordCount(), int(c.contacts.size()));
        EXPECT_EQ(book.current().has_value(), !c.contacts.empty());
        if (!c.contacts.empty()) {
            EXPECT_EQ(book.current()->id, c.contacts.front());
        }
        for (int n = 1; n <= book.recordCount(); ++n) {
            book.moveTo(n);
            EXPECT_EQ(book.current()->id, c.contacts[n - 1]);
        }
        // The loop has ended on the last match, and clearing must keep that row: for family it is
        // sister, row 3 under the filter and row 8 without it.
        book.clearFilter();
        EXPECT_TRUE(book.filter().isEmpty());
        EXPECT_EQ(book.recordCount(), 8);
        // The row reached while filtering stays current; with none, the first row is.
        EXPECT_EQ(book.current()->id, c.contacts.empty() ? generalGroup() : c.contacts.back());
    }
}

TEST_F(ContactBookCursor, AGroupsNumbersComeInTableOrderAndLeaveTheCursorUnfiltered) {
    struct Case {
        const char* what;
        int group;
        QStringList numbers;
        int currentAfter;
    };
    // Signals expected below: 5 for family (1 + 3 + 1), 3 for work and 2 for the empty group.
    const Case cases[] = {
        {"family", family, {"79000000001", "79000000003", "79000000004"}, sister},
        {"work", work, {"79000000002"}, boss},
        {"empty group", empty, {}, generalGroup()},
    };
    SignalLog log(book);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The group's row is current before the call but not after it: collecting walks the shared
        // cursor and does not put it back.
        ASSERT_TRUE(book.locate(c.group));
        log.events.clear();

        EXPECT_EQ(book.collectGroupNumbers(c.group), c.numbers);

        EXPECT_TRUE(book.filter().isEmpty());
        EXPECT_EQ(book.recordCount(), 8);
        EXPECT_EQ(book.current()->id, c.currentAfter);
        // The filter, each record visited, and the filter cleared: the tree sees every move.
        EXPECT_EQ(log.events.size(), 1 + c.numbers.size() + 1);
    }
}

TEST_F(ContactBookCursor, LocateWhileFilteredReachesOnlyRowsInsideTheFilter) {
    book.setGroupFilter(family);
    EXPECT_TRUE(book.locate(dad));
    EXPECT_EQ(book.current()->id, dad);
    // boss belongs to another group, and the family row itself has kod 0, so neither matches; a
    // failed locate keeps both the row and the filter.
    EXPECT_FALSE(book.locate(boss));
    EXPECT_FALSE(book.locate(family));
    EXPECT_EQ(book.current()->id, dad);
    EXPECT_EQ(book.filter(), QStringLiteral("kod = %1").arg(family));
}

TEST_F(ContactBookCursor, ReopeningDropsTheFilter) {
    book.setGroupFilter(family);
    // The filter showed 3 rows; reopening brings back all 8 and the first row, so a caller that
    // still wants the filter must set it again.
    book.reopenContacts();
    EXPECT_TRUE(book.filter().isEmpty());
    EXPECT_EQ(book.recordCount(), 8);
    EXPECT_EQ(book.current()->id, generalGroup());
}

}  // namespace
}  // namespace pelikon
