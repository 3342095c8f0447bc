// The gateway's texts: field extraction, the balance in a sign-in reply, request addresses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error.h"
#include "gateway/core/extract_field.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"

namespace pelikon {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

TEST(ExtractField, FollowsTheFieldRules) {
    struct Case {
        const char* text;
        int n;
        const char* expected;
    };
    // Separators in a row count as one, so field 2 of "A||B" is B. A separator at the start still
    // leaves an empty first field, and one at the end an empty last field. A number below 1 gives
    // the first field and one past the end gives the last, so "A|B|C" with 9 is C.
    const Case cases[] = {
        {"A|B|C", 2, "B"},
        {"A||B", 2, "B"},
        {"|A|B", 1, ""},
        {"|A|B", 2, "A"},
        {"A|B|", 3, ""},
        {"A", 3, "A"},
        {"A|B|C", 0, "A"},
        {"A|B|C", -4, "A"},
        {"", 1, ""},
        {"", 5, ""},
        {"A|B|C", 3, "C"},
        {"A|B|C", 9, "C"},
        {"1.50|345", 2, "345"},
        {"A|||", 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractField(QString::fromUtf8(c.text), u'|', c.n), QString::fromUtf8(c.expected))
            << '"' << c.text << "\" n=" << c.n;
}

TEST(SignInReply, BalanceIsAWholeNumberOrZero) {
    struct Case {
        const char* reply;
        int expected;
    };
    // Leading spaces and a sign are accepted, but a single character after the digits makes the
    // reply 0, as does a number outside the int range. A result of 0 can thus mean an empty
    // account or an unreadable reply. The lowest int is written as a subtraction because
    // 2147483648 itself does not fit an int.
    const Case cases[] = {
        {"150", 150},
        {"0", 0},
        {"-3", -3},
        {"+42", 42},
        {"   7", 7},
        {"150\r\n", 0},  // anything after the digits
        {"7 ", 0},
        {"ERR1", 0},
        {"<html><body>Service unavailable</body></html>", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"99999999999999999999999", 0},
        {"-", 0},
        {"1e3", 0},
        {"\x01\x02\x7f", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(balanceFromReply(QString::fromLatin1(c.reply)), c.expected)
            << '"' << c.reply << '"';
}

TEST(GatewayAddress, EncodesEachValueAsPercentEncodedWindows1251) {
    struct Case {
        const char* base;
        const char* login;
        const char* expected;
    };
    // Each Cyrillic letter becomes one encoded byte, where UTF-8 would give two. A space turns
    // into %20 and a plus into %2B, while the asterisk and the characters - . _ ~ stay as they
    // are. The base is joined unchanged, so one that ends in a slash yields two slashes in a row.
    const Case cases[] = {
        {"http://gw.test", "user@mail.ru",
         "http://gw.test/shlus/shlus.asp?login=user%40mail.ru&pasw=p*1"},
        {"http://gw.test/", "a&b=c#d%e+f g",
         "http://gw.test//shlus/shlus.asp?login=a%26b%3Dc%23d%25e%2Bf%20g&pasw=p*1"},
        {"http://127.0.0.1:8080", "Иван",
         "http://127.0.0.1:8080/shlus/shlus.asp?login=%C8%E2%E0%ED&pasw=p*1"},
        {"http://gw.test", "", "http://gw.test/shlus/shlus.asp?login=&pasw=p*1"},
        {"http://gw.test", "a-b.c_d~e", "http://gw.test/shlus/shlus.asp?login=a-b.c_d~e&pasw=p*1"},
        {"http://gw.test", "№€", "http://gw.test/shlus/shlus.asp?login=%B9%88&pasw=p*1"},
    };
    for (const Case& c : cases) {
        const QByteArray address = gatewayAddress(
            QString::fromUtf8(c.base),
            {{"login", QString::fromUtf8(c.login)}, {"pasw", QStringLiteral("p*1")}});
        EXPECT_EQ(address, QByteArray(c.expected)) << c.login;
    }
}

// The refusal names the whole character and its code point, also one beyond 16 bits (an
// emoji is two UTF-16 units; half of it names nothing the user typed).
TEST(GatewayAddress, RefusesACharacterWindows1251CannotCarry) {
    // Where several characters cannot be encoded, the first is named: of the two in the first row,
    // the message has to mention U+65E5.
    const struct {
        const char* value;
        const char* named;
    } cases[] = {
        {"日本", "«日» (U+65E5)"},
        {"smile 😀", "«😀» (U+1F600)"},
        {"Ω", "«Ω» (U+03A9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_THAT(
            [&] {
                // The result is dropped because the call is expected to throw before there is one.
                gatewayAddress(QStringLiteral("http://gw.test"),
                               {{"login", QString::fromUtf8(c.value)}});
            },
            ThrowsMessage<Error>(AllOf(HasSubstr("нельзя передать"),
                                       HasSubstr(QString::fromUtf8(c.named).toStdString()))));
    }
}

TEST(SenderList, RebuildsFromAReplyAndSelectsWithinRange) {
    struct Case {
        const char* reply;
        QStringList expected;
    };
    // Empty names and repeats are left out and the order of first appearance is kept. Names are
    // compared whole, so "BA" survives next to "A", and spaces count, so the last row yields two
    // different names.
    const Case cases[] = {
        {"A|B|C", {"A", "B", "C"}}, {"A|B|C|", {"A", "B", "C"}},
        {"A||B", {"A", "B"}},       {"|A|B", {"A", "B"}},
        {"A|B|A", {"A", "B"}},      {"A|BA|C", {"A", "BA", "C"}},
        {"Info", {"Info"}},         {"Инфо| Инфо", {"Инфо", " Инфо"}},
    };
    for (const Case& c : cases) {
        SenderList list;
        list.rebuildFrom(QString::fromUtf8(c.reply));
        EXPECT_EQ(list.names(), c.expected) << c.reply;
    }

    SenderList list;
    list.rebuildFrom(QStringLiteral("A|B|C"));
    // The selections run one after another on the same list. A bad index clears the selection
    // instead of keeping the old one: after 2, selecting 5 gives -1. Index 3 equals the number of
    // names and is the first one out of range.
    for (const auto& [index, expected] :
         {std::pair{1, 1}, {2, 2}, {5, -1}, {3, -1}, {-1, -1}, {0, 0}}) {
        list.select(index);
        EXPECT_EQ(list.selected(), expected) << index;
    }
}

}  // namespace
}  // namespace pelikon
