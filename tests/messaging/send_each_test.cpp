// Personal texts sent one request per recipient against the emulator, recorded into a real book.
#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "base/error.h"
#include "contacts/book_fixture.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/recipients.h"
#include "personal_order.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"
#include "support/people.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::groupOf;
using test::kClients;
using test::kLogin;
using test::kPassword;
using test::orderFor;

using emulator::Account;
using emulator::Fault;

// The send requests the emulator received, as (numbers, message) pairs.
QStringList received(const emulator::GatewayEmulator& gateway) {
    // A request without msg is no send and is left out; a missing tel gives an empty number, not a
    // skipped line.
    QStringList seen;
    for (const auto& request : gateway.requests())
        if (request.param("msg"))
            seen << QString::fromStdString(request.param("tel").value_or("")) + u' ' +
                        QString::fromStdString(*request.param("msg"));
    return seen;
}

// Each test gets a fresh book, emulator and client, and a plan greeting the people of kClients by
// name. sendEach takes three hooks, which may be empty: the first gets a part's index before its
// request leaves, the second after the gateway accepted it, the third gets done and total and
// returns false to cancel.
class SendEachTest : public test::BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        gateway.start();
        base = QString::fromStdString(gateway.baseUrl());
        plan = planPersonalSend(orderFor(groupOf(kClients), QStringLiteral("Привет, {имя}!")));
        // The tests pair plan.parts[i] with kClients[i], so the sizes must match; a fatal failure
        // here makes googletest skip the test body.
        ASSERT_EQ(plan.parts.size(), kClients.size());
    }

    // Every part's (numbers, message) as the emulator should receive it.
    QStringList expected(std::size_t count) const {
        // The literal joins the comma that closes the number list in tel, the space received()
        // puts between its two fields, and the start of the message.
        QStringList lines;
        for (std::size_t i = 0; i < count; ++i)
            lines << kClients[i].number + QStringLiteral(", Привет, ") + kClients[i].name + u'!';
        return lines;
    }

    emulator::GatewayEmulator gateway{test::quietDemo()};
    GatewayClient client{test::withoutPauses()};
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
                                                // Called once with 0 done before the first request,
                                                // then after each accepted one, so four parts give
                                                // five calls.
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
        // This can exceed result.sent: when the reply is lost the gateway has the third message,
        // but the sender cannot know it and counts two.
        std::size_t carried;  // messages the gateway took
    };
    const Case cases[] = {
        {"err0", [](auto& g) { g.setBalance(kLogin, 0); }, SendOutcome::NoFunds, 2},
        {"err1",
         [](auto& g) {
             // Adding the login again replaces its password, so the third request arrives with one
             // that no longer matches.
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
        // The cases share one emulator, so each starts with an empty record, the right password, a
        // balance of 100, no failing numbers and no overload. A failNext fault covers one request
        // and is used up by the third.
        gateway.clearRecord();
        gateway.addAccount(Account{kLogin, kPassword, 100});
        gateway.setFailingNumbers({});
        gateway.setOverloaded(false);
        std::vector<int> queued;
        const EachSendResult result = sendEach(client, base, plan.parts,
                                               {[&](int i) {
                                                    // Indexes start at 0, so 2 is the third part. The
                                                    // first two are already accepted when the change is
                                                    // made, just before the third leaves.
                                                    if (i == 2) c.before(gateway);
                                                },
                                                [&](int i) { queued.push_back(i); },
                                                {}});
        EXPECT_EQ(result.sent, 2);
        ASSERT_TRUE(result.stopped.has_value());
        EXPECT_EQ(result.stopped->kind, c.kind);
        EXPECT_FALSE(result.cancelled);
        // The second hook runs for accepted parts alone, so a caller recording from it does not
        // record the part that stopped the run, even if the gateway may have queued it.
        EXPECT_EQ(queued, (std::vector<int>{0, 1}));
        // Three requests also mean that the failed one is not repeated; after a lost reply a
        // repeat could deliver the same text twice.
        EXPECT_EQ(gateway.requests().size(), 3u);
        EXPECT_EQ(gateway.messages().size(), c.carried);
    }
}

TEST_F(SendEachTest, ACancelOrAFailingHookStopsBeforeTheNextRequestLeaves) {
    // The progress hook is asked at 0, 1, 2 and 3 done and refuses at 3, so the fourth request
    // stays. A cancel leaves stopped empty, since no reply went wrong.
    const EachSendResult cancelled =
        sendEach(client, base, plan.parts, {{}, {}, [](int done, int) { return done < 3; }});
    EXPECT_EQ(cancelled.sent, 3);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.stopped.has_value());
    EXPECT_EQ(received(gateway), expected(3));

    gateway.clearRecord();
    std::vector<int> queued;
    // The exception passes through sendEach, so the caller gets no result; what the second hook
    // noted is all it has. Part 0 was accepted, and the throw comes before part 1's request.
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
    // The first two names can be carried, so a check made part by part just before each request
    // would send those two and then fail.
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
    // recipientsOfCurrentRow works from the row the book stands on, so the group must be located
    // first.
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
                      // sendEach is not given the book, so this hook writes the history. It stores
                      // the request's message, the escaped form; the greeting has no ?, = or &, so
                      // it reads back as typed.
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
        // The expected caption gets the same cut at kHistoryRecipientLength as the stored one,
        // since a long name may not fit whole.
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
