/*
 * Checks which rows deleteCurrent takes from the kontakt table, and that planDeleteCurrent
 * describes the deletion correctly beforehand. The fixture builds a tree through kod; a
 * parameterised test then locates a row, reads the plan, deletes, and compares the ids left on
 * disk with those expected to stay. Two more tests cover a row with id 0 and a deletion the engine
 * refuses. Success reopens the cursor on the first row, while a refusal leaves it where it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <vector>

#include "book_fixture.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"

namespace pelikon {
namespace {

using test::BookTest;
using test::DiskProbe;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// A book with every kind of row the delete rules tell apart. Each row has a key of its own, so
// the outcome reads as the list of rows left on disk.
class ContactBookDelete : public BookTest {
  protected:
    // Parents must be added before their children, because each child stores the parent's id as
    // kod. A key not yet filled would read as 0 and turn the child into a group.
    void SetUp() override {
        BookTest::SetUp();
        ids["Общая"] = generalGroup();
        ids["общая"] = add(0, QStringLiteral("общая"));
        ids["Друзья"] = add(0, QStringLiteral("Друзья"));
        ids["Петя"] = add(ids["Друзья"], QStringLiteral("Петя"), QStringLiteral("79000000001"));
        ids["Вася"] = add(ids["Друзья"], QStringLiteral("Вася"), QStringLiteral("79000000002"));
        // A row under a contact: it goes with the whole group, yet stays when only its parent is
        // deleted.
        ids["Васин номер"] = add(ids["Вася"], QStringLiteral("Васин номер"), QStringLiteral("1"));
        ids["Пустая"] = add(0, QStringLiteral("Пустая"));
        ids["Коллеги"] = add(0, QStringLiteral("Коллеги"));
        ids["Общая (контакт)"] = add(ids["Коллеги"], QStringLiteral("Общая"), QStringLiteral("2"));
        ids["Иван"] = add(ids["Коллеги"], QStringLiteral("Иван"), QStringLiteral("79000000004"));
        ids["Под общей"] = add(ids["Общая (контакт)"], QStringLiteral("Под общей"));
        ids["Отдел"] = add(0, QStringLiteral("Отдел"));
        ids["Сектор"] = add(ids["Отдел"], QStringLiteral("Сектор"));
        // Protected and two levels down, it keeps both Сектор and Отдел in place when the group is
        // deleted; deleting Сектор by itself still removes that one row.
        ids["Общая (в секторе)"] = add(ids["Сектор"], QStringLiteral("Общая"));
        ids["Оля"] = add(ids["Отдел"], QStringLiteral("Оля"), QStringLiteral("79000000005"));
        ids["Маша"] = add(ids["Общая"], QStringLiteral("Маша"), QStringLiteral("79000000003"));
        // Move away from the first row, so reopening is seen in the cursor.
        ASSERT_TRUE(book.locate(ids["Маша"]));
    }

    std::map<QString, int> ids;
};

struct DeleteCase {
    const char* row;
    bool protectedRow;
    bool isGroup;
    int contactCount;
    bool asks;  // the user confirms first
    // Keys of the rows that go, the chosen one included if it goes too. Коллеги loses only Иван:
    // the protected contact, the row under it and the group above it stay, so contactCount is 1
    // with three rows below the group.
    std::vector<const char*> removed;
};

// GoogleTest finds this by argument lookup and prints the row's key in place of raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.row;
}

class ContactBookDeleteRule : public ContactBookDelete,
                              public ::testing::WithParamInterface<DeleteCase> {
  protected:
    std::vector<int> idsOnDisk() const {
        std::vector<int> result;
        for (const auto& row : DiskProbe(path).select(QStringLiteral("SELECT id FROM kontakt")))
            result.push_back(row[0].toInt());
        return result;
    }
};

TEST_P(ContactBookDeleteRule, RemovesWhatThePlanSaysAndReopensTheCursor) {
    const DeleteCase& c = GetParam();
    ASSERT_TRUE(book.locate(ids.at(QString::fromUtf8(c.row))));
    std::vector<int> expected = idsOnDisk();
    // std::erase keeps the order of the rest, so the lists can be compared element by element. A
    // mistyped key makes at throw instead of adding an entry.
    for (const char* name : c.removed) std::erase(expected, ids.at(QString::fromUtf8(name)));

    const DeletePlan plan = book.planDeleteCurrent();
    EXPECT_EQ(plan.protectedRow, c.protectedRow);
    EXPECT_EQ(plan.isGroup, c.isGroup);
    EXPECT_EQ(plan.contactCount, c.contactCount);
    EXPECT_EQ(plan.needsConfirmation(), c.asks);

    int reopened = 0;
    QObject::connect(&book, &ContactBook::contactsReopened, [&] { ++reopened; });
    book.deleteCurrent();

    EXPECT_EQ(idsOnDisk(), expected);
    // Holds for protected rows too: nothing is removed, but the cursor is still reopened.
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(book.recordCount(), int(expected.size()));
    EXPECT_EQ(book.current()->id, generalGroup());
}

// Rows named "Общая" stay wherever they are, with what hangs under them and the rows that lead
// up to them. A contact goes alone, even with rows under it: only a group asks and takes rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, ContactBookDeleteRule,
    ::testing::Values(
        DeleteCase{"Общая", true, true, 0, false, {}},
        DeleteCase{"Общая (контакт)", true, false, 0, false, {}},
        DeleteCase{"общая", false, true, 0, false, {"общая"}},
        DeleteCase{"Пустая", false, true, 0, false, {"Пустая"}},
        DeleteCase{"Петя", false, false, 0, false, {"Петя"}},
        DeleteCase{"Друзья", false, true, 3, true, {"Друзья", "Петя", "Вася", "Васин номер"}},
        DeleteCase{"Вася", false, false, 0, false, {"Вася"}},
        DeleteCase{"Коллеги", false, true, 1, true, {"Иван"}},
        DeleteCase{"Отдел", false, true, 1, true, {"Оля"}},
        DeleteCase{"Сектор", false, false, 0, false, {"Сектор"}}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST_F(ContactBookDelete, ARowWithIdZeroDoesNotTakeTheGroupsWithItsGroup) {
    // Only a hand-edited file holds an id 0; kod 0 still means a group, not a row below it.
    const int a = add(0, QStringLiteral("A"));
    // The new row has id 0 and its parent is A. A walk down from it that looked for kod 0 would
    // find every group, so the deletion must not go that way.
    book.execute(QStringLiteral("INSERT INTO kontakt (id, kod, name) VALUES (0, ?, ?)"),
                 {a, QStringLiteral("Ноль")});
    book.reopenContacts();
    ASSERT_TRUE(book.locate(a));
    const QStringList before = DiskProbe(path).names();

    EXPECT_EQ(book.planDeleteCurrent().contactCount, 1);
    book.deleteCurrent();
    QStringList expected = before;
    expected.removeAll(QStringLiteral("A"));
    expected.removeAll(QStringLiteral("Ноль"));
    EXPECT_EQ(DiskProbe(path).names(), expected);
}

TEST_F(ContactBookDelete, ARefusalRaisesTheEngineTextAndLeavesTheCursorAlone) {
    // The trigger aborts any delete on the table, so all four rows, Друзья and the three below it,
    // must stay.
    book.execute(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON kontakt "
                                "BEGIN SELECT RAISE(ABORT, 'удаление запрещено'); END"),
                 {});
    ASSERT_TRUE(book.locate(ids["Друзья"]));
    const QStringList before = DiskProbe(path).names();
    int reopened = 0;
    QObject::connect(&book, &ContactBook::contactsReopened, [&] { ++reopened; });

    EXPECT_THAT([&] { book.deleteCurrent(); },
                ThrowsMessage<BookError>(HasSubstr("удаление запрещено")));
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(book.current()->id, ids["Друзья"]);
    EXPECT_EQ(DiskProbe(path).names(), before);
}

}  // namespace
}  // namespace pelikon
