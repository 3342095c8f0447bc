// The single-instance rule within one process: the second claim fails and wakes the first.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace pelikon {
namespace {

TEST(SingleInstance, SecondClaimFailsAndAsksTheFirstToComeForward) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    SingleInstance second(dir.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstance, AReleasedClaimCanBeTakenAgain) {
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(dir.path());
    EXPECT_TRUE(next.claim());
}

// What reaches the socket from elsewhere: only the whole activation line wakes the running
// instance, also when it comes in pieces; a file left where the socket goes (a crash) is no
// obstacle.
TEST(SingleInstance, OnlyTheWholeLineWakesTheRunningOne) {
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("pelikon.socket"));
    {
        QFile leftOver(socketPath);
        ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    }
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    const auto send = [&](const QList<QByteArray>& pieces) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(socket.waitForConnected(5000)) << socket.errorString().toStdString();
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            ASSERT_TRUE(socket.waitForBytesWritten(5000));
            QTest::qWait(20);
        }
        socket.disconnectFromServer();
    };
    send({"act"});
    send({"something else entirely\n"});
    send({});
    QTest::qWait(200);
    EXPECT_EQ(activations.count(), 0);
    send({"acti", "vate\n"});
    // The line may have been read while the test waited between the pieces.
    if (activations.isEmpty()) activations.wait(5000);
    EXPECT_EQ(activations.count(), 1);
}

}  // namespace
}  // namespace pelikon
