// A real book in a temporary folder and the outbox's runner against the gateway emulator on
// 127.0.0.1, with a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <QTimeZone>
#include <memory>

#include "contacts/book_fixture.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/scheduled_message.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"
#include "support/people.h"

namespace pelikon::test {

// Supplies the outbox tests with a book, a gateway emulator, a client and a clock they set by
// hand. A test stores a message with schedule(), assigns a new time to now, calls check() on a
// runner and reads the outcome back through stored() and historyRows(). The runner works on the
// fixture's own book and client, so it must not outlive the fixture.
inline const QTimeZone kBerlin("Europe/Berlin");
inline const QString kLogin = QStringLiteral("demo@pelikon.example");
inline const QString kPassword = QStringLiteral("demo");

class OutboxTest : public test::BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        ASSERT_TRUE(kBerlin.isValid()) << "tzdata is missing";
        gateway.start();
    }

    // A runner as the program makes one, reading the test's clock.
    std::unique_ptr<OutboxRunner> runner() {
        // The clock reads now at each call, so a runner already made follows later changes of it.
        auto made = std::make_unique<OutboxRunner>(
            book, client,
            [this] {
                return OutboxAccount{QString::fromStdString(gateway.baseUrl()), kLogin, kPassword};
            },
            Clock{[this] { return now.toUTC(); }, kBerlin});
        // Two pauses allow three attempts in all; the overload test counts on these lengths.
        made->setRetryPauses({std::chrono::minutes(1), std::chrono::minutes(5)});
        return made;
    }

    int schedule(const QString& typed, const QDateTime& due, bool translit = false) {
        const ScheduledMessage message = scheduleMessage(
            {test::twoClients(), typed, translit, kLogin, kPassword, QStringLiteral("Pelikon")},
            due);
        EXPECT_EQ(message.problem, QString());
        // A refused message yields 0 instead of an id, after the check above has already failed
        // the test.
        return message.entry ? Outbox(book).add(*message.entry) : 0;
    }

    OutboxEntry stored(int id) {
        const std::optional<OutboxEntry> entry = Outbox(book).entry(id);
        EXPECT_TRUE(entry.has_value());
        // An empty entry lets the test go on to its other checks instead of reading a missing
        // value.
        return entry.value_or(OutboxEntry{});
    }

    std::size_t historyRows() {
        return test::DiskProbe(path).select(QStringLiteral("SELECT id FROM report")).size();
    }

    emulator::GatewayEmulator gateway{test::quietDemo()};
    GatewayClient client{test::withoutPauses()};
    // Late evening, ten hours and twenty minutes before tenTomorrow, so a message due then is not
    // sent until the test moves the clock.
    QDateTime now{QDate(2026, 12, 16), QTime(23, 40), kBerlin};
    const QDateTime tenTomorrow{QDate(2026, 12, 17), QTime(10, 0), kBerlin};
};

}  // namespace pelikon::test
