// Personal messages: the placeholders of a typed text, one plan per recipient counted on its own
// text, and the per-recipient send against the gateway emulator on 127.0.0.1, recorded into a
// real book in a temporary folder.
#include "messaging/core/personal_message.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "contacts/book_fixture.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "support/demo_gateway.h"
#include "support/people.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::groupOf;

using emulator::Account;
using emulator::Fault;

constexpr char kLogin[] = "demo@pelikon.example";
constexpr char kPassword[] = "demo";

SendOrder orderFor(Recipients recipients, const QString& typed, bool translit = false) {
    return {std::move(recipients),
            typed,
            translit,
            QString::fromLatin1(kLogin),
            QString::fromLatin1(kPassword),
            QStringLiteral("Pelikon")};
}

const std::vector<Recipient> kClients = {
    {QStringLiteral("79161112233"), QStringLiteral("Анна")},
    {QStringLiteral("79031112233"), QStringLiteral("Борис")},
    {QStringLiteral("79261112233"), QStringLiteral("Жанна")},
    {QStringLiteral("79051112233"), QStringLiteral("Ёж")},
};

TEST(PersonalText, NamePlaceholdersMakeATextPersonalAndOthersAreAProblem) {
    struct Case {
        QString typed;
        bool personal;
        QString problem;  // a part of the problem, empty when there is none
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const PersonalTextCheck check = checkPersonalText(c.typed);
        EXPECT_EQ(check.personal, c.personal);
        EXPECT_EQ(check.problem.isEmpty(), c.problem.isEmpty()) << check.problem.toStdString();
        EXPECT_TRUE(check.problem.contains(c.problem)) << check.problem.toStdString();
        // The way out is named whenever there is a problem.
        if (!c.problem.isEmpty()) {
            EXPECT_TRUE(check.problem.contains(QStringLiteral("{имя|")));
        }
    }
}

TEST(PersonalText, FillsEveryNamePlaceholderAndLeavesTheRestAsItStands) {
    struct Case {
        QString typed;
        QString name;
        QString filled;
    };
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
        ASSERT_EQ(plan.parts.size(), kClients.size());
        for (std::size_t i = 0; i < kClients.size(); ++i) {
            const SendPlan& part = plan.parts[i];
            const Recipient& person = kClients[i];
            EXPECT_FALSE(part.recipients.group);
            EXPECT_EQ(part.recipients.caption, person.name + " (+" + person.number + ")");
            EXPECT_EQ(part.recipients.numbers, person.number + ",");
            EXPECT_EQ(part.recipients.count, 1);
            ASSERT_EQ(part.recipients.people.size(), 1u);
            EXPECT_EQ(part.recipients.people[0].name, person.name);
            EXPECT_EQ(part.text, c.texts[qsizetype(i)]);
            EXPECT_EQ(part.request.numbers, person.number + ",");
            EXPECT_EQ(part.request.message, c.messages[qsizetype(i)]);
            EXPECT_EQ(part.request.login, kLogin);
            EXPECT_EQ(part.request.password, kPassword);
            EXPECT_EQ(part.request.sender, "Pelikon");
        }
    }
}

// 69 characters fit one SMS without the transliteration: the filler below leaves room for a
// name of 5 characters, so a longer name takes that one recipient's text to 2.
TEST(PersonalPlan, EachRecipientIsCountedOnItsOwnText) {
    const QString typed = QStringLiteral("{имя}, ") + QString(62, u'ж');  // 64 + the name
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
        EXPECT_EQ(plan.parts[i].smsPerRecipient, expected[i]);
        EXPECT_EQ(plan.parts[i].smsTotal, expected[i]);
        EXPECT_EQ(plan.parts[i].request.smsCount, QString::number(expected[i]));
    }
    EXPECT_EQ(plan.smsTotal, 5);
}

TEST(PersonalPlan, ARecipientWithoutANameNeedsAFallback) {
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
            EXPECT_TRUE(plan.parts.empty());
            EXPECT_EQ(plan.smsTotal, 0);
            continue;
        }
        EXPECT_TRUE(plan.problem.isEmpty()) << plan.problem.toStdString();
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

GatewayClient::Options quick() {
    GatewayClient::Options options;
    options.pauseAfterFailure = std::chrono::milliseconds(0);
    return options;
}

// The send requests the emulator received, as (numbers, message) pairs.
QStringList received(const emulator::GatewayEmulator& gateway) {
    QStringList seen;
    for (const auto& request : gateway.requests())
        if (request.param("msg"))
            seen << QString::fromStdString(request.param("tel").value_or("")) + u' ' +
                        QString::fromStdString(*request.param("msg"));
    return seen;
}

class SendEachTest : public test::BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        gateway.start();
        base = QString::fromStdString(gateway.baseUrl());
        plan = planPersonalSend(orderFor(groupOf(kClients), QStringLiteral("Привет, {имя}!")));
        ASSERT_EQ(plan.parts.size(), kClients.size());
    }

    // Every part's (numbers, message) as the emulator should receive it.
    QStringList expected(std::size_t count) const {
        QStringList lines;
        for (std::size_t i = 0; i < count; ++i)
            lines << kClients[i].number + QStringLiteral(", Привет, ") + kClients[i].name + u'!';
        return lines;
    }

    emulator::GatewayEmulator gateway{test::quietDemo()};
    GatewayClient client{quick()};
    QString base;
    PersonalPlan plan;
};

TEST_F(SendEachTest, EveryRecipientGetsARequestOfItsOwn) {
    std::vector<int> queued;
    QStringList progress;
    const EachSendResult result = sendEach(client, base, plan.parts,
                                           {{},
                                            [&](int i) { queued.push_back(i); },
                                            [&](int done, int total) {
                                                progress
                                                    << QStringLiteral("%1/%2").arg(done).arg(total);
                                                return true;
                                            }});
    EXPECT_EQ(result.sent, 4);
    EXPECT_FALSE(result.stopped.has_value());
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(queued, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(progress, QStringList({"0/4", "1/4", "2/4", "3/4", "4/4"}));
    EXPECT_EQ(received(gateway), expected(4));
    const auto messages = gateway.messages();
    ASSERT_EQ(messages.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(messages[i].numbers.size(), 1u);
        EXPECT_EQ(messages[i].numbers[0], kClients[i].number.toStdString());
        EXPECT_EQ(messages[i].sender, "Pelikon");
    }
    EXPECT_EQ(gateway.account(kLogin)->balance, 100 - plan.smsTotal);
}

// Whatever the gateway answers to the third request, the fourth never leaves and the first two
// stay sent.
TEST_F(SendEachTest, StopsAtTheFirstReplyThatIsNotOk) {
    struct Case {
        const char* what;
        std::function<void(emulator::GatewayEmulator&)> before;  // the third request
        SendOutcome::Kind kind;
        std::size_t carried;  // messages the gateway took
    };
    const Case cases[] = {
        {"err0", [](auto& g) { g.setBalance(kLogin, 0); }, SendOutcome::NoFunds, 2},
        {"err1",
         [](auto& g) {
             g.addAccount(Account{kLogin, "changed", 100});
         },
         SendOutcome::NotSignedIn, 2},
        {"err2", [](auto& g) { g.setFailingNumbers({"79261112233"}); }, SendOutcome::PartlySent, 2},
        {"err3", [](auto& g) { g.setOverloaded(true); }, SendOutcome::Overloaded, 2},
        {"reply lost", [](auto& g) { g.failNext(1, Fault::acceptThenDrop()); },
         SendOutcome::MaybeQueued, 3},
        {"unrecognised", [](auto& g) { g.failNext(1, Fault::fixedBody("OK")); },
         SendOutcome::Unrecognised, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gateway.clearRecord();
        gateway.addAccount(Account{kLogin, kPassword, 100});
        gateway.setFailingNumbers({});
        gateway.setOverloaded(false);
        std::vector<int> queued;
        const EachSendResult result = sendEach(client, base, plan.parts,
                                               {[&](int i) {
                                                    if (i == 2) c.before(gateway);
                                                },
                                                [&](int i) { queued.push_back(i); },
                                                {}});
        EXPECT_EQ(result.sent, 2);
        ASSERT_TRUE(result.stopped.has_value());
        EXPECT_EQ(result.stopped->kind, c.kind);
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(queued, (std::vector<int>{0, 1}));
        EXPECT_EQ(gateway.requests().size(), 3u);
        EXPECT_EQ(gateway.messages().size(), c.carried);
    }
}

TEST_F(SendEachTest, ACancelOrAFailingHookStopsBeforeTheNextRequestLeaves) {
    const EachSendResult cancelled =
        sendEach(client, base, plan.parts, {{}, {}, [](int done, int) { return done < 3; }});
    EXPECT_EQ(cancelled.sent, 3);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.stopped.has_value());
    EXPECT_EQ(received(gateway), expected(3));

    gateway.clearRecord();
    std::vector<int> queued;
    EXPECT_THROW(sendEach(client, base, plan.parts,
                          {[](int i) {
                               if (i == 1) throw Error(QStringLiteral("stop"));
                           },
                           [&](int i) { queued.push_back(i); },
                           {}}),
                 Error);
    EXPECT_EQ(queued, std::vector<int>{0});
    EXPECT_EQ(received(gateway), expected(1));
}

// A name the request cannot carry (no Windows-1251 letter) is found before anyone gets a message.
TEST_F(SendEachTest, ATextTheRequestCannotCarrySendsNothing) {
    std::vector<Recipient> people = kClients;
    people[2].name = QStringLiteral("Анна ☺");
    const PersonalPlan smiling =
        planPersonalSend(orderFor(groupOf(people), QStringLiteral("Привет, {имя}!")));
    ASSERT_EQ(smiling.parts.size(), 4u);
    EXPECT_THROW(sendEach(client, base, smiling.parts, {}), Error);
    EXPECT_TRUE(gateway.requests().empty());
}

// A group of the book sent person by person: each accepted message is a history row of its own,
// and a stop leaves those rows that were sent.
TEST_F(SendEachTest, EachAcceptedRecipientIsAHistoryRow) {
    const int group = add(0, QStringLiteral("Клиенты"));
    for (const Recipient& person : kClients) add(group, person.name, person.number);
    ASSERT_TRUE(book.locate(group));
    const std::optional<Recipients> recipients = recipientsOfCurrentRow(book);
    ASSERT_TRUE(recipients.has_value());
    const PersonalPlan fromBook =
        planPersonalSend(orderFor(*recipients, QStringLiteral("Привет, {имя}!")));
    ASSERT_EQ(fromBook.parts.size(), kClients.size());

    const EachSendResult result =
        sendEach(client, base, fromBook.parts,
                 {[&](int i) {
                      if (i == 3) gateway.setOverloaded(true);
                  },
                  [&](int i) {
                      const SendPlan& part = fromBook.parts[std::size_t(i)];
                      book.appendHistory(part.recipients.caption, part.request.message, {});
                  },
                  {}});
    EXPECT_EQ(result.sent, 3);
    ASSERT_TRUE(result.stopped.has_value());
    EXPECT_EQ(result.stopped->kind, SendOutcome::Overloaded);

    const std::vector<HistoryEntry> rows = book.readHistory({});
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(
            rows[i].recipients,
            (kClients[i].name + " (+" + kClients[i].number + ")").left(kHistoryRecipientLength));
        EXPECT_EQ(rows[i].text, QStringLiteral("Привет, ") + kClients[i].name + u'!');
    }
    // What reached the disk, read through a connection of its own.
    EXPECT_EQ(test::DiskProbe(path).select(QStringLiteral("SELECT id FROM report")).size(), 3u);
}

}  // namespace
}  // namespace pelikon
