// The send operation against the gateway emulator on 127.0.0.1: once it may have reached the
// gateway it is never sent again.
#include <gtest/gtest.h>

#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/send_request.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using emulator::Fault;

// Two numbers with a count of "2" to match. The test below expects each send carried out to cost
// 2, so one send takes the balance from 100 to 98.
const SendRequest kRequest{
    QStringLiteral("demo@pelikon.example"),     QStringLiteral("demo"),   QStringLiteral("Pelikon"),
    QStringLiteral("79001234567,79007654321,"), QStringLiteral("Привет"), QStringLiteral("2")};

// Every case expects exactly one request, because a lost or failed reply doesn't show whether the
// messages went out. Even HTTP 502 counts as MaybeQueued.
TEST(SubmitSend, GoesOnceWhateverBecameOfTheReply) {
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        SendOutcome::Kind kind;
        std::size_t taken;  // sends the gateway carried out
    };
    const Case cases[] = {
        {"answered", std::nullopt, SendOutcome::Queued, 1},
        {"carried out, reply lost", Fault::acceptThenDrop(), SendOutcome::MaybeQueued, 1},
        {"dropped unanswered", Fault::drop(), SendOutcome::MaybeQueued, 0},
        {"HTTP 502", Fault::httpStatus(502), SendOutcome::MaybeQueued, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emulator::GatewayEmulator gateway(test::quietDemo());
        gateway.start();
        // Five faults are queued though one request is expected: a client that wrongly tried again
        // would meet another fault and show up in the request count.
        if (c.fault) gateway.failNext(5, *c.fault);
        GatewayClient client(test::withoutPauses());

        const SendOutcome outcome =
            submitSend(client, QString::fromStdString(gateway.baseUrl()), kRequest);
        EXPECT_EQ(outcome.kind, c.kind);
        // Requests count whatever arrived, messages only what was carried out. With the reply lost
        // both are 1; dropped unanswered, they are 1 and 0 and the balance stays at 100.
        EXPECT_EQ(gateway.requests().size(), 1u);
        EXPECT_EQ(gateway.messages().size(), c.taken);
        EXPECT_EQ(gateway.account("demo@pelikon.example")->balance,
                  100 - 2 * static_cast<long long>(c.taken));
        if (c.kind == SendOutcome::MaybeQueued) {
            EXPECT_EQ(outcome.message,
                      QStringLiteral("Связь с SMS шлюзом прервалась после отправки запроса: шлюз "
                                     "мог принять сообщения.\nПроверьте баланс, прежде чем "
                                     "отправлять их снова!"));
            EXPECT_TRUE(outcome.warning);
        }
    }
}

TEST(SubmitSend, AGatewayThatCannotBeReachedIsTriedFiveTimesAndIsNoReply) {
    emulator::GatewayEmulator gateway(test::quietDemo());
    // Starting and then stopping the emulator yields a port where it no longer listens. No request
    // can arrive there, so trying again cannot send the messages twice, and the outcome is NoReply
    // instead of MaybeQueued.
    const int port = gateway.start();
    gateway.stop();
    GatewayClient client(test::withoutPauses());

    const SendOutcome outcome =
        submitSend(client, QStringLiteral("http://127.0.0.1:%1").arg(port), kRequest);
    EXPECT_EQ(outcome.kind, SendOutcome::NoReply);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!"));
    EXPECT_EQ(client.lastAttemptCount(), 5);
}

}  // namespace
}  // namespace pelikon
