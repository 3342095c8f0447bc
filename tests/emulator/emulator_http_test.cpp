// Connections and the request record.
#include <gtest/gtest.h>

#include "emulator_fixture.h"

namespace pelikon::emulator::testing {
namespace {

using HttpTest = EmulatorTest;

// Builds the request by hand so that the version and the Connection header can be varied freely;
// an empty `connection` leaves the header out. The query needs no sign-in and is answered with
// kCommission.
std::string request(std::string_view version, std::string_view connection) {
    std::string head =
        "GET /shlus/shlus.asp?perev=1 " + std::string(version) + "\r\nHost: 127.0.0.1\r\n";
    if (!connection.empty()) head += "Connection: " + std::string(connection) + "\r\n";
    return head + "\r\n";
}

TEST_F(HttpTest, ConnectionsStayOpenWhenTheRequestAsks) {
    struct Row {
        std::string version, connection;
        bool keptOpen;
        std::optional<std::string> replyConnection;
    };
    // HTTP/1.0 closes unless asked to keep the connection, HTTP/1.1 keeps it unless asked to
    // close. The reply says "close" whenever it closes, and "keep-alive" only to a 1.0 client, for
    // whom staying open is not the default. The second row shows that the case of the value does
    // not matter.
    const std::vector<Row> rows = {
        {"HTTP/1.0", "keep-alive", true, "keep-alive"},
        {"HTTP/1.0", "Keep-Alive", true, "keep-alive"},
        {"HTTP/1.1", "", true, std::nullopt},
        {"HTTP/1.1", "keep-alive", true, std::nullopt},
        {"HTTP/1.0", "", false, "close"},
        {"HTTP/1.1", "close", false, "close"},
        {"HTTP/1.0", "close", false, "close"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version + " " + row.connection);
        // Also sets the connection count back to zero; the check for one connection at the end of
        // each pass depends on it.
        gateway.clearRecord();
        RawConnection connection(port);
        ASSERT_TRUE(connection.send(request(row.version, row.connection)));
        const std::optional<HttpReply> first = connection.receive();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->body, std::to_string(kCommission));
        EXPECT_EQ(first->header("Connection"), row.replyConnection);
        if (!row.keptOpen) {
            EXPECT_TRUE(connection.closedByServer());
            continue;
        }
        // Only a second answer on the same connection proves that it was really kept; the header
        // alone could say so and be wrong.
        ASSERT_TRUE(connection.send(request(row.version, row.connection)));
        const std::optional<HttpReply> second = connection.receive();
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(second->body, std::to_string(kCommission));

        const std::vector<RecordedRequest> seen = gateway.requests();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].remotePort, connection.localPort());
        EXPECT_EQ(seen[1].remotePort, connection.localPort());
        // The client's port and the emulator's own connection number must both agree that the two
        // requests shared a connection.
        EXPECT_EQ(seen[0].connection, seen[1].connection);
        EXPECT_EQ(gateway.connectionCount(), 1);
    }
}

TEST_F(HttpTest, RequestsSentTogetherAreAnsweredInTurn) {
    RawConnection connection(port);
    // Both requests go out in one send, before any reply is read. The server must keep the bytes
    // left over after the first request and answer them too, and each receive must stop at the end
    // of its own reply.
    ASSERT_TRUE(
        connection.send(request("HTTP/1.0", "keep-alive") + request("HTTP/1.0", "keep-alive")));
    for (int i = 0; i < 2; ++i) {
        const std::optional<HttpReply> reply = connection.receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->body, std::to_string(kCommission));
    }
    EXPECT_EQ(gateway.requests().size(), 2u);
}

TEST_F(HttpTest, RecordKeepsTheRequestLineAndHeadersAsReceived) {
    RawConnection connection(port);
    // The login holds Cyrillic letters, a space, & and @, and the password an escaped plus, so the
    // raw target and the decoded parameters differ and can be checked apart.
    const std::string target =
        "/shlus/shlus.asp?login=" + encodeValue("Жора & Co@x.test") + "&pasw=p%2Bw";
    const std::string head = "GET " + target +
                             " HTTP/1.0\r\n"
                             "Connection: keep-alive\r\n"
                             "Content-Type: text/html\r\n"
                             "Host: 127.0.0.1:" +
                             std::to_string(port) +
                             "\r\n"
                             "Accept: text/html, */*\r\n"
                             "User-Agent: Probe/1.0\r\n"
                             "X-Zulu: last letter\r\n"
                             "Cookie: a=1; b=2\r\n"
                             "X-Alpha:  padded \r\n"
                             "\r\n";
    ASSERT_TRUE(connection.send(head));
    ASSERT_TRUE(connection.receive().has_value());

    const std::vector<RecordedRequest> seen = gateway.requests();
    ASSERT_EQ(seen.size(), 1u);
    const RecordedRequest& r = seen[0];
    EXPECT_EQ(r.requestLine, "GET " + target + " HTTP/1.0");
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, target);
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.path, "/shlus/shlus.asp");
    // The headers are compared as a list, in the order sent: X-Zulu stands before X-Alpha, so a
    // sorted record would fail. Only the spaces around a value are dropped, as "padded" shows.
    const std::vector<Header> expected = {
        {"Connection", "keep-alive"},
        {"Content-Type", "text/html"},
        {"Host", "127.0.0.1:" + std::to_string(port)},
        {"Accept", "text/html, */*"},
        {"User-Agent", "Probe/1.0"},
        {"X-Zulu", "last letter"},
        {"Cookie", "a=1; b=2"},
        {"X-Alpha", "padded"},
    };
    EXPECT_EQ(r.headers, expected);
    // Sent as "Cookie" and asked for as "cookie": the lookup ignores case, though the list keeps
    // the names as they came.
    EXPECT_EQ(r.header("cookie"), "a=1; b=2");
    EXPECT_EQ(r.param("login"), "Жора & Co@x.test");
    EXPECT_EQ(r.param("pasw"), "p+w");
    EXPECT_EQ(r.param("missing"), std::nullopt);
    EXPECT_EQ(r.remotePort, connection.localPort());
    EXPECT_EQ(r.status, 200);
    // The login is neither of the fixture's accounts. The refusal is in the body, while the HTTP
    // status is still 200.
    EXPECT_EQ(r.reply, "err1");
    EXPECT_EQ(r.fault, std::nullopt);
}

TEST_F(HttpTest, EachConnectionIsCountedOnce) {
    {
        RawConnection a(port), b(port);
        ASSERT_TRUE(a.send(clientRequest(port, "/shlus/shlus.asp?ot=1")));
        ASSERT_TRUE(b.send(clientRequest(port, "/shlus/shlus.asp?ot=1")));
        ASSERT_TRUE(a.receive().has_value());
        ASSERT_TRUE(b.receive().has_value());
        // A further request on an open connection adds to the record but not to the count: three
        // requests, two connections.
        ASSERT_TRUE(a.send(clientRequest(port, "/shlus/shlus.asp?ot=1")));
        ASSERT_TRUE(a.receive().has_value());
        EXPECT_EQ(gateway.connectionCount(), 2);
        const std::vector<RecordedRequest> seen = gateway.requests();
        ASSERT_EQ(seen.size(), 3u);
        // Both first replies were read before the third request was sent, so the first two records
        // belong to a and b, in whichever order they were served.
        EXPECT_NE(seen[0].connection, seen[1].connection);
        EXPECT_NE(seen[0].remotePort, seen[1].remotePort);
    }
    // Clearing starts the count afresh while the gateway runs on, so the next connection is
    // counted as the first.
    gateway.clearRecord();
    EXPECT_EQ(gateway.connectionCount(), 0);
    EXPECT_TRUE(gateway.requests().empty());
    ASSERT_EQ(fetch(port, "/shlus/shlus.asp?ot=1").status, 200);
    EXPECT_EQ(gateway.connectionCount(), 1);
}

TEST_F(HttpTest, PathsOtherThanTheGatewayPage) {
    struct Row {
        std::string target;
        int status;
        std::string body;
    };
    // A doubled slash at the start still reaches the page, and the page without a query answers
    // "err" with status 200. A redirect path whose last part is no number is a 404 like the other
    // unknown paths.
    const std::vector<Row> rows = {
        {"//shlus/shlus.asp?perev=1", 200, std::to_string(kCommission)},  // base ending in "/"
        {"/shlus/shlus.asp", 200, "err"},
        {"/shlus/other.asp?perev=1", 404, ""},
        {"/", 404, ""},
        {"/__redirect/x?perev=1", 404, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        gateway.clearRecord();
        const HttpReply reply = fetch(port, row.target);
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.body, row.body);
        // Requests answered with 404 are recorded too, with the target as sent, so the doubled
        // slash is still there.
        ASSERT_EQ(gateway.requests().size(), 1u);
        EXPECT_EQ(gateway.requests()[0].target, row.target);
    }
}

TEST(GatewayEmulatorLifetime, StartsAgainAfterStopAndKeepsItsAccounts) {
    GatewayEmulator gateway(fixtureConfig());
    EXPECT_FALSE(gateway.running());
    const int first = gateway.start();
    EXPECT_EQ(gateway.baseUrl(), "http://127.0.0.1:" + std::to_string(first));
    gateway.addAccount({"x@y.test", "pw", 3});
    gateway.stop();
    // A second stop in a row must do nothing, and must not keep the gateway from starting again.
    gateway.stop();
    EXPECT_FALSE(RawConnection(first).connected());

    // The new port need not be the old one, so what start() returns is compared with port() and
    // not with `first`.
    const int second = gateway.start();
    EXPECT_TRUE(gateway.running());
    EXPECT_EQ(gateway.port(), second);
    // The account was added while the gateway first ran, so the balance of 3 shows that a stop
    // does not put the accounts back to those of the config.
    EXPECT_EQ(fetch(second, "/shlus/shlus.asp?login=x%40y.test&pasw=pw").body, "3");
    // Starting a running gateway is an error, not a restart.
    EXPECT_THROW(gateway.start(), std::runtime_error);
}

TEST(GatewayEmulatorLifetime, AGivenPortIsUsedOrRefused) {
    GatewayEmulator first(fixtureConfig());
    const int port = first.start();
    GatewayEmulator second(fixtureConfig());
    // The first emulator holds the port, so the second must throw instead of quietly taking
    // another.
    EXPECT_THROW(second.start(port), std::runtime_error);
    first.stop();
    // The refused start must leave `second` fit for use: once the port is free, the same object
    // starts on it and answers.
    EXPECT_EQ(second.start(port), port);
    EXPECT_EQ(fetch(port, "/shlus/shlus.asp?perev=1").body, std::to_string(kCommission));
}

}  // namespace
}  // namespace pelikon::emulator::testing
