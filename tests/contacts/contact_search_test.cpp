// The contact search: which rows answer a text, and the walk over the contact cursor.
#include "contacts/core/contact_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "book_fixture.h"
#include "contacts/core/contact_book.h"

namespace pelikon {
namespace {

using test::BookTest;

TEST(AnswersSearch, ComparesTheWholeNameOrPhoneOfContactsOnly) {
    const QString noPhone;  // Null: a group
    struct Case {
        const char* why;
        ContactRow row;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"name", {2, 1, "Иван Петров", "79001234567"}, "Иван Петров", true},
        {"phone", {2, 1, "Иван Петров", "79001234567"}, "79001234567", true},
        {"phone with +", {2, 1, "Иван", "79001234567"}, "+79001234567", false},
        {"part of the phone", {2, 1, "Иван", "79001234567"}, "9001234567", false},
        {"first name alone", {2, 1, "Иван Петров", "79001234567"}, "Иван", false},
        {"letter case", {2, 1, "Иван", "79001234567"}, "иван", false},
        {"blanks are not trimmed", {2, 1, " Иван ", "79001234567"}, "Иван", false},
        {"a name of blanks", {2, 1, "   ", "79001234567"}, "   ", true},
        {"group by its name", {1, 0, "Общая", noPhone}, "Общая", false},
        {"row with an empty phone", {3, 1, "Пустой", ""}, "Пустой", false},
        {"regex text is literal", {2, 1, "Иван", "79001234567"}, ".*", false},
        {"regex name matched literally", {2, 1, "a.*[b]", "79001234567"}, "a.*[b]", true},
        {"SQL wildcards are literal", {2, 1, "Иван", "79001234567"}, "%", false},
        {"SQL text is literal", {2, 1, "Иван", "79001234567"}, "' OR '1'='1", false},
        {"quotes in the name", {2, 1, "\"Рога\" и 'копыта'", "7"}, "\"Рога\" и 'копыта'", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answersSearch(c.row, QString::fromUtf8(c.text)), c.found) << c.why;
    }
}

class ContactSearch : public BookTest {
  protected:
    // Runs a search for a fixed text, recording the record numbers walked.
    SearchOutcome search(const QString& text) {
        walked.clear();
        return searchContacts(
            book, [&] { return text; },
            [this](int record) {
                walked.push_back(record);
                // The cursor is on the record when the walk reports it.
                EXPECT_EQ(book.current()->id, book.snapshot()->at(record - 1).id);
                return true;
            });
    }
    int currentId() const { return book.current() ? book.current()->id : -1; }

    std::vector<int> walked;
};

TEST_F(ContactSearch, FindsTheFirstRowInTableOrderAndStaysOnIt) {
    const int general = generalGroup();
    const int friends = add(0, QStringLiteral("Друзья"));
    const int digits = add(friends, QStringLiteral("79005550000"), QStringLiteral("71112223344"));
    const int anna = add(general, QStringLiteral("Анна"), QStringLiteral("79005550000"));
    const int anna2 = add(friends, QStringLiteral("Анна"), QStringLiteral("79990001122"));
    const int blank = add(friends, QStringLiteral("   "), QStringLiteral("79991112233"));

    struct Case {
        const char* text;
        int id;  // -1: not found
    };
    const Case cases[] = {
        {"Анна", anna},           // of two with the same name, the first in table order
        {"79990001122", anna2},   // by phone
        {"79005550000", digits},  // a contact named with digits before the number's owner
        {"   ", blank},           // a name of blanks is a name
        {"Друзья", -1},           // groups are walked but never found
        {"анна", -1},             // case matters
        {"+79005550000", -1},     // phones are digits only
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        book.moveTo(3);
        const SearchOutcome outcome = search(text);
        if (c.id < 0) {
            EXPECT_EQ(outcome, SearchOutcome::NotFound) << c.text;
            // Every row was walked, and the cursor is back on the first.
            EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 4, 5, 6})) << c.text;
            EXPECT_EQ(currentId(), general) << c.text;
        } else {
            EXPECT_EQ(outcome, SearchOutcome::Found) << c.text;
            EXPECT_EQ(currentId(), c.id) << c.text;
            // The walk stopped at the row found.
            EXPECT_EQ(book.snapshot()->at(walked.back() - 1).id, c.id) << c.text;
        }
    }
}

TEST_F(ContactSearch, TheTextIsReadAfreshAtEveryRow) {
    const int anna = add(generalGroup(), QStringLiteral("Анна"), QStringLiteral("79001112233"));
    const int boris = add(generalGroup(), QStringLiteral("Борис"), QStringLiteral("79004445566"));
    (void)anna;
    QString text = QStringLiteral("Анна");
    // The user changes the text while the walk is on the general group: Анна, the next row,
    // is then compared with the new text and passed over.
    const SearchOutcome outcome = searchContacts(
        book, [&] { return text; },
        [&](int record) {
            if (record == 1) text = QStringLiteral("Борис");
            return true;
        });
    EXPECT_EQ(outcome, SearchOutcome::Found);
    EXPECT_EQ(currentId(), boris);
}

TEST_F(ContactSearch, AStoppedWalkStaysWhereItGotTo) {
    add(generalGroup(), QStringLiteral("Анна"), QStringLiteral("79001112233"));
    add(generalGroup(), QStringLiteral("Борис"), QStringLiteral("79004445566"));
    const int at = book.snapshot()->at(1).id;
    const SearchOutcome outcome = searchContacts(
        book, [] { return QStringLiteral("Борис"); }, [](int record) { return record < 2; });
    EXPECT_EQ(outcome, SearchOutcome::Stopped);
    EXPECT_EQ(currentId(), at);
}

TEST_F(ContactSearch, AContactWhoseGroupIsGoneIsStillFound) {
    const int group = add(0, QStringLiteral("Работа"));
    const int orphan = add(group, QStringLiteral("Сирота"), QStringLiteral("79001112233"));
    // Only a hand-made book loses a group under its contacts.
    book.execute(QStringLiteral("DELETE FROM kontakt WHERE id = ?"), {group});
    book.reopenContacts();

    EXPECT_EQ(search(QStringLiteral("Сирота")), SearchOutcome::Found);
    EXPECT_EQ(currentId(), orphan);
}

TEST_F(ContactSearch, AnEmptyBookFindsNothingAndWalksNothing) {
    book.execute(QStringLiteral("DELETE FROM kontakt"), {});
    book.reopenContacts();

    EXPECT_EQ(search(QStringLiteral("Общая")), SearchOutcome::NotFound);
    EXPECT_TRUE(walked.empty());
    EXPECT_FALSE(book.current());
}

TEST_F(ContactSearch, ACursorReopenedSmallerUnderTheWalkEndsIt) {
    for (int i = 0; i < 4; ++i)
        add(generalGroup(), QStringLiteral("К%1").arg(i), QStringLiteral("7900000000%1").arg(i));
    const SearchOutcome outcome = searchContacts(
        book, [] { return QStringLiteral("нет такого"); },
        [&](int record) {
            walked.push_back(record);
            if (record == 2) {
                book.execute(QStringLiteral("DELETE FROM kontakt WHERE kod <> 0"), {});
                book.reopenContacts();
            }
            return true;
        });
    EXPECT_EQ(outcome, SearchOutcome::NotFound);
    EXPECT_EQ(walked, (std::vector<int>{1, 2}));
    EXPECT_EQ(currentId(), generalGroup());
}

}  // namespace
}  // namespace pelikon
