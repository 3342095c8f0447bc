// Numbers as people write them, brought to the book's form or told why they cannot be.
#include "contacts/core/phone_number.h"

#include <gtest/gtest.h>

#include <QSet>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

TEST(NormalisePhone, BringsEveryRussianWritingToTheBooksDigits) {
    const char* const writings[] = {
        "79161234567",
        "+79161234567",
        "89161234567",
        "9161234567",
        "8 916 123-45-67",
        "+7 (916) 123-45-67",
        "7-916-123-45-67",
        "8(916)1234567",
        "+7.916.123.45.67",
        "  +7 916 123 45 67  ",
        "(916) 123-45-67",
        "+7\u00A0916\u00A0123\u00A045\u00A067",  // no-break spaces, as Excel writes them
        "+7 916 123\u201345\u201367",            // en dashes
        "\t8-916-123-45-67\t",
        "(+7) 916 123 45 67",
    };
    for (const char* written : writings) {
        const PhoneNumber number = normalisePhone(QString::fromUtf8(written));
        EXPECT_TRUE(number.ok()) << written;
        EXPECT_EQ(number.digits, QStringLiteral("79161234567")) << written;
    }
}

TEST(NormalisePhone, KeepsTheCountryDigitThatIsWritten) {
    struct Case {
        const char* written;
        const char* digits;
    };
    const Case cases[] = {
        {"+1 212 555 1234", "12125551234"},  // the "+" names the country digit, whatever it is
        {"+3 801 234 5678", "38012345678"},
        {"+8 916 123 45 67", "89161234567"},  // with "+" an 8 is the country digit as written
        {"38012345678", "38012345678"},       // eleven digits: the first is the country's
        {"8800 555 35 35", "78005553535"},    // 8 800: the domestic form of 7 800
        {"4951234567", "74951234567"},        // ten digits: a Russian number
    };
    for (const Case& c : cases) {
        const PhoneNumber number = normalisePhone(QString::fromUtf8(c.written));
        EXPECT_TRUE(number.ok()) << c.written;
        EXPECT_EQ(number.digits, QString::fromUtf8(c.digits)) << c.written;
    }
}

TEST(NormalisePhone, TellsWhyANumberCannotGoIntoTheBook) {
    struct Case {
        const char* written;
        PhoneProblem problem;
    };
    const Case cases[] = {
        {"", PhoneProblem::Empty},
        {"   ", PhoneProblem::Empty},
        {"+", PhoneProblem::Empty},
        {"-- ( ) .", PhoneProblem::Empty},
        {"нет", PhoneProblem::Letters},
        {"+7 916 123-45-67 доб. 12", PhoneProblem::Letters},
        {"8 916 123 45 67 (моб)", PhoneProblem::Letters},
        {"79161234567, 79031112233", PhoneProblem::Letters},
        {"7916123456#", PhoneProblem::Letters},
        {"+7 916 123 45 67 ::: +7 903 111 22 33", PhoneProblem::Letters},
        {"++79161234567", PhoneProblem::Letters},
        {"7+9161234567", PhoneProblem::Letters},
        // The spreadsheet's apostrophe is the table reader's to drop.
        {"'+79161234567", PhoneProblem::Letters},
        {"٧٩١٦١٢٣٤٥٦٧", PhoneProblem::Letters},  // digits of another script
        {"123-45-67", PhoneProblem::TooShort},
        {"916123456", PhoneProblem::TooShort},
        {"+7 916 123 45 6", PhoneProblem::TooShort},
        {"+9161234567", PhoneProblem::TooShort},  // with "+" the country digit is wanted too
        {"8 916 123 45 678", PhoneProblem::TooLong},
        {"791612345678", PhoneProblem::TooLong},
        {"+7 916 123 45 678", PhoneProblem::TooLong},  // Russia's plan, one digit too many
        {"+380 44 123 4567", PhoneProblem::Foreign},
        {"+49 30 1234 5678", PhoneProblem::Foreign},
        {"+375 29 123-45-67", PhoneProblem::Foreign},
    };
    for (const Case& c : cases) {
        const PhoneNumber number = normalisePhone(QString::fromUtf8(c.written));
        EXPECT_EQ(number.problem, c.problem) << c.written;
        EXPECT_FALSE(number.ok()) << c.written;
        EXPECT_TRUE(number.digits.isEmpty()) << c.written;
    }
}

TEST(PhoneProblemText, GivesEachProblemItsOwnRussianReason) {
    EXPECT_TRUE(phoneProblemText(PhoneProblem::None).isEmpty());
    EXPECT_EQ(phoneProblemText(PhoneProblem::TooShort), QStringLiteral("слишком короткий номер"));
    QSet<QString> reasons;
    for (PhoneProblem problem : {PhoneProblem::Empty, PhoneProblem::Letters, PhoneProblem::TooShort,
                                 PhoneProblem::TooLong, PhoneProblem::Foreign}) {
        const QString reason = phoneProblemText(problem);
        EXPECT_FALSE(reason.isEmpty());
        // Written to follow a name in the preview: lower case, no full stop.
        EXPECT_TRUE(reason.front().isLower()) << reason.toStdString();
        EXPECT_FALSE(reason.endsWith(u'.')) << reason.toStdString();
        reasons.insert(reason);
    }
    EXPECT_EQ(reasons.size(), 5);
}

}  // namespace
}  // namespace pelikon
