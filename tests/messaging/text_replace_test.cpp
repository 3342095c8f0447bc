// Replacing every occurrence of a text: left to right, no overlap, no rescanning.
#include "messaging/core/text_replace.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

TEST(ReplaceAll, ReplacesEachOccurrenceOnceFromLeftToRight) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"a?b?c", "?", "*1", "a*1b*1c"},
        {"??", "?", "*1", "*1*1"},                       // at both ends, side by side
        {"aaa", "aa", "b", "ba"},                        // no overlap: the search goes on behind
        {"aaaa", "aa", "b", "bb"},                       //
        {"abab", "ab", "ba", "baba"},                    // "ab" formed across the seam is kept
        {"x", "x", "xx", "xx"},                          // replacement holding the pattern
        {"aba", "a", "aba", "abababa"},                  //
        {"a&b&", "&", "", "ab"},                         // empty replacement deletes
        {"abc", "abc", "", ""},                          //
        {"abc", "", "X", "abc"},                         // empty pattern
        {"", "", "X", ""},                               //
        {"", "a", "b", ""},                              // empty text
        {"A", "a", "b", "A"},                            // case-sensitive
        {"Щщ", "щ", "sh", "Щsh"},                        //
        {"ab", "abc", "x", "ab"},                        // pattern longer than the text
        {"SMS: 24", "SMS: ", "", "24"},                  //
        {"a b  c", " ", "%20", "a%20b%20%20c"},          //
        {"не подключен", " ", "%20", "не%20подключен"},  //
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern),
                             QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << '"' << c.text << "\" \"" << c.pattern << "\" -> \"" << c.replacement << '"';
}

}  // namespace
}  // namespace pelikon
