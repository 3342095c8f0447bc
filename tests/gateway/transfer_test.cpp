// The transfer request against the gateway emulator on 127.0.0.1: once it may have reached the
// gateway it is never sent again.
#include "gateway/core/transfer.h"

#include <gtest/gtest.h>

#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"

namespace pelikon {
namespace {

using emulator::Fault;

// Sends transfers to a gateway emulator and compares two things: the result the client reports and
// the balances the emulator holds afterwards. They are checked separately because the client
// cannot always know whether the money moved. The cases split on whether a connection was made:
// with one, a single request is allowed whatever comes back, without one, the client may try
// again. Clients are built without pauses, and each case has its own emulator, so balances and
// request counts start fresh.
constexpr const char* kPayer = "demo@pelikon.example";
constexpr const char* kFriend = "friend@pelikon.example";

// The sum is written with a leading zero to show that it travels as typed text, while the gateway
// still reads it as 60.
TransferRequest transferTo(const char* recipient) {
    return {QString::fromUtf8(kPayer), QStringLiteral("demo"), QString::fromUtf8(recipient),
            QStringLiteral("060")};
}

TEST(RequestTransfer, GoesOnceWhateverBecameOfTheReply) {
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        const char* recipient;
        TransferResult result;
        long long payerAfter;
    };
    // The two OutcomeUnknown rows leave the payer with 40 and with 100: after the dropped reply
    // the transfer was carried out, after HTTP 500 it was not. The client cannot tell these apart,
    // so it gives the same result for both.
    const Case cases[] = {
        {"done", std::nullopt, kFriend, TransferResult::Done, 40},
        {"no such recipient", std::nullopt, "nobody@pelikon.example",
         TransferResult::NoSuchRecipient, 100},
        {"carried out, reply lost", Fault::acceptThenDrop(), kFriend,
         TransferResult::OutcomeUnknown, 40},
        {"HTTP 500", Fault::httpStatus(500), kFriend, TransferResult::OutcomeUnknown, 100},
        {"a reply of its own", Fault::fixedBody("err0"), kFriend, TransferResult::Other, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emulator::Config config = test::quietDemo();
        config.accounts.push_back({kFriend, "f", 0});
        emulator::GatewayEmulator gateway(config);
        gateway.start();
        // Set for five requests, as many as the client makes when it cannot connect, so a wrongly
        // repeated transfer would meet the same fault and show in the request count.
        if (c.fault) gateway.failNext(5, *c.fault);
        GatewayClient client(test::withoutPauses());

        EXPECT_EQ(requestTransfer(client, QString::fromStdString(gateway.baseUrl()),
                                  transferTo(c.recipient)),
                  c.result);
        ASSERT_EQ(gateway.requests().size(), 1u);
        EXPECT_EQ(gateway.requests()[0].param("sumb"), "060");
        EXPECT_EQ(gateway.account(kPayer)->balance, c.payerAfter);
    }
}

TEST(RequestTransfer, ValuesWithQuerySignsAndCyrillicArriveExactly) {
    const std::string payer = "a&b=c#d%e+f g?тест@почта.рф";
    const std::string password = "p&=#%+ ё";
    const std::string recipient = "друг@почта.рф";
    emulator::Config config = test::quietDemo();
    config.accounts.push_back({payer, password, 300});
    config.accounts.push_back({recipient, "f", 0});
    emulator::GatewayEmulator gateway(config);
    gateway.start();
    GatewayClient client(test::withoutPauses());

    // The gateway finds both accounts and the password only when every value came through.
    EXPECT_EQ(requestTransfer(client, QString::fromStdString(gateway.baseUrl()),
                              {QString::fromStdString(payer), QString::fromStdString(password),
                               QString::fromStdString(recipient), QStringLiteral("0200")}),
              TransferResult::Done);
    // 300 less 200. The recipient started at 0 and gets 200 less 10.
    EXPECT_EQ(gateway.account(payer)->balance, 100);
    EXPECT_EQ(gateway.account(recipient)->balance, 190);  // less the commission of 5%
}

TEST(RequestTransfer, AGatewayThatCannotBeReachedIsTriedFiveTimes) {
    emulator::GatewayEmulator gateway(test::quietDemo());
    const int port = gateway.start();
    gateway.stop();
    GatewayClient client(test::withoutPauses());
    EXPECT_EQ(requestTransfer(client, QStringLiteral("http://127.0.0.1:%1").arg(port),
                              transferTo(kFriend)),
              TransferResult::Other);
    // Repeating is harmless here: without a connection no transfer can have been carried out. For
    // the same reason the result is Other and not OutcomeUnknown.
    EXPECT_EQ(client.lastAttemptCount(), 5);
    EXPECT_FALSE(client.lastOutcomeUnknown());
}

}  // namespace
}  // namespace pelikon
