// The editor's lines and the one-line message made of them.
#include "messaging/core/message_lines.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

TEST(JoinLines, PutsOneSpaceBeforeEachLineOnceTextExists) {
    struct Case {
        QStringList lines;
        const char* expected;
    };
    const Case cases[] = {
        {{"Привет", "мир"}, "Привет мир"},
        {{"", "abc"}, "abc"},  // empty lines at the start vanish
        {{"", "", "abc"}, "abc"},
        {{"abc", ""}, "abc "},  // an empty line at the end leaves its space
        {{"abc", "", ""}, "abc  "},
        {{"a", "", "b"}, "a  b"},  // an empty line in the middle too
        {{"", " ", "a"}, "  a"},   // a line of a space is text
        {{"a", "b", "c"}, "a b c"},
        {{""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinLines(c.lines), QString::fromUtf8(c.expected))
            << c.lines.join(u'|').toStdString();
}

TEST(SplitLines, EachLineBreakEndsOneLine) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},  // a Windows line break is one break
        {"a\rb", {"a", "b"}},
        {"a\xe2\x80\xa8"
         "b",
         {"a", "b"}},  // line separator
        {"a\xe2\x80\xa9"
         "b",
         {"a", "b"}},  // paragraph separator
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"\n", {"", ""}},
        {"\r\nabc", {"", "abc"}},
        {"a b\tc", {"a b\tc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitLines(QString::fromUtf8(c.text)), c.expected)
            << QString::fromUtf8(c.text).toUtf8().toPercentEncoding().toStdString();
    }
}

TEST(SplitLines, AWindowsLineBreakBecomesOneSpace) {
    EXPECT_EQ(JoinLines(SplitLines(QStringLiteral("Привет\r\nмир\r\n"))),
              QStringLiteral("Привет мир "));
}

// A template typed in where the user writes is kept apart from the words around it.
TEST(SeparatedInsertion, KeepsAnInsertedTextApartFromTheWordsAroundIt) {
    struct Case {
        const char* before;
        const char* inserted;
        const char* after;
        const char* expected;
    };
    const Case cases[] = {
        {"Другой текст", "Здравствуйте!", "", " Здравствуйте!"},
        {"Другой текст ", "Здравствуйте!", "", "Здравствуйте!"},
        {"", "Здравствуйте!", "", "Здравствуйте!"},
        {"", "Здравствуйте!", "Анна", "Здравствуйте! "},
        {"Привет", "Скидка", "до пятницы", " Скидка "},
        {"Привет\n", "Скидка", " всем", "Скидка"},
        {"Привет", "Строка 1\nСтрока 2", "", "\nСтрока 1\nСтрока 2"},
        {"Привет, ", "Анна", "!", "Анна"},
        {"Привет", "", "мир", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeparatedInsertion(QString::fromUtf8(c.before), QString::fromUtf8(c.inserted),
                                     QString::fromUtf8(c.after)),
                  QString::fromUtf8(c.expected))
            << c.before << '|' << c.inserted << '|' << c.after;
}

}  // namespace
}  // namespace pelikon
