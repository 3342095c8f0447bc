// The characters, SMS and input limit that the send dialog shows while the user types.
#include "messaging/core/message_metrics.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

// Feeds editor lines, the transliteration switch and a recipient count to MessageMetrics and
// compares the finished panel texts and the input limit with a table. The lines are joined first
// and transliterated if the switch is on; the length of that text, divided by the SMS size and
// rounded down, plus one, gives the SMS per recipient. A second table sets a total against a
// balance in forecastBalance. The last test ties the two together: the number in the SMS panel is
// the total the forecast is meant to receive.
QString repeat(int count, char16_t letter) {
    return QString(count, QChar(letter));
}

struct Case {
    const char* name;
    QStringList lines;
    bool translit;
    int recipients;
    QString charactersPanel;
    QString smsPanel;
    // Counted in typed characters, not in transliterated ones: 235 letters "щ" become 470
    // characters, yet the limit is 235.
    int maxLength;
};

QString plain(int n) {
    return QStringLiteral("Символов: %1").arg(n);
}
// Here n is the length after transliteration: "Щи" has two letters but counts 3, since "щ" turns
// into two characters.
QString latin(int n) {
    return QStringLiteral("Символов: %1 (в транслите)").arg(n);
}
// The number covers all recipients together, so it is 0 when there are none, even for a long text.
QString sms(int n) {
    return QStringLiteral("SMS: %1").arg(n);
}

TEST(MessageMetrics, CountsCharactersSmsAndLimit) {
    // An SMS count grows when the length reaches the size, not when it passes it: 69 characters
    // give 69 / 70 + 1 = 1, and 70 give 2. With the switch on and a transliterated length of 470
    // or more, the limit becomes the length of the joined typed text, but at most 470. So 234 "щ"
    // and "ab" give 236, lines of 118 and 117 "щ" give 235 and a space, 236, and 500 Latin letters
    // give 470.
    const Case cases[] = {
        // Switch off: the text as it is, a new SMS every 70 characters, limit 205.
        {"off empty", {}, false, 1, "Символов: 0", "SMS: 1", 205},
        {"off one empty line", {""}, false, 1, plain(0), sms(1), 205},
        {"off 69", {repeat(69, u'a')}, false, 1, plain(69), sms(1), 205},
        {"off 70", {repeat(70, u'a')}, false, 1, plain(70), sms(2), 205},
        {"off 71", {repeat(71, u'a')}, false, 1, plain(71), sms(2), 205},
        {"off 139", {repeat(139, u'a')}, false, 1, plain(139), sms(2), 205},
        {"off 140", {repeat(140, u'a')}, false, 1, plain(140), sms(3), 205},
        {"off 205", {repeat(205, u'a')}, false, 1, plain(205), sms(3), 205},
        {"off 209", {repeat(209, u'a')}, false, 1, plain(209), sms(3), 205},
        {"off longer than the limit", {repeat(300, u'a')}, false, 1, plain(300), sms(5), 205},
        {"off Cyrillic not transliterated", {repeat(70, u'щ')}, false, 1, plain(70), sms(2), 205},
        {"off 12 recipients", {repeat(75, u'ж')}, false, 12, plain(75), sms(24), 205},
        {"off group of 5", {repeat(200, u'a')}, false, 5, plain(200), sms(15), 205},
        {"off no recipients", {repeat(100, u'a')}, false, 0, plain(100), sms(0), 205},
        {"off no recipients empty", {}, false, 0, plain(0), sms(0), 205},
        // Lines are joined with one space each before counting.
        {"off 35+34 on two lines",
         {repeat(35, u'a'), repeat(34, u'a')},
         false,
         1,
         plain(70),
         sms(2),
         205},
        {"off leading empty line", {"", repeat(69, u'a')}, false, 1, plain(69), sms(1), 205},
        {"off trailing empty line", {repeat(69, u'a'), ""}, false, 1, plain(70), sms(2), 205},

        // Switch on: the transliterated text, a new SMS every 160, limit 470.
        {"on empty", {}, true, 1, latin(0), sms(1), 470},
        {"on Щи", {"Щи"}, true, 1, "Символов: 3 (в транслите)", "SMS: 1", 470},
        {"on Привет мир", {"Привет", "мир"}, true, 1, latin(10), sms(1), 470},
        {"on 159", {repeat(159, u'a')}, true, 1, latin(159), sms(1), 470},
        {"on 160", {repeat(160, u'a')}, true, 1, latin(160), sms(2), 470},
        {"on 161", {repeat(161, u'a')}, true, 1, latin(161), sms(2), 470},
        {"on 319", {repeat(319, u'a')}, true, 1, latin(319), sms(2), 470},
        {"on 320", {repeat(320, u'a')}, true, 1, latin(320), sms(3), 470},
        {"on 79 ш + a = 159", {repeat(79, u'ш') + "a"}, true, 1, latin(159), sms(1), 470},
        {"on 80 ш = 160", {repeat(80, u'ш')}, true, 1, latin(160), sms(2), 470},
        {"on hard signs vanish", {repeat(200, u'ъ')}, true, 1, latin(0), sms(1), 470},
        {"on no recipients", {"Щи"}, true, 0, latin(3), sms(0), 470},
        // The limit follows the transliterated length once it reaches 470.
        {"on 234 щ = 468", {repeat(234, u'щ')}, true, 1, latin(468), sms(3), 470},
        {"on 234 щ + a = 469", {repeat(234, u'щ') + "a"}, true, 1, latin(469), sms(3), 470},
        {"on 235 щ = 470", {repeat(235, u'щ')}, true, 1, latin(470), sms(3), 235},
        {"on 234 щ + ab = 470", {repeat(234, u'щ') + "ab"}, true, 1, latin(470), sms(3), 236},
        {"on 300 щ = 600", {repeat(300, u'щ')}, true, 1, latin(600), sms(4), 300},
        {"on 235 щ over two lines",
         {repeat(117, u'щ'), repeat(117, u'щ')},
         true,
         1,
         latin(469),
         sms(3),
         470},
        {"on 236 щ over two lines",
         {repeat(118, u'щ'), repeat(117, u'щ')},
         true,
         1,
         latin(471),
         sms(3),
         236},
        {"on 470 latin, 2 recipients", {repeat(470, u'a')}, true, 2, latin(470), sms(6), 470},
        {"on 469 latin + щ", {repeat(469, u'a') + "щ"}, true, 1, latin(471), sms(3), 470},
        {"on 500 latin", {repeat(500, u'a')}, true, 1, latin(500), sms(4), 470},
        {"on 470 latin, 500 recipients",
         {repeat(470, u'a')},
         true,
         500,
         latin(470),
         "SMS: 1500",
         470},
    };
    for (const Case& c : cases) {
        const MessageMetricsResult result = MessageMetrics(c.lines, c.translit, c.recipients);
        // Whole panel texts are compared, so a change of wording fails here as much as a wrong
        // count does.
        EXPECT_EQ(result.charactersPanel, c.charactersPanel) << c.name;
        EXPECT_EQ(result.smsPanel, c.smsPanel) << c.name;
        EXPECT_EQ(result.maxLength, c.maxLength) << c.name;
    }
}

}  // namespace
}  // namespace pelikon

namespace pelikon {
namespace {

TEST(BalanceForecast, TellsWhatRemainsOrWhatIsMissing) {
    struct Row {
        const char* what;
        // No value means the balance is not known, which is different from 0: an unknown balance
        // gives an empty text and no shortfall, while 0 with a total of 12 reports 12 missing.
        std::optional<int> balance;
        qint64 total;
        QString text;
        bool shortfall;
    };
    // A shortfall begins only when the total is greater than the balance: 12 against 12 leaves 0,
    // and 13 against 12 lacks 1. In the last row the missing number, 3000000000 - 10, does not fit
    // in an int, so the subtraction has to be done in 64 bits.
    const Row rows[] = {
        {"unknown balance", std::nullopt, 3, QString(), false},
        {"plenty", 150, 3, QStringLiteral("Останется: 147 SMS"), false},
        {"exactly the balance", 12, 12, QStringLiteral("Останется: 0 SMS"), false},
        {"one short", 12, 13, QStringLiteral("Не хватает 1 SMS"), true},
        {"empty account", 0, 12, QStringLiteral("Не хватает 12 SMS"), true},
        {"nobody to send to", 5, 0, QStringLiteral("Останется: 5 SMS"), false},
        // A group of thousands with long texts goes past the int range.
        {"beyond int", 10, qint64(3'000'000'000), QStringLiteral("Не хватает 2999999990 SMS"),
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const BalanceForecast forecast = forecastBalance(row.balance, row.total);
        EXPECT_EQ(forecast.text, row.text);
        EXPECT_EQ(forecast.shortfall, row.shortfall);
    }
}

TEST(BalanceForecast, TheTotalIsWhatTheSmsPanelCounts) {
    // 75 characters need 75 / 70 + 1 = 2 SMS, times 12 recipients is 24. If the panel and smsTotal
    // drifted apart, the forecast would contradict the count shown beside it.
    const MessageMetricsResult metrics = MessageMetrics({QString(75, u'ж')}, false, 12);
    EXPECT_EQ(metrics.smsPanel, QStringLiteral("SMS: 24"));
    EXPECT_EQ(metrics.smsTotal, 24);
}

}  // namespace
}  // namespace pelikon
