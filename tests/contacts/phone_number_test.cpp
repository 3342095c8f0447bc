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

// What a phone's or a web page's copy brings along with the digits: direction marks, zero-width
// spaces, word joiners, byte order marks, narrow no-break spaces and the whole dash family.
TEST(NormalisePhone, TakesInvisibleMarksAndEveryDashForDressing) {
    const char16_t* const writings[] = {
        u"\u202A+7 916 123-45-67\u202C",          // left-to-right embedding, pop
        u"\u200E+7 916 123 45 67\u200F",          // left-to-right and right-to-left marks
        u"+7\u200B916\u200B1234567",              // zero-width spaces
        u"+7\u20609161234567",                    // word joiner
        u"\uFEFF89161234567",                     // a byte order mark kept in a cell
        u"+7\u00AD916\u00AD1234567",              // soft hyphens
        u"+7\u202F916\u202F123\u202F45\u202F67",  // narrow no-break spaces
        u"8\u2011916\u2011123\u20114567",         // non-breaking hyphens
        u"8\u2010916\u2012123\u20144567",         // hyphen, figure dash, em dash
        u"8\u2015916\u2212123\u201345\u201367",   // horizontal bar, minus sign, en dash
    };
    for (const char16_t* written : writings) {
        const QString text = QString::fromUtf16(written);
        const PhoneNumber number = normalisePhone(text);
        EXPECT_TRUE(number.ok()) << text.toStdString();
        EXPECT_EQ(number.digits, QStringLiteral("79161234567")) << text.toStdString();
    }
    // Marks are dressing, not digits: letters stay refused, marks alone are no number.
    EXPECT_EQ(normalisePhone(u"\u202A+7 916 ABC-45-67\u202C").problem, PhoneProblem::Letters);
    EXPECT_EQ(normalisePhone(u"\u200B\u2060\uFEFF").problem, PhoneProblem::Empty);
}

TEST(PreferredPhones, PutsMarkedMobilesFirstThenMobileNumbersThenTheRest) {
    struct Case {
        std::initializer_list<const char*> marked, others, expected;
    };
    const Case cases[] = {
        {{}, {"8 495 123-45-67", "8 916 123-45-67"}, {"8 916 123-45-67", "8 495 123-45-67"}},
        {{"+7 495 000-00-00"},
         {"8 495 123-45-67", "8 916 123-45-67"},
         {"+7 495 000-00-00", "8 916 123-45-67", "8 495 123-45-67"}},
        {{},
         {"123", "8 903 111 22 33", "8 905 000 00 00"},
         {"8 903 111 22 33", "8 905 000 00 00", "123"}},
        {{}, {"8 495 123-45-67"}, {"8 495 123-45-67"}},
    };
    for (const Case& c : cases) {
        QStringList marked, others, expected;
        for (const char* p : c.marked) marked.append(QString::fromUtf8(p));
        for (const char* p : c.others) others.append(QString::fromUtf8(p));
        for (const char* p : c.expected) expected.append(QString::fromUtf8(p));
        EXPECT_EQ(preferredPhones(marked, others), expected);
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
