// Who a message goes to: the book's current row read as one contact or a whole group.
#include "messaging/core/recipients.h"

#include <gtest/gtest.h>

#include "contacts/book_fixture.h"
#include "contacts/core/contact_snapshot.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

// Each recipient as "NAME TEL", to compare whole lists at once.
QStringList listed(const std::vector<Recipient>& people) {
    QStringList list;
    // A recipient without a name comes out with a leading space, as in " 79161234567", and the
    // rows for typed numbers below expect exactly that.
    for (const Recipient& person : people) list << person.name + u' ' + person.number;
    return list;
}

class RecipientsTest : public test::BookTest {
  protected:
    void SetUp() override {
        // An override replaces the base version, so the base set-up has to be called by hand, and
        // before the first add().
        BookTest::SetUp();
        // An entry added under 0 without a number serves as a group here. The returned id is used
        // both as the parent of later contacts and as the row to locate.
        friends = add(0, QStringLiteral("Друзья"));
        work = add(0, QStringLiteral("Работа"));
        // Interleaved, so table order and group order differ from insertion by group.
        ivan = add(friends, QStringLiteral("Иван"), QStringLiteral("79001112233"));
        add(work, QStringLiteral("Начальник"), QStringLiteral("79005556677"));
        add(friends, QStringLiteral("Пётр"), QStringLiteral("79004445566"));
        add(friends, QStringLiteral("Анна"), QStringLiteral("79007778899"));
        empty = add(0, QStringLiteral("Пустая"));
    }
    // GoogleTest makes a new fixture object for each test, so these ids belong to the rows of the
    // running test only.
    int friends = 0, work = 0, ivan = 0, empty = 0;
};

TEST_F(RecipientsTest, AContactOrEveryContactOfAGroupInTableOrder) {
    struct Case {
        const char* what;
        int row;
        bool group;
        QString caption;
        QString numbers;
        int count;
        QStringList people;
    };
    // A group with nobody in it still gives recipients, with a count of 0 and an empty numbers
    // string, so a caller has to check the count and not only whether there is a value. The
    // general group counts 0 although other groups hold four contacts. The friends come in the
    // order they were added; by name "Анна" would be first.
    const Case cases[] = {
        {"contact",
         ivan,
         false,
         QStringLiteral("Иван (+79001112233)"),
         QStringLiteral("79001112233,"),
         1,
         {QStringLiteral("Иван 79001112233")}},
        {"group",
         friends,
         true,
         QStringLiteral("Группа : Друзья (контактов 3)"),
         QStringLiteral("79001112233,79004445566,79007778899,"),
         3,
         {QStringLiteral("Иван 79001112233"), QStringLiteral("Пётр 79004445566"),
          QStringLiteral("Анна 79007778899")}},
        {"one contact",
         work,
         true,
         QStringLiteral("Группа : Работа (контактов 1)"),
         QStringLiteral("79005556677,"),
         1,
         {QStringLiteral("Начальник 79005556677")}},
        {"empty group",
         empty,
         true,
         QStringLiteral("Группа : Пустая (контактов 0)"),
         QString(),
         0,
         {}},
        {"general group",
         generalGroup(),
         true,
         QStringLiteral("Группа : Общая (контактов 0)"),
         QString(),
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recipients are read from the row the book stands on, so it has to be moved there
        // first.
        ASSERT_TRUE(book.locate(c.row));
        const std::optional<Recipients> recipients = recipientsOfCurrentRow(book);
        ASSERT_TRUE(recipients.has_value());
        EXPECT_EQ(recipients->group, c.group);
        EXPECT_EQ(recipients->caption, c.caption);
        EXPECT_EQ(recipients->numbers, c.numbers);
        EXPECT_EQ(recipients->count, c.count);
        EXPECT_EQ(listed(recipients->people), c.people);
        // Collecting a group must not leave the book filtered, or whoever reads it next would see
        // only some of its rows.
        EXPECT_TRUE(book.filter().isEmpty());
    }
}

// The command line finds the same recipients among the rows, with the same people, and typed
// numbers come without names.
TEST_F(RecipientsTest, TheCommandLineNamesThePeopleTheDialogWould) {
    // These lookups search a copied list of rows by name, so unlike the dialog's way they need no
    // current row.
    const std::vector<ContactRow> rows = book.snapshot()->rows();
    struct Case {
        const char* what;
        RecipientLookup lookup;
        QString caption;
        QStringList people;
    };
    // Typed numbers are brought to one form: the leading 8 of "8 916 123-45-67" becomes 7, and the
    // ten digits of "9031112233" get a 7 in front.
    const Case cases[] = {
        {"group",
         recipientsOfGroup(rows, QStringLiteral("Друзья")),
         QStringLiteral("Группа : Друзья (контактов 3)"),
         {QStringLiteral("Иван 79001112233"), QStringLiteral("Пётр 79004445566"),
          QStringLiteral("Анна 79007778899")}},
        {"contact",
         recipientsOfContact(rows, QStringLiteral("Пётр")),
         QStringLiteral("Пётр (+79004445566)"),
         {QStringLiteral("Пётр 79004445566")}},
        {"numbers",
         recipientsOfNumbers({QStringLiteral("8 916 123-45-67"), QStringLiteral("9031112233")}),
         QStringLiteral("Номера : 2"),
         {QStringLiteral(" 79161234567"), QStringLiteral(" 79031112233")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.lookup.recipients.has_value()) << c.lookup.problem.toStdString();
        const Recipients& recipients = *c.lookup.recipients;
        EXPECT_EQ(recipients.caption, c.caption);
        EXPECT_EQ(listed(recipients.people), c.people);
        EXPECT_EQ(recipients.count, int(recipients.people.size()));
        // The string is rebuilt from the people, so the numbers sent and the people shown must
        // agree in content and order, with a comma after each number.
        QString numbers;
        for (const Recipient& person : recipients.people) numbers += person.number + u',';
        EXPECT_EQ(recipients.numbers, numbers);
    }
}

// One number goes once, however it is written and however often a group holds it: the gateway
// charges every copy. The count follows; blank entries (a trailing comma) are no number.
TEST_F(RecipientsTest, ANumberGoesOnceHoweverItIsWrittenOrHeld) {
    // Three contacts share two numbers. The first holder of a repeated number is the one kept, so
    // "Вера" stays and "Вера снова" is dropped.
    const int twice = add(0, QStringLiteral("Дважды"));
    add(twice, QStringLiteral("Вера"), QStringLiteral("79161234567"));
    add(twice, QStringLiteral("Вера (рабочий)"), QStringLiteral("79031112233"));
    add(twice, QStringLiteral("Вера снова"), QStringLiteral("79161234567"));
    // The last row of the table reads the current row while the array is being built, so the book
    // has to stand on the group before that.
    ASSERT_TRUE(book.locate(twice));
    // Taken after the contacts are added, so that the rows include the new group.
    const std::vector<ContactRow> rows = book.snapshot()->rows();
    struct Case {
        const char* what;
        std::optional<Recipients> recipients;
        QStringList people;
        int repeats;
    };
    // Repeats count the copies dropped, not the numbers affected: three spellings of one number
    // give 2, and the blank entry adds nothing.
    const Case cases[] = {
        {"three spellings and a trailing comma",
         recipientsOfNumbers({QStringLiteral("8 916 123-45-67"),
                              QStringLiteral("+7 (916) 123-45-67"), QStringLiteral("9161234567"),
                              QStringLiteral(" ")})
             .recipients,
         {QStringLiteral(" 79161234567")},
         2},
        {"a group holding a number twice, on the command line",
         recipientsOfGroup(rows, QStringLiteral("Дважды")).recipients,
         {QStringLiteral("Вера 79161234567"), QStringLiteral("Вера (рабочий) 79031112233")},
         1},
        {"the same group from the tree",
         recipientsOfCurrentRow(book),
         {QStringLiteral("Вера 79161234567"), QStringLiteral("Вера (рабочий) 79031112233")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.recipients.has_value());
        EXPECT_EQ(listed(c.recipients->people), c.people);
        EXPECT_EQ(c.recipients->count, int(c.people.size()));
        EXPECT_EQ(c.recipients->repeats, c.repeats);
        // Every number ends with a comma, so counting commas counts the numbers that would be
        // sent.
        EXPECT_EQ(c.recipients->numbers.count(u','), c.people.size());
    }
    // The blank entry does not make this a list: with one number left, the caption is that number
    // and not a count.
    EXPECT_EQ(recipientsOfNumbers({QStringLiteral("79161234567"), QString()}).recipients->caption,
              QStringLiteral("+79161234567"));
}

// The stop list left out while a group is collected, as leaveOutStopped() leaves it out of one
// collected whole: the same people, counts and request, the designed caption kept.
TEST_F(RecipientsTest, AGroupCollectedWithTheStopListIsTheGroupWithoutIt) {
    const int twice = add(0, QStringLiteral("Дважды"));
    add(twice, QStringLiteral("Вера"), QStringLiteral("79161234567"));
    add(twice, QStringLiteral("Вера (рабочий)"), QStringLiteral("79031112233"));
    add(twice, QStringLiteral("Вера снова"), QStringLiteral("79161234567"));
    // The id is kept because this contact is also collected alone below, where stopping its number
    // leaves nobody to send to.
    const int anna = add(twice, QStringLiteral("Анна"), QStringLiteral("79007778899"));
    const QString stoppedTwice = QStringLiteral("79161234567");
    const QString stoppedOnce = QStringLiteral("79007778899");
    // The lists cover nobody stopped, a number held once, a number held twice, both together, and
    // a number the group does not hold. The one held twice matters most, as it could be counted as
    // a repeat, as stopped, or as both.
    const QSet<QString> lists[] = {{},
                                   {stoppedOnce},
                                   {stoppedTwice},
                                   {stoppedTwice, stoppedOnce},
                                   {QStringLiteral("79990000000")}};
    for (const int row : {twice, anna}) {
        for (const QSet<QString>& stopList : lists) {
            SCOPED_TRACE(QStringList(stopList.begin(), stopList.end()).join(u',').toStdString());
            ASSERT_TRUE(book.locate(row));
            std::optional<Recipients> whole = recipientsOfCurrentRow(book);
            ASSERT_TRUE(whole.has_value());
            // This changes the recipients in place, which is why they are not const here.
            leaveOutStopped(*whole, stopList);
            // The row is located again so that both collections start from the same place,
            // whatever the first did to the book's position.
            ASSERT_TRUE(book.locate(row));
            const std::optional<Recipients> collected = recipientsOfCurrentRow(book, stopList);
            ASSERT_TRUE(collected.has_value());
            EXPECT_EQ(listed(collected->people), listed(whole->people));
            EXPECT_EQ(collected->numbers, whole->numbers);
            EXPECT_EQ(collected->count, whole->count);
            // No figure is fixed for the stopped and the repeats: the test only demands that both
            // ways arrive at the same one.
            EXPECT_EQ(collected->stopped, whole->stopped);
            EXPECT_EQ(collected->repeats, whole->repeats);
            EXPECT_EQ(collected->caption, whole->caption);
        }
    }
}

TEST_F(RecipientsTest, ANameIsTakenAsItStands) {
    // Chained QString::arg() calls would take the "%1" inside the name for a marker and put the
    // contact count there, so the caption has to be built without reading the name again.
    const int group = add(0, QStringLiteral("%1 \"кавычки\" %2"));
    add(group, QStringLiteral("%1"), QStringLiteral("79000000000"));
    ASSERT_TRUE(book.locate(group));
    EXPECT_EQ(recipientsOfCurrentRow(book)->caption,
              QStringLiteral("Группа : %1 \"кавычки\" %2 (контактов 1)"));
}

}  // namespace
}  // namespace pelikon
