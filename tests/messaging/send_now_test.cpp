// A send made now goes through the outbox: marked on its way before it leaves, recorded with
// its history row once accepted, and left for the user whenever its outcome is unknown. A real
// book in a temporary folder, the gateway emulator on 127.0.0.1.
#include "messaging/core/send_now.h"

#include <gtest/gtest.h>

#include "contacts/book_fixture.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_lease.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/scheduled_message.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"
#include "support/people.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using emulator::Fault;

const QString kLogin = QStringLiteral("demo@pelikon.example");
const QString kPassword = QStringLiteral("demo");

class SendNowTest : public test::BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        gateway.start();
    }

    SendOrder order(const QString& typed) const {
        return {test::twoClients(), typed, false, kLogin, kPassword, QStringLiteral("Pelikon")};
    }
    SendNowResult send(const QString& typed) {
        const SendOrder o = order(typed);
        const PersonalTextCheck check = checkPersonalText(typed);
        const std::vector<SendPlan> plans =
            check.personal ? planPersonalSend(o).parts : std::vector<SendPlan>{planSend(o)};
        return sendNow(book, client, QString::fromStdString(gateway.baseUrl()), o, plans);
    }
    std::size_t historyRows() {
        return test::DiskProbe(path).select(QStringLiteral("SELECT id FROM report")).size();
    }
    std::vector<OutboxEntry> kept() { return Outbox(book).entries(true); }

    emulator::GatewayEmulator gateway{test::quietDemo()};
    GatewayClient client{test::withoutPauses()};
};

TEST_F(SendNowTest, WhatComesOfASendIsKeptAsTheUserNeedsIt) {
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        SendOutcome::Kind kind;
        std::optional<OutboxState> kept;  // none: nothing stays in the outbox
        std::size_t historyRows;
    };
    const Case cases[] = {
        {"accepted", std::nullopt, SendOutcome::Queued, OutboxState::Sent, 1},
        {"refused", Fault::fixedBody("err0"), SendOutcome::NoFunds, std::nullopt, 0},
        {"reply lost", Fault::acceptThenDrop(), SendOutcome::MaybeQueued, OutboxState::Unknown, 0},
        {"reply not understood", Fault::fixedBody("queued"), SendOutcome::Unrecognised,
         OutboxState::Unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book.open(path);  // nothing of the last case
        book.execute(QStringLiteral("DELETE FROM outbox"), {});
        book.execute(QStringLiteral("DELETE FROM outbox_parts"), {});
        book.execute(QStringLiteral("DELETE FROM report"), {});
        if (c.fault) gateway.failNext(1, *c.fault);

        const SendNowResult result = send(QStringLiteral("Скидки до пятницы"));
        EXPECT_EQ(result.outcome().kind, c.kind);
        EXPECT_TRUE(result.unrecorded.isEmpty());
        EXPECT_EQ(historyRows(), c.historyRows);
        const std::vector<OutboxEntry> entries = kept();
        ASSERT_EQ(entries.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        EXPECT_EQ(entries[0].state, *c.kept);
        EXPECT_EQ(entries[0].caption, test::twoClients().caption);
        EXPECT_EQ(entries[0].typed, QStringLiteral("Скидки до пятницы"));
    }
}

// A personal run the gateway stops part way: the user is told then, the history keeps who got
// theirs, and nothing waits in the outbox to go later by itself.
TEST_F(SendNowTest, APersonalRunStoppedPartWayLeavesTheHistoryOnly) {
    gateway.setBalance(kLogin.toStdString(), 1);
    const SendNowResult result = send(QStringLiteral("{имя}, ждём вас"));
    EXPECT_EQ(result.run.sent, 1);
    EXPECT_EQ(result.outcome().kind, SendOutcome::NoFunds);
    EXPECT_EQ(historyRows(), 1u);
    EXPECT_TRUE(kept().empty());
}

// Another program's outbox sender finds the send's mark while its reply is awaited: it leaves
// it alone. A program that stopped mid-send is settled once nothing is on its way: a request
// that was on its way is unknown; a personal run cut between two requests waits for the user,
// never resumed by itself.
TEST_F(SendNowTest, AMarkIsSettledOnlyOnceNoSendIsOnItsWay) {
    Outbox outbox(book);
    const SendOrder o = order(QStringLiteral("{имя}, ждём вас"));
    const std::vector<SendPlan> plans = planPersonalSend(o).parts;
    const int cut = outbox.addImmediate(outboxMessage(o, plans, QDateTime::currentDateTime()));
    const int waiting = outbox.addImmediate(outboxMessage(o, plans, QDateTime::currentDateTime()));
    ASSERT_TRUE(outbox.beginPart(waiting, outbox.entry(waiting)->parts[0].id));
    const OutboxPart first = outbox.entry(cut)->parts[0];
    ASSERT_TRUE(outbox.beginPart(cut, first.id));
    outbox.partSent(cut, first.id, {});

    OutboxRunner runner(
        book, client,
        [this] {
            return OutboxAccount{QString::fromStdString(gateway.baseUrl()), kLogin, kPassword};
        },
        Clock{});
    {
        const OnItsWay live(path);
        runner.check();
        EXPECT_EQ(outbox.entry(waiting)->state, OutboxState::Sending);
        EXPECT_EQ(outbox.entry(cut)->state, OutboxState::Sending);
    }
    runner.check();
    EXPECT_EQ(outbox.entry(waiting)->state, OutboxState::Unknown);
    EXPECT_EQ(outbox.entry(cut)->state, OutboxState::Refused);
    EXPECT_TRUE(gateway.requests().empty()) << "resumed by itself";
}

}  // namespace
}  // namespace pelikon
