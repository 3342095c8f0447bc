// The send dialog's preview, worked out without a window: what each phone shows, each text's
// count and the whole send's, for a text the same for everyone and for a personal one; and the
// question asked before a personal send.
#include "messaging/core/send_preview.h"

#include <gtest/gtest.h>

#include "messaging/core/personal_message.h"
#include "messaging/core/translit.h"
#include "support/people.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::groupOf;

// The second recipient has no name, so a personal text either needs its fallback or cannot be
// filled.
const std::vector<Recipient> kThree = {
    {QStringLiteral("79161112233"), QStringLiteral("Анна")},
    {QStringLiteral("79031112233"), QString()},
    {QStringLiteral("79261112233"), QStringLiteral("Борис")},
};

TEST(DeliveredText, IsWhatThePhoneShowsAfterTheRequestsEscaping) {
    // The expected text has been through both steps: the escaping, then the gateway turning its
    // marks back. An ampersand is lost on the way while the spaces around it stay. In "**2*" the
    // inner *2 becomes =, giving "*=*"; *3 is no mark and passes unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Как дела? a=b & c"), QStringLiteral("Как дела? a=b  c")},
        // What the user typed as the gateway's own marks turns back as well.
        {QStringLiteral("код *1, ответ *2"), QStringLiteral("код ?, ответ =")},
        {QStringLiteral("**2*"), QStringLiteral("*=*")},
        {QStringLiteral("*3 && *"), QStringLiteral("*3  *")},
        {QString(), QString()},
    };
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(deliveredText(typed), shown) << typed.toStdString();
}

TEST(SendPreview, APlainTextIsOneTextForEveryRecipientCountedAsItGoesOut) {
    struct Case {
        const char* what;
        QString typed;
        bool translit;
        QString shown;
        int characters;
        int sms;
    };
    // In the first case 18 is the length of the typed text, newline and ampersand included; the
    // phone shows 17, as the ampersand is dropped. Seventy Cyrillic letters are one past the 69
    // that fit one SMS. Eighty щ become two Latin letters each, 160 in all, one past the 159 that
    // fit.
    const Case cases[] = {
        {"translit, lines joined", QStringLiteral("Привет?\nмир & всем"), true,
         QStringLiteral("Privet? mir  vsem"), 18, 1},
        {"Cyrillic over one SMS", QString(70, u'ж'), false, QString(70, u'ж'), 70, 2},
        {"translit over one SMS", QString(80, u'щ'), true, ToTranslit(QString(80, u'щ')),
         int(ToTranslit(QString(80, u'щ')).size()), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SendPreview preview = previewSend(groupOf(kThree), c.typed, c.translit);
        EXPECT_FALSE(preview.personal);
        EXPECT_TRUE(preview.problem.isEmpty());
        // One item stands for the whole group, so its sms is the price per recipient and smsTotal
        // multiplies it: three people at two SMS make 6.
        ASSERT_EQ(preview.items.size(), 1u);
        EXPECT_EQ(preview.items[0].caption, QStringLiteral("Группа : Клиенты (контактов 3)"));
        EXPECT_EQ(preview.items[0].text, c.shown);
        EXPECT_EQ(preview.items[0].characters, c.characters);
        EXPECT_EQ(preview.items[0].sms, c.sms);
        EXPECT_EQ(preview.recipients, 3);
        EXPECT_EQ(preview.smsTotal, 3 * c.sms);
    }
}

TEST(SendPreview, AnEmptyTextIsSaidToBeEmptyWithoutAText) {
    // Spaces and line breaks alone count as empty. The number of recipients stays known although
    // no item is built.
    for (const QString& typed : {QString(), QStringLiteral(" \n ")}) {
        const SendPreview preview = previewSend(groupOf(kThree), typed, false);
        EXPECT_TRUE(preview.emptyText);
        EXPECT_TRUE(preview.items.empty());
        EXPECT_EQ(preview.recipients, 3);
    }
    EXPECT_FALSE(previewSend(groupOf(kThree), QStringLiteral("Привет"), false).emptyText);
}

TEST(SendPreview, AnEmptyGroupStillShowsTheTextAndCostsNothing) {
    const SendPreview preview = previewSend(groupOf({}), QStringLiteral("Привет"), false);
    ASSERT_EQ(preview.items.size(), 1u);
    EXPECT_EQ(preview.items[0].text, QStringLiteral("Привет"));
    // The text is still measured as one SMS; the total is 0 because there is no recipient to
    // multiply it by.
    EXPECT_EQ(preview.items[0].sms, 1);
    EXPECT_EQ(preview.recipients, 0);
    EXPECT_EQ(preview.smsTotal, 0);
}

TEST(SendPreview, APersonalTextIsFilledForEachRecipientWithItsFallback) {
    for (const bool translit : {false, true}) {
        SCOPED_TRACE(translit ? "translit" : "Cyrillic");
        const SendPreview preview =
            previewSend(groupOf(kThree), QStringLiteral("{имя|Клиент}, скидка = 10%!"), translit);
        EXPECT_TRUE(preview.personal);
        EXPECT_TRUE(preview.problem.isEmpty());
        // The nameless second recipient gets the fallback in the text, while the caption shows the
        // bare number.
        const QString names[] = {QStringLiteral("Анна"), QStringLiteral("Клиент"),
                                 QStringLiteral("Борис")};
        const QString captions[] = {QStringLiteral("Анна (+79161112233)"),
                                    QStringLiteral("+79031112233"),
                                    QStringLiteral("Борис (+79261112233)")};
        ASSERT_EQ(preview.items.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const QString filled = names[i] + QStringLiteral(", скидка = 10%!");
            // Transliteration comes after filling, so names and the fallback turn into Latin
            // letters too.
            const QString shown = translit ? ToTranslit(filled) : filled;
            EXPECT_EQ(preview.items[i].caption, captions[i]);
            EXPECT_EQ(preview.items[i].text, shown);
            // The = counts as one character although the request carries it as *2, so the count
            // equals the shown length.
            EXPECT_EQ(preview.items[i].characters, shown.size());
            EXPECT_EQ(preview.items[i].sms, 1);
        }
        EXPECT_EQ(preview.recipients, 3);
        EXPECT_EQ(preview.smsTotal, 3);
    }
}

// Only the first few texts are shown, but the total is every recipient's own count.
TEST(SendPreview, APersonalTextShowsTheFirstFiveAndCountsEveryone) {
    std::vector<Recipient> people;
    for (int i = 1; i <= 7; ++i)
        people.push_back({QStringLiteral("7916000000%1").arg(i), QStringLiteral("Имя%1").arg(i)});
    people.back().name = QString(62, u'я');  // 70 characters: the last text takes two SMS
    const SendPreview preview =
        previewSend(groupOf(people), QStringLiteral("Привет, {имя}"), false);
    ASSERT_EQ(preview.items.size(), std::size_t(kPreviewPeople));
    EXPECT_EQ(preview.items[4].caption, QStringLiteral("Имя5 (+79160000005)"));
    EXPECT_EQ(preview.items[4].text, QStringLiteral("Привет, Имя5"));
    EXPECT_EQ(preview.recipients, 7);
    // Six texts of one SMS and one of two make 8. The long one is the seventh, outside the five
    // shown, so a total summed from the items would give 5.
    EXPECT_EQ(preview.smsTotal, 8);
}

// The send dialog counts while the user types what the preview and the plan count: each
// recipient's own filled text for a personal one, the one rule for any other.
TEST(SmsTotal, IsThePreviewsFigureForEveryKindOfText) {
    const QString sale = QStringLiteral(
        "Здравствуйте, {имя}! Скидка 10% до пятницы. Ждём вас в салоне");  // 61 characters
    // The sale text has 56 characters around the placeholder, so these names make texts of 69, 75,
    // 58, 78 and 71 characters. The first just fits one SMS, and 1 + 2 + 1 + 2 + 2 gives the 8
    // below; changing a name can change that total.
    std::vector<Recipient> five;
    for (const char* name : {"Смирнова Анна", "Кузнецова Екатерина", "Ян", "Александрова Маргарита",
                             "Воробьёва Ольга"})
        five.push_back({QStringLiteral("7916000000%1").arg(five.size()), QString::fromUtf8(name)});
    struct Case {
        const char* what;
        Recipients recipients;
        QString typed;
        bool translit;
        qint64 total;
    };
    // In the fallback case 60 letters plus the names make 64, 76 and 65, hence 1 + 2 + 1. In the
    // case counted as sent, 155 plus "Anna" is 159 and plus "Shuka" is 160: Щ becomes two letters,
    // so the length must be taken after transliteration. The plain text of 70 takes two SMS for
    // each of five people.
    const Case cases[] = {
        // Three of the names push their texts past 69 characters.
        {"names push three texts into a second SMS", groupOf(five), sale, false, 8},
        {"transliterated, every text fits one", groupOf(five), sale, true, 5},
        {"a fallback counts for the nameless", groupOf(kThree),
         QString(60, u'ж') + QStringLiteral("{имя|уважаемый клиент}"), false, 1 + 2 + 1},
        // Names as long, but not once transliterated: "Shuka" takes its text to 160.
        {"each name counted as sent", groupOf({{"79161112233", "Анна"}, {"79031112233", "Щука"}}),
         QString(155, u'a') + QStringLiteral("{имя}"), true, 1 + 2},
        {"a text without placeholders: recipients × SMS", groupOf(five), QString(70, u'ж'), false,
         10},
        {"an empty text is one SMS each", groupOf(kThree), QString(), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 counted = smsTotalOf(c.recipients, c.typed, c.translit);
        EXPECT_EQ(counted, c.total);
        // The dialog's running count and the preview must agree, or the user would see the cost
        // change on opening the preview.
        EXPECT_EQ(counted, previewSend(c.recipients, c.typed, c.translit).smsTotal);
        if (checkPersonalText(c.typed).personal) {
            EXPECT_EQ(counted,
                      planPersonalSend({c.recipients, c.typed, c.translit, {}, {}, {}}).smsTotal);
        }
    }
    // A text that cannot go as it stands (a recipient without a name, no fallback) is counted
    // as written until the user mends it.
    EXPECT_EQ(smsTotalOf(groupOf(kThree), QStringLiteral("Привет, {имя}"), false), 3);
}

TEST(SendPreview, ATextThatCannotBeFilledShowsWhyAndNoText) {
    // One recipient without a name is enough to leave the two named ones without a preview too.
    // The total is then 0, unlike smsTotalOf, which counts the second text as written and gives 3.
    const QString texts[] = {
        QStringLiteral("Здравствуйте, {фамилия}"),  // an unknown placeholder
        QStringLiteral("Здравствуйте, {имя}"),      // the second recipient has no name
    };
    for (const QString& typed : texts) {
        SCOPED_TRACE(typed.toStdString());
        const SendPreview preview = previewSend(groupOf(kThree), typed, false);
        EXPECT_FALSE(preview.problem.isEmpty());
        // The reason shown is the plan's own, so the user reads the same words in both places.
        EXPECT_EQ(preview.problem,
                  planPersonalSend({groupOf(kThree), typed, false, {}, {}, {}}).problem);
        EXPECT_TRUE(preview.items.empty());
        EXPECT_EQ(preview.smsTotal, 0);
    }
}

TEST(PersonalSendQuestion, QuotesTheFirstThreeTextsAndTheWholeCost) {
    // With four people, one is left over after the three quoted texts: it is counted under "ещё
    // получателей: 1" and not named. Four texts of one SMS each give the total of 4.
    std::vector<Recipient> people = kThree;
    people.push_back({QStringLiteral("79051112233"), QStringLiteral("Жанна")});
    const PersonalPlan plan = planPersonalSend(
        {groupOf(people), QStringLiteral("{имя|Клиент}, ждём? Вас"), false, {}, {}, {}});
    ASSERT_TRUE(plan.problem.isEmpty());
    const QString question = personalSendQuestion(plan);

    // The quoted texts show ? as the phone will, not the *1 that the request carries.
    EXPECT_TRUE(question.contains(QStringLiteral("Анна (+79161112233):\nАнна, ждём? Вас")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("+79031112233:\nКлиент, ждём? Вас")));
    EXPECT_TRUE(question.contains(QStringLiteral("Борис (+79261112233):\nБорис, ждём? Вас")));
    EXPECT_FALSE(question.contains(QStringLiteral("Жанна")));
    EXPECT_TRUE(question.contains(QStringLiteral("ещё получателей: 1")));
    EXPECT_TRUE(question.contains(QStringLiteral("Всего получателей: 4, SMS: 4.")));
    EXPECT_TRUE(question.endsWith(QStringLiteral("Отправить?")));
}

// A group may hold one number twice: it goes once, and the user is told so wherever the send
// is shown before it leaves.
TEST(RepeatsMerged, AreToldByThePreviewAndThePersonalQuestion) {
    // The count is set by hand although the three numbers differ: the preview and the question
    // report what the recipients carry.
    Recipients merged = groupOf(kThree);
    merged.repeats = 2;
    for (const QString& typed : {QStringLiteral("Привет"), QStringLiteral("{имя|друг}, привет")}) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(previewSend(merged, typed, false).repeats, 2);
        EXPECT_EQ(previewSend(groupOf(kThree), typed, false).repeats, 0);
    }
    const QString told =
        QStringLiteral("Повторы номеров объединены: 2 (каждый номер получит одно сообщение).");
    EXPECT_EQ(repeatsMergedText(2), told);
    // With no repeats there is nothing to tell, and the text is empty.
    EXPECT_EQ(repeatsMergedText(0), QString());

    const SendOrder order{merged, QStringLiteral("{имя|друг}, привет"), false, {}, {}, {}};
    EXPECT_TRUE(personalSendQuestion(planPersonalSend(order)).contains(told));
    // The same order without repeats: the word must be absent altogether, not shown with a 0.
    const SendOrder single{groupOf(kThree), order.typed, false, {}, {}, {}};
    EXPECT_FALSE(
        personalSendQuestion(planPersonalSend(single)).contains(QStringLiteral("Повторы")));
}

}  // namespace
}  // namespace pelikon
