// What the interface does while an attempt runs: timers (and so repaints) go on, the wait
// cursor shows, user input waits for the attempt to end, and a request started meanwhile waits
// its turn on the one connection.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <vector>

#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"

namespace pelikon {
namespace {

using emulator::Fault;
using emulator::GatewayEmulator;

// Stands in for a window: counts the key presses delivered to it.
class KeyRecorder : public QObject {
  public:
    int keys = 0;
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++keys;
        return QObject::event(event);
    }
};

QByteArray signInAddress(const GatewayEmulator& server) {
    return gatewayAddress(
        QString::fromStdString(server.baseUrl()),
        {{"login", QStringLiteral("demo@pelikon.example")}, {"pasw", QStringLiteral("demo")}});
}

Qt::CursorShape overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
}

TEST(GatewayClientWait, TimersRunAndInputWaitsUntilTheAttemptEnds) {
    GatewayEmulator server(test::quietDemo());
    server.start();
    // The attempt cannot end before the timer below stops the server.
    server.failNext(1, Fault::stallUntilStop());
    GatewayClient::Options options = test::withoutPauses();
    options.attempts = 1;
    GatewayClient client(options);

    KeyRecorder window;
    int ticks = 0;
    int keysSeenDuringTheAttempt = 0;
    std::vector<Qt::CursorShape> cursors;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        cursors.push_back(overrideShape());
        keysSeenDuringTheAttempt += window.keys;
        if (ticks == 1)
            QCoreApplication::postEvent(
                &window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        if (ticks == 3) {
            timer.stop();
            server.stop();
        }
    });
    timer.start();

    EXPECT_EQ(client.request(signInAddress(server)), QString());

    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(keysSeenDuringTheAttempt, 0);
    EXPECT_EQ(window.keys, 1);  // delivered when the interface processed its events afterwards
    EXPECT_EQ(cursors, std::vector<Qt::CursorShape>(3, Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(GatewayClientWait, ARequestStartedDuringAnAttemptWaitsForIt) {
    GatewayEmulator server(test::quietDemo());
    server.start();
    server.failNext(1, Fault::drip(std::chrono::milliseconds(300)));
    GatewayClient client;

    QString nestedReply;
    std::string outerSentAtStart;
    QTimer::singleShot(1, [&] {
        const auto seen = server.requests();  // empty: the first request is not even there
        outerSentAtStart = seen.empty() ? std::string() : seen[0].reply;
        nestedReply = client.request(signInAddress(server));
    });

    EXPECT_EQ(client.request(signInAddress(server)), QStringLiteral("100"));

    EXPECT_LT(outerSentAtStart.size(), 3u);  // the first reply was still dripping
    EXPECT_EQ(nestedReply, QStringLiteral("100"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // One after the other on the kept connection: never two transfers at once on the handle.
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace pelikon
