// Money in the buying dialog: prices read in the regional format, exact four-place totals,
// their shortest text, whole numbers and the shop address.
#include <gtest/gtest.h>

#include <QLocale>

#include "gateway/core/currency.h"
#include "gateway/core/number_text.h"
#include "gateway/core/shop_address.h"

namespace pelikon {
namespace {

// Price text, quantity, separator, then the total's shortest text or nullptr when the price
// does not read.
struct TotalCase {
    const char* price;
    qint64 quantity;
    const char* point;
    const char* total;
};

TEST(Currency, TotalsAreExactInFourPlaces) {
    // Prices are held as whole ten-thousandths, so 1,5 is 15000 and three of them are exactly
    // 45000. A price is rounded to four places before it is multiplied: 1,23456 becomes 1,2346 and
    // twice that is 2,4692, whereas rounding the product would give 2,4691. The range is checked
    // after rounding too: a fraction of 58065 becomes 5807 and just fits, while 58075 becomes 5808
    // and is refused.
    const TotalCase cases[] = {
        {"1,5", 3, ",", "4,5"},
        {"0,75", 2, ",", "1,5"},
        {"0,75", 4, ",", "3"},
        {"1,50", 0, ",", "0"},
        {"2", 1, ",", "2"},
        {"0,1", 3, ",", "0,3"},  // 0.30000000000000004 in binary floating point
        {"0,0001", 9999, ",", "0,9999"},
        {"1.5", 3, ".", "4.5"},
        {"1,5", 3, ".", nullptr},  // the other separator does not read
        {"1.5", 3, ",", nullptr},
        {"1 000,5", 1, ",", nullptr},  // no thousands separators
        {"  1,25 ", 2, ",", "2,5"},
        {"+1,25", 2, ",", "2,5"},
        {"-1,25", 2, ",", "-2,5"},
        {",5", 3, ",", "1,5"},
        {"5,", 3, ",", "15"},
        {"", 1, ",", nullptr},
        {",", 1, ",", nullptr},
        {"-", 1, ",", nullptr},
        {"abc", 1, ",", nullptr},
        {"1,5,0", 1, ",", nullptr},
        {"1e3", 1, ",", nullptr},
        // Beyond four places: half away from zero.
        {"0,00005", 1, ",", "0,0001"},
        {"0,00004999", 1, ",", "0"},
        {"1,23456", 1, ",", "1,2346"},
        {"1,23455", 1, ",", "1,2346"},
        {"1,23454", 1, ",", "1,2345"},
        {"-1,23455", 1, ",", "-1,2346"},
        {"0,99995", 1, ",", "1"},
        {"1,23456", 2, ",", "2,4692"},  // rounded before multiplying
        // The edge of the four-place range.
        {"922337203685477,5807", 1, ",", "922337203685477,5807"},
        {"922337203685477,5808", 1, ",", nullptr},
        {"922337203685477,58065", 1, ",", "922337203685477,5807"},
        {"922337203685477,58075", 1, ",", nullptr},
        {"-922337203685477,5807", 1, ",", "-922337203685477,5807"},
        {"99999999999999999999", 1, ",", nullptr},
    };
    for (const TotalCase& c : cases) {
        const QString point = QString::fromLatin1(c.point);
        const std::optional<Currency> price = readCurrency(QString::fromUtf8(c.price), point);
        SCOPED_TRACE(testing::Message() << '"' << c.price << "\" x " << c.quantity);
        // A null total marks a price that must be refused, and there is nothing to multiply then.
        if (c.total == nullptr) {
            EXPECT_FALSE(price.has_value());
            continue;
        }
        ASSERT_TRUE(price.has_value());
        // Multiplying can fail on its own when the product leaves the range, so it returns an
        // optional as well.
        const std::optional<Currency> total = multiplied(*price, c.quantity);
        ASSERT_TRUE(total.has_value());
        EXPECT_EQ(shortestText(*total, point), QString::fromUtf8(c.total));
    }
}

TEST(Currency, AProductBeyondTheRangeIsRefused) {
    // This is 2 to the power of 62. Doubled it is 2 to the power of 63, one more than a qint64 can
    // hold.
    const Currency big{std::numeric_limits<qint64>::max() / 2 + 1};
    EXPECT_FALSE(multiplied(big, 2).has_value());
    EXPECT_EQ(multiplied(Currency{-15000}, 3), Currency{-45000});
    // The lowest value has no positive counterpart in a qint64, so writing it as a minus sign and
    // a negated number would overflow.
    EXPECT_EQ(shortestText(Currency{std::numeric_limits<qint64>::min()}, QStringLiteral(",")),
              QStringLiteral("-922337203685477,5808"));
}

TEST(Currency, TheSeparatorFollowsTheDefaultLocale) {
    // A default-constructed QLocale is a copy of the current default. The default belongs to the
    // whole process, so it is put back at the end for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(regionalDecimalPoint(), QStringLiteral(","));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(regionalDecimalPoint(), QStringLiteral("."));
    QLocale::setDefault(before);
}

TEST(WholeNumber, ReadsOnlyWholeNumbersInTheIntRange) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The same shapes are accepted as in a sign-in reply, but a text that does not read gives no
    // value here, which keeps it apart from a real 0. Leading zeros do not make a number octal:
    // "0150" is 150.
    const Case cases[] = {
        {"150", 150},
        {"0150", 150},
        {"00", 0},
        {"  7", 7},
        {"-3", -3},
        {"+12", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"7 ", std::nullopt},
        {"150\r\n", std::nullopt},
        {"abc", std::nullopt},
        {"12x", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wholeNumber(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ConversionErrors, NameTheTextThatDidNotRead) {
    // The text appears in the message exactly as it was given, within single quotes.
    EXPECT_EQ(notIntegerText(QStringLiteral("abc")),
              QStringLiteral("'abc' is not a valid integer value."));
    EXPECT_EQ(notFloatingPointText(QStringLiteral("1.5")),
              QStringLiteral("'1.5' is not a valid floating point value."));
}

TEST(ShopAddress, CarriesTheTotalTheCodeAndTheLoginEncoded) {
    // The total arrives as finished text, so its decimal comma has to be encoded as %2C. The code
    // is written straight after the digits 111, so 7 gives 1117 and 345 gives 111345.
    EXPECT_EQ(shopAddress(QStringLiteral("http://shop.example"), QStringLiteral("4,5"), 7,
                          QStringLiteral("a&b=c@mail.example")),
              QStringLiteral("http://shop.example/page.asp?page=shopin&sid=1&price=4%2C5"
                             "&sids=1117&email=a%26b%3Dc%40mail.example"));
    // A login with spaces and Cyrillic letters is encoded like any other, one Windows-1251 byte
    // per letter and %20 for the space.
    EXPECT_EQ(shopAddress(QStringLiteral("http://shop.example"), QStringLiteral("3"), 345,
                          QStringLiteral("не подключен")),
              QStringLiteral("http://shop.example/page.asp?page=shopin&sid=1&price=3"
                             "&sids=111345&email=%ED%E5%20%EF%EE%E4%EA%EB%FE%F7%E5%ED"));
}

}  // namespace
}  // namespace pelikon
