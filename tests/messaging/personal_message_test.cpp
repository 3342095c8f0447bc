// Personal messages: the placeholders of a typed text, and one plan per recipient counted on its
// own text.
#include "messaging/core/personal_message.h"

#include <gtest/gtest.h>

#include "personal_order.h"
#include "support/people.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::groupOf;
using test::kClients;
using test::kLogin;
using test::kPassword;
using test::orderFor;

// Being personal and having a problem are separate answers: "Цена {цена}, {имя}" is personal
// because of its name placeholder and still has a problem because of the unknown one. A caller has
// to look at both.
TEST(PersonalText, NamePlaceholdersMakeATextPersonalAndOthersAreAProblem) {
    struct Case {
        QString typed;
        bool personal;
        QString problem;  // a part of the problem, empty when there is none
    };
    // Letter case and spaces inside the braces do not matter, and a bar starts the fallback. A
    // brace without its pair is plain text, and "{ {имя}" is read from the inner brace. "{}" has a
    // pair, so it is reported as unknown. In the last row "{цена|10}" is typed twice but listed
    // once, with its fallback, in the order of first appearance.
    const Case cases[] = {
        {QStringLiteral("Здравствуйте, {имя}!"), true, {}},
        {QStringLiteral("Hello, {name}!"), true, {}},
        {QStringLiteral("{ Имя }, {NAME}"), true, {}},
        {QStringLiteral("{ИМЯ|клиент}, ваш заказ готов"), true, {}},
        {QStringLiteral("{name | client}"), true, {}},
        {QStringLiteral("Скидка 10% до пятницы"), false, {}},
        {QStringLiteral("Улыбнитесь :-} и {"), false, {}},
        {QStringLiteral("} наоборот {"), false, {}},
        {QStringLiteral("{ {имя}"), true, {}},
        {QStringLiteral("{}"), false, QStringLiteral("Неизвестная подстановка «{}»")},
        {QStringLiteral("{имена}"), false, QStringLiteral("«{имена}»")},
        {QStringLiteral("Цена {цена}, {имя}"), true,
         QStringLiteral("Неизвестная подстановка «{цена}»")},
        {QStringLiteral("{цена|10} {срок} {цена|10}"), false,
         QStringLiteral("Неизвестные подстановки «{цена|10}», «{срок}».")},
    };
    // The checks are EXPECT, so a failing row does not stop the ones after it, and the trace names
    // the row by its typed text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const PersonalTextCheck check = checkPersonalText(c.typed);
        EXPECT_EQ(check.personal, c.personal);
        // Emptiness is compared on its own because contains() with an empty string is true for
        // every text: without this line a row expecting no problem would pass whatever was
        // reported.
        EXPECT_EQ(check.problem.isEmpty(), c.problem.isEmpty()) << check.problem.toStdString();
        EXPECT_TRUE(check.problem.contains(c.problem)) << check.problem.toStdString();
        // The way out is named whenever there is a problem.
        if (!c.problem.isEmpty()) {
            // The fragment stops at the bar, so the wording of the suggested fallback can change
            // without breaking the test.
            EXPECT_TRUE(check.problem.contains(QStringLiteral("{имя|")));
        }
    }
}

// Filling does not depend on the check: a text with the unknown "{цена}" is filled all the same,
// and that placeholder is copied through with its braces.
TEST(PersonalText, FillsEveryNamePlaceholderAndLeavesTheRestAsItStands) {
    struct Case {
        QString typed;
        QString name;
        QString filled;
    };
    // A given name wins over the fallback, which is trimmed when used: "{ имя | дорогой друг }"
    // gives "дорогой друг". An empty fallback gives nothing, so "Привет{имя|}!" becomes "Привет!".
    // In "{ {имя}}" the inner pair is the placeholder and the outer braces stay. The "\r\n" row
    // guards against line breaks being changed here.
    const Case cases[] = {
        {QStringLiteral("Здравствуйте, {имя}!"), QStringLiteral("Анна"),
         QStringLiteral("Здравствуйте, Анна!")},
        {QStringLiteral("{имя}, {Name}, {ИМЯ|клиент}"), QStringLiteral("Пётр"),
         QStringLiteral("Пётр, Пётр, Пётр")},
        {QStringLiteral("Уважаемый {имя|клиент}!"), QString(), QStringLiteral("Уважаемый клиент!")},
        {QStringLiteral("{ имя | дорогой друг }."), QString(), QStringLiteral("дорогой друг.")},
        {QStringLiteral("Привет{имя|}!"), QString(), QStringLiteral("Привет!")},
        {QStringLiteral("Привет, {имя}!"), QString(), QStringLiteral("Привет, !")},
        {QStringLiteral("} {цена} {имя} {"), QStringLiteral("Ёжик"),
         QStringLiteral("} {цена} Ёжик {")},
        {QStringLiteral("{ {имя}}"), QStringLiteral("Анна"), QStringLiteral("{ Анна}")},
        {QStringLiteral("Привет,\r\n{имя}"), QStringLiteral("Анна"),
         QStringLiteral("Привет,\r\nАнна")},
        {QStringLiteral("Без подстановок"), QStringLiteral("Анна"),
         QStringLiteral("Без подстановок")},
        // A name holding braces is put in as it is, never read as a placeholder again.
        {QStringLiteral("{имя} и {имя}"), QStringLiteral("{имя}"), QStringLiteral("{имя} и {имя}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(fillPersonalText(c.typed, c.name), c.filled);
    }
}

// Digits alone do not disqualify a name: "Офис 2" is kept, while a name that is just a phone
// number in any of the spellings below counts as none. Outer spaces are trimmed, so a name of
// spaces is none either.
TEST(PersonalText, ANameThatIsOnlyAPhoneNumberIsNoName) {
    struct Case {
        QString name;
        QString used;
    };
    const Case cases[] = {
        {QStringLiteral("Анна"), QStringLiteral("Анна")},
        {QStringLiteral("  Анна Петровна "), QStringLiteral("Анна Петровна")},
        {QStringLiteral("Офис 2"), QStringLiteral("Офис 2")},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("+79161112233"), QString()},  // as an import names a nameless contact
        {QStringLiteral("8 (916) 111-22-33"), QString()},
        {QStringLiteral("+79990000000"), QString()},  // another number is no name either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Every name is tried with the same number, 79161112233. Two rows spell that number and
        // one spells another, so comparing the name with the recipient's own number would not be
        // enough.
        EXPECT_EQ(personalName({QStringLiteral("79161112233"), c.name}), c.used);
    }
}

// Each part is a single contact's send of its own text: the name goes in before the
// transliteration, so the name is transliterated with the rest.
TEST(PersonalPlan, OnePlanPerRecipientFilledBeforeTransliteration) {
    struct Case {
        bool translit;
        QStringList texts;
        QStringList messages;  // as the requests carry them
    };
    // The line break typed after "заказ" is a space in both the texts and the messages. The
    // question mark stays in the text but travels as "*1" in the request. With the transliteration
    // on, "Ёж" becomes "Ez", which shows that the name was already in place when the letters were
    // replaced.
    const Case cases[] = {
        {false,
         {QStringLiteral("Анна, ваш заказ готов? Ждём!"),
          QStringLiteral("Борис, ваш заказ готов? Ждём!"),
          QStringLiteral("Жанна, ваш заказ готов? Ждём!"),
          QStringLiteral("Ёж, ваш заказ готов? Ждём!")},
         {QStringLiteral("Анна, ваш заказ готов*1 Ждём!"),
          QStringLiteral("Борис, ваш заказ готов*1 Ждём!"),
          QStringLiteral("Жанна, ваш заказ готов*1 Ждём!"),
          QStringLiteral("Ёж, ваш заказ готов*1 Ждём!")}},
        {true,
         {QStringLiteral("Anna, vash zakaz gotov? Zdem!"),
          QStringLiteral("Boris, vash zakaz gotov? Zdem!"),
          QStringLiteral("Zanna, vash zakaz gotov? Zdem!"),
          QStringLiteral("Ez, vash zakaz gotov? Zdem!")},
         {QStringLiteral("Anna, vash zakaz gotov*1 Zdem!"),
          QStringLiteral("Boris, vash zakaz gotov*1 Zdem!"),
          QStringLiteral("Zanna, vash zakaz gotov*1 Zdem!"),
          QStringLiteral("Ez, vash zakaz gotov*1 Zdem!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translit);
        const PersonalPlan plan = planPersonalSend(orderFor(
            groupOf(kClients), QStringLiteral("{имя}, ваш заказ\nготов? Ждём!"), c.translit));
        ASSERT_TRUE(plan.problem.isEmpty()) << plan.problem.toStdString();
        // ASSERT, because the loop below indexes the parts by client and would read past the end
        // of a shorter list.
        ASSERT_EQ(plan.parts.size(), kClients.size());
        for (std::size_t i = 0; i < kClients.size(); ++i) {
            const SendPlan& part = plan.parts[i];
            const Recipient& person = kClients[i];
            // The order goes to a group, yet no part is a group send: each carries one person, a
            // caption of that person alone, and one number that still ends with a comma.
            EXPECT_FALSE(part.recipients.group);
            EXPECT_EQ(part.recipients.caption, person.name + " (+" + person.number + ")");
            EXPECT_EQ(part.recipients.numbers, person.number + ",");
            EXPECT_EQ(part.recipients.count, 1);
            ASSERT_EQ(part.recipients.people.size(), 1u);
            EXPECT_EQ(part.recipients.people[0].name, person.name);
            // QStringList is indexed by the signed qsizetype while the vectors use std::size_t,
            // hence the cast.
            EXPECT_EQ(part.text, c.texts[qsizetype(i)]);
            EXPECT_EQ(part.request.numbers, person.number + ",");
            EXPECT_EQ(part.request.message, c.messages[qsizetype(i)]);
            // Login, password and sender are repeated in every request, so each part can be sent
            // without the others.
            EXPECT_EQ(part.request.login, kLogin);
            EXPECT_EQ(part.request.password, kPassword);
            EXPECT_EQ(part.request.sender, "Pelikon");
        }
    }
}

// 69 characters fit one SMS without the transliteration: the filler below leaves room for a
// name of 5 characters, so a longer name takes that one recipient's text to 2.
TEST(PersonalPlan, EachRecipientIsCountedOnItsOwnText) {
    // As typed the text is 69 characters, since "{имя}" takes 5, and would fit one SMS. Counting
    // before the name is filled in would therefore give 1 for everybody and miss the longer name.
    const QString typed = QStringLiteral("{имя}, ") + QString(62, u'ж');  // 64 + the name
    // "Настя" lands exactly on the limit of 69, and "Александра" goes over it. The long name
    // stands among short ones, so a count taken from one recipient and applied to all would fail.
    const std::vector<Recipient> people = {
        {QStringLiteral("79161112233"), QStringLiteral("Анна")},        // 68: 1 SMS
        {QStringLiteral("79031112233"), QStringLiteral("Александра")},  // 74: 2 SMS
        {QStringLiteral("79261112233"), QStringLiteral("Ян")},          // 66: 1 SMS
        {QStringLiteral("79051112233"), QStringLiteral("Настя")},       // 69: 1 SMS
    };
    const PersonalPlan plan = planPersonalSend(orderFor(groupOf(people), typed));
    ASSERT_TRUE(plan.problem.isEmpty()) << plan.problem.toStdString();
    ASSERT_EQ(plan.parts.size(), 4u);
    const int expected[] = {1, 2, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.parts[i].text.size(), 64 + people[i].name.size());
        // A part has one recipient, so its count per recipient and its total are the same number,
        // and the request carries that number as text.
        EXPECT_EQ(plan.parts[i].smsPerRecipient, expected[i]);
        EXPECT_EQ(plan.parts[i].smsTotal, expected[i]);
        EXPECT_EQ(plan.parts[i].request.smsCount, QString::number(expected[i]));
    }
    // The plan's total is the sum of the parts, 1 + 2 + 1 + 1, not one count multiplied by four,
    // which would give 4 or 8.
    EXPECT_EQ(plan.smsTotal, 5);
}

TEST(PersonalPlan, ARecipientWithoutANameNeedsAFallback) {
    // Two of the three are nameless: the second has no name, and the third has its own number in
    // place of one.
    const std::vector<Recipient> people = {
        {QStringLiteral("79161112233"), QStringLiteral("Анна")},
        {QStringLiteral("79031112233"), QString()},
        {QStringLiteral("79261112233"), QStringLiteral("+79261112233")},
    };
    struct Case {
        QString typed;
        QString problem;  // a part of it; empty: the plan is made
        QStringList texts;
        QStringList captions;
    };
    // An empty fallback still counts as a fallback, so "{имя|}" lets the plan be made and leaves
    // the space before it at the end of the text. A nameless recipient's caption is the number
    // alone, without brackets. In the last row the unknown placeholder has to be named even though
    // the missing names would also stop the plan.
    const Case cases[] = {
        {QStringLiteral("Привет, {имя}!"),
         QStringLiteral("У 2 получателей из 3 нет имени"),
         {},
         {}},
        {QStringLiteral("Привет, {имя|друг}! {имя|}"),
         {},
         {QStringLiteral("Привет, Анна! Анна"), QStringLiteral("Привет, друг! "),
          QStringLiteral("Привет, друг! ")},
         {QStringLiteral("Анна (+79161112233)"), QStringLiteral("+79031112233"),
          QStringLiteral("+79261112233")}},
        // One bare placeholder among ones with a fallback is enough to need every name.
        {QStringLiteral("{имя|друг} {имя}"), QStringLiteral("{имя|клиент}"), {}, {}},
        {QStringLiteral("{имя} {скидка}"), QStringLiteral("«{скидка}»"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const PersonalPlan plan = planPersonalSend(orderFor(groupOf(people), c.typed));
        EXPECT_TRUE(plan.problem.contains(c.problem)) << plan.problem.toStdString();
        if (!c.problem.isEmpty()) {
            // A problem stops the whole send: "Анна" has a name, but no part is made for her
            // alone, so a caller never gets half a mailing.
            EXPECT_TRUE(plan.parts.empty());
            EXPECT_EQ(plan.smsTotal, 0);
            continue;
        }
        // The contains() check above passes for any problem when the row expects none, so
        // emptiness is checked here.
        EXPECT_TRUE(plan.problem.isEmpty()) << plan.problem.toStdString();
        // Gathering the parts into lists first lets a missing or extra part show up as a
        // difference instead of an index out of range.
        QStringList texts, captions;
        for (const SendPlan& part : plan.parts) {
            texts << part.text;
            captions << part.recipients.caption;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(captions, c.captions);
    }
    // One nameless recipient of one is told in the singular.
    EXPECT_TRUE(planPersonalSend(orderFor(groupOf({people[1]}), QStringLiteral("{имя}")))
                    .problem.startsWith(QStringLiteral("У 1 получателя из 1 нет имени")));
}

TEST(PersonalPlan, RecipientsGivenOnlyAsNumbersAreNameless) {
    // The people list is left empty on purpose, so the numbers string is the only source of
    // recipients. Its trailing comma must not produce a third, blank part.
    Recipients typed;
    typed.caption = QStringLiteral("Номера : 2");
    typed.numbers = QStringLiteral("79161112233,79031112233,");
    typed.count = 2;
    const PersonalPlan plan =
        planPersonalSend(orderFor(typed, QStringLiteral("Здравствуйте, {имя|клиент}")));
    ASSERT_EQ(plan.parts.size(), 2u);
    EXPECT_EQ(plan.parts[1].recipients.caption, "+79031112233");
    EXPECT_EQ(plan.parts[1].request.numbers, "79031112233,");
    EXPECT_EQ(plan.parts[1].text, "Здравствуйте, клиент");
}

}  // namespace
}  // namespace pelikon
