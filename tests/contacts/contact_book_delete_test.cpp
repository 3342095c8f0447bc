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

// A book with every kind of row the delete rules tell apart. Names are unique so the outcome
// reads as the list of names left on disk.
class ContactBookDelete : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        ids["Общая"] = generalGroup();
        ids["общая"] = add(0, QStringLiteral("общая"));
        ids["Друзья"] = add(0, QStringLiteral("Друзья"));
        ids["Петя"] = add(ids["Друзья"], QStringLiteral("Петя"), QStringLiteral("79000000001"));
        ids["Вася"] = add(ids["Друзья"], QStringLiteral("Вася"), QStringLiteral("79000000002"));
        ids["Васин номер"] = add(ids["Вася"], QStringLiteral("Васин номер"), QStringLiteral("1"));
        ids["Пустая"] = add(0, QStringLiteral("Пустая"));
        ids["Коллеги"] = add(0, QStringLiteral("Коллеги"));
        ids["Общая (контакт)"] = add(ids["Коллеги"], QStringLiteral("Общая"), QStringLiteral("2"));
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
    std::vector<const char*> removed;
};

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
    for (const char* name : c.removed) std::erase(expected, ids.at(QString::fromUtf8(name)));

    const DeletePlan plan = book.planDeleteCurrent();
    EXPECT_EQ(plan.protectedRow, c.protectedRow);
    EXPECT_EQ(plan.isGroup, c.isGroup);
    EXPECT_EQ(plan.contactCount, c.contactCount);

    int reopened = 0;
    QObject::connect(&book, &ContactBook::contactsReopened, [&] { ++reopened; });
    book.deleteCurrent();

    EXPECT_EQ(idsOnDisk(), expected);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(book.recordCount(), int(expected.size()));
    EXPECT_EQ(book.current()->id, generalGroup());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ContactBookDeleteRule,
    ::testing::Values(DeleteCase{"Общая", true, true, 0, {}},
                      DeleteCase{"Общая (контакт)", true, false, 0, {}},
                      DeleteCase{"общая", false, true, 0, {"общая"}},
                      DeleteCase{"Пустая", false, true, 0, {"Пустая"}},
                      DeleteCase{"Петя", false, false, 0, {"Петя"}},
                      DeleteCase{
                          "Друзья", false, true, 3, {"Друзья", "Петя", "Вася", "Васин номер"}},
                      DeleteCase{"Вася", false, false, 1, {"Вася", "Васин номер"}},
                      DeleteCase{"Коллеги", false, true, 1, {"Коллеги", "Общая (контакт)"}}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST_F(ContactBookDelete, ACycleOfKodLinksIsDeletedWithoutRunningForever) {
    // Two rows that name each other; only a hand-edited file holds such a thing.
    const int a = add(0, QStringLiteral("A"));
    const int b = add(a, QStringLiteral("B"));
    book.execute(QStringLiteral("UPDATE kontakt SET kod = ? WHERE id = ?"), {b, a});
    book.reopenContacts();
    ASSERT_TRUE(book.locate(a));

    EXPECT_EQ(book.planDeleteCurrent().contactCount, 1);
    book.deleteCurrent();
    EXPECT_TRUE(
        DiskProbe(path)
            .select(QStringLiteral("SELECT id FROM kontakt WHERE id IN (%1, %2)").arg(a).arg(b))
            .empty());
}

TEST_F(ContactBookDelete, ARefusalRaisesTheEngineTextAndLeavesTheCursorAlone) {
    book.execute(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON kontakt "
                                "BEGIN SELECT RAISE(ABORT, 'удаление запрещено'); END"),
                 {});
    ASSERT_TRUE(book.locate(ids["Друзья"]));
    const QStringList before = DiskProbe(path).names();
    int reopened = 0;
    QObject::connect(&book, &ContactBook::contactsReopened, [&] { ++reopened; });

    try {
        book.deleteCurrent();
        FAIL() << "the trigger did not stop the delete";
    } catch (const BookError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("удаление запрещено"))) << e.what();
    }
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(book.current()->id, ids["Друзья"]);
    EXPECT_EQ(DiskProbe(path).names(), before);
}

}  // namespace
}  // namespace pelikon
