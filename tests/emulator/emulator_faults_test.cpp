// Injected faults: each kind, their order, and the admin path that queues them.
#include <gtest/gtest.h>

#include "emulator_fixture.h"

namespace pelikon::emulator::testing {
namespace {

using FaultTest = EmulatorTest;

// Signs in as kAnna with kAnnaPassword; %40 is the escaped @. With no fault in the way the reply
// body is her balance, "150", so comparing a body with kAnnaBalance tells the normal reply from an
// injected one.
const std::string kBalanceQuery = "/shlus/shlus.asp?login=anna%40example.test&pasw=secret";

// Two faults are queued for each code and three requests made, so the third shows that a fault is
// used up by the request it answers. The record keeps the fault beside each request, and nothing
// for the normal one.
TEST_F(FaultTest, StatusFaultsAnswerTheNextRequestsThenTheGatewayIsBack) {
    for (const int code : {500, 503, 404}) {
        SCOPED_TRACE(code);
        // One gateway serves all three codes. Without this the record would hold six requests in
        // the second pass, and the size check of three would fail.
        gateway.clearRecord();
        gateway.failNext(2, Fault::httpStatus(code));
        EXPECT_EQ(fetch(port, kBalanceQuery).status, code);
        EXPECT_EQ(fetch(port, kBalanceQuery).status, code);
        const HttpReply after = fetch(port, kBalanceQuery);
        EXPECT_EQ(after.status, 200);
        EXPECT_EQ(after.body, std::to_string(kAnnaBalance));
        const std::vector<RecordedRequest> seen = gateway.requests();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].fault, FaultKind::Status);
        EXPECT_EQ(seen[0].status, code);
        EXPECT_EQ(seen[2].fault, std::nullopt);
    }
}

// The queue is counted in requests to be answered, not in calls to failNext: 1 + 2 gives 3
// pending. The replies then run 500, "x", "x" and the balance.
TEST_F(FaultTest, QueuedFaultsComeInTheOrderGiven) {
    gateway.failNext(1, Fault::httpStatus(500));
    gateway.failNext(2, Fault::fixedBody("x"));
    EXPECT_EQ(gateway.pendingFaults(), 3);

    EXPECT_EQ(fetch(port, kBalanceQuery).status, 500);
    EXPECT_EQ(fetch(port, kBalanceQuery).body, "x");
    EXPECT_EQ(fetch(port, kBalanceQuery).body, "x");
    EXPECT_EQ(fetch(port, kBalanceQuery).body, std::to_string(kAnnaBalance));
    EXPECT_EQ(gateway.pendingFaults(), 0);

    // Clearing has to drop the whole count of three, not just the fault at the head, or this fetch
    // would get a 500.
    gateway.failNext(3, Fault::httpStatus(500));
    gateway.clearFaults();
    EXPECT_EQ(fetch(port, kBalanceQuery).status, 200);
}

// A fault bound to a query parameter stays at the head of the queue until a request carrying that
// parameter comes. Requests without it get their normal reply and use nothing up.
TEST_F(FaultTest, AFaultForOneQueryLetsOtherQueriesPass) {
    gateway.failNext(2, Fault::fixedBody("x").forQuery("ot"));
    gateway.failNext(1, Fault::httpStatus(500));

    // The 500 behind would suit this request, but it must not overtake the two "ot" faults. So the
    // balance comes back normally here and once more between the two "x" replies.
    EXPECT_EQ(fetch(port, kBalanceQuery).body, std::to_string(kAnnaBalance));
    EXPECT_EQ(fetch(port, "/shlus/shlus.asp?ot=1").body, "x");
    EXPECT_EQ(fetch(port, kBalanceQuery).body, std::to_string(kAnnaBalance));
    EXPECT_EQ(fetch(port, "/shlus/shlus.asp?ot=1").body, "x");
    // Only then the fault behind it, for any query.
    EXPECT_EQ(fetch(port, kBalanceQuery).status, 500);
    EXPECT_EQ(gateway.pendingFaults(), 0);
}

// Read through a raw connection, to tell a server that closed without a byte from one that is
// merely slow.
TEST_F(FaultTest, DropClosesTheConnectionWithoutAResponse) {
    gateway.failNext(1, Fault::drop());
    RawConnection connection(port);
    ASSERT_TRUE(connection.send(clientRequest(port, kBalanceQuery)));
    EXPECT_FALSE(connection.receive().has_value());
    EXPECT_TRUE(connection.closedByServer());

    EXPECT_EQ(fetch(port, kBalanceQuery).body, std::to_string(kAnnaBalance));
    ASSERT_EQ(gateway.requests().size(), 2u);
    EXPECT_EQ(gateway.requests()[0].fault, FaultKind::Drop);
    // Status 0 in the record means that no response was sent. The dropped request is recorded all
    // the same, which is why the size above is 2.
    EXPECT_EQ(gateway.requests()[0].status, 0);
}

// The reply lost on its way back: the send went through and was charged, the client hears nothing.
TEST_F(FaultTest, AcceptThenDropCarriesTheRequestOutAndClosesWithoutAResponse) {
    // The tel value is one number closed by a comma, matching smsCount=1, so the send costs 1.
    const std::string send =
        "/shlus/shlus.asp?logn=anna%40example.test&pas=secret&ot=Alpha&tel=79001234567,"
        "&msg=hi&smsCount=1";
    // Both ways of queueing the fault must have the same effect, so the checks are shared and only
    // the queueing differs.
    for (const bool viaAdminPath : {false, true}) {
        SCOPED_TRACE(viaAdminPath ? "admin path" : "in process");
        // The second pass needs the state of the first: the record and the messages emptied, and
        // the balance put back to 150 after the charge. Otherwise there would be two messages and
        // a balance of 148.
        gateway.clearRecord();
        gateway.setBalance(kAnna, kAnnaBalance);
        // The admin request does not enter the record, so the count of one request below holds for
        // both ways.
        if (viaAdminPath)
            ASSERT_EQ(fetch(port, "/__admin/fault?kind=accept-drop").body, "ok");
        else
            gateway.failNext(1, Fault::acceptThenDrop());
        RawConnection connection(port);
        ASSERT_TRUE(connection.send(clientRequest(port, send)));
        EXPECT_FALSE(connection.receive().has_value());
        EXPECT_TRUE(connection.closedByServer());

        // This is what sets the fault apart from a plain drop: the message is kept and the balance
        // goes from 150 to 149, although the client sees the same closed connection and the record
        // the same status 0.
        ASSERT_EQ(gateway.messages().size(), 1u);
        EXPECT_EQ(gateway.messages()[0].text, "hi");
        EXPECT_EQ(gateway.account(kAnna)->balance, kAnnaBalance - 1);
        ASSERT_EQ(gateway.requests().size(), 1u);
        EXPECT_EQ(gateway.requests()[0].fault, FaultKind::AcceptDrop);
        EXPECT_EQ(gateway.requests()[0].status, 0);
    }
}

// A stall with a time limit only delays. After 50 ms the request is handled as usual, and the
// record still names the fault.
TEST_F(FaultTest, AShortStallEndsInTheNormalReply) {
    gateway.failNext(1, Fault::stallFor(std::chrono::milliseconds(50)));
    const HttpReply reply = fetch(port, kBalanceQuery);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, std::to_string(kAnnaBalance));
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].fault, FaultKind::Stall);
}

TEST_F(FaultTest, StopEndsAStalledRequestWithoutAnsweringIt) {
    gateway.failNext(1, Fault::stallUntilStop());
    RawConnection stalled(port);
    ASSERT_TRUE(stalled.send(clientRequest(port, kBalanceQuery)));
    // The request is recorded while it still hangs, so this wait shows that it has taken the
    // fault. Without it the fetch below could come first, take the stall itself and hang, as
    // nothing has called stop() yet.
    ASSERT_TRUE(awaitRequests(1));
    // Another connection is still served while one request hangs.
    EXPECT_EQ(fetch(port, kBalanceQuery).body, std::to_string(kAnnaBalance));
    EXPECT_FALSE(stalled.hasPendingData());

    // The stall has no time limit, so stop() must wake the waiting request itself instead of
    // waiting for it to finish.
    gateway.stop();

    EXPECT_FALSE(gateway.running());
    EXPECT_TRUE(stalled.closedByServer());
    // The record can still be read after the stop. Status 0 shows that the stalled request was
    // given up, not answered late.
    EXPECT_EQ(gateway.requests()[0].status, 0);
    EXPECT_FALSE(RawConnection(port).connected());
}

// The reply is read first, so the connection is open with no request in progress when stop()
// comes. The server must close it without waiting for the client to send more or to leave.
TEST_F(FaultTest, StopEndsIdleKeptAliveConnections) {
    RawConnection idle(port);
    ASSERT_TRUE(idle.send(clientRequest(port, kBalanceQuery)));
    ASSERT_TRUE(idle.receive().has_value());
    gateway.stop();
    EXPECT_TRUE(idle.closedByServer());
}

// Follows the chain by hand on one connection, sending the cookie back as a browser would. Three
// hops make four requests: three answered with 302 and the last with the balance.
TEST_F(FaultTest, RedirectChainSetsACookieAndEndsAtTheNormalReply) {
    gateway.failNext(1, Fault::redirect(3, "sid=abc"));
    RawConnection connection(port);
    std::string target = kBalanceQuery;
    std::string cookie;
    int redirects = 0;
    HttpReply reply;
    for (;;) {
        ASSERT_TRUE(connection.send(clientRequest(port, target, cookie)));
        const std::optional<HttpReply> next = connection.receive();
        ASSERT_TRUE(next.has_value());
        reply = *next;
        if (reply.status != 302) break;
        // A chain that never ended would keep the loop going for ever; the limit, well above the
        // three hops expected, turns that into a failure.
        ASSERT_LE(++redirects, 15);
        EXPECT_EQ(reply.header("Set-Cookie"), "sid=abc; Path=/");
        const std::string location = reply.header("Location").value_or("");
        // The chain's Location is a full URL, while clientRequest is given only the path and
        // query, so the base URL is checked and then cut off.
        ASSERT_TRUE(location.starts_with(gateway.baseUrl())) << location;
        target = location.substr(gateway.baseUrl().size());
        // A whole header line with its line end, as it goes into the request. It stays empty for
        // the first request, which is why seen[0] has no cookie.
        cookie = "Cookie: sid=abc\r\n";
    }
    EXPECT_EQ(redirects, 3);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, std::to_string(kAnnaBalance));

    const std::vector<RecordedRequest> seen = gateway.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].fault, FaultKind::Redirect);
    EXPECT_EQ(seen[0].header("Cookie"), std::nullopt);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].header("Cookie"), "sid=abc");
        EXPECT_EQ(seen[i].param("login"), kAnna);  // the query travels along the chain
        EXPECT_EQ(seen[i].connection, seen[0].connection);
    }
    // The chain was one fault: the next request is answered at once.
    EXPECT_EQ(fetch(port, kBalanceQuery).status, 200);
}

// Unlike a chain, the given location goes out exactly as it stands, without the base URL in front.
// Nothing is set up to answer there, so following it ends in a 404.
TEST_F(FaultTest, RedirectToAGivenLocation) {
    gateway.failNext(1, Fault::redirectTo("/elsewhere?x=1", "a=b"));
    const HttpReply reply = fetch(port, kBalanceQuery);
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.header("Location"), "/elsewhere?x=1");
    EXPECT_EQ(reply.header("Set-Cookie"), "a=b; Path=/");
    EXPECT_EQ(fetch(port, "/elsewhere?x=1").status, 404);
}

TEST_F(FaultTest, FixedBodiesGoOutByteForByte) {
    // The second body needs its length of 8 spelled out: it starts with a zero byte, at which a
    // plain C string would end and leave an empty body.
    const std::vector<std::string> bodies = {
        "",   std::string("\x00\xff\x10junk\x80", 8), "150\r\n",
        "er", "<html><body>500</body></html>",
    };
    // The complete flag matters for the empty body, which would otherwise look the same as a reply
    // cut off after its headers.
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        gateway.failNext(1, Fault::fixedBody(body));
        const HttpReply reply = fetch(port, kBalanceQuery);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.complete);
        EXPECT_EQ(reply.body, body);
    }
}

// Content-Length always gives the full 5 bytes, while only the first 0, 1 or 4 are sent before the
// close. With 4 the client gets "1234" and must see the reply as incomplete.
TEST_F(FaultTest, TruncatedReplyPromisesMoreThanItSends) {
    for (const std::size_t sent : {0u, 1u, 4u}) {
        SCOPED_TRACE(sent);
        gateway.failNext(1, Fault::truncated("12345", sent));
        RawConnection connection(port);
        ASSERT_TRUE(connection.send(clientRequest(port, kBalanceQuery)));
        const std::optional<HttpReply> reply = connection.receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->header("Content-Length"), "5");
        EXPECT_EQ(reply->body, std::string("12345").substr(0, sent));
        EXPECT_FALSE(reply->complete);
        EXPECT_TRUE(connection.closedByServer());
    }
}

// A drip without bytes of its own slows down the normal reply; one with bytes sends those instead.
// The two are queued together, so the loop must expect their bodies in the same order.
TEST_F(FaultTest, ADripSendsTheNormalReplyOrTheGivenBytesWhole) {
    gateway.failNext(1, Fault::drip(std::chrono::milliseconds(5)));
    gateway.failNext(1, Fault::drip(std::chrono::milliseconds(1), "150\r\n"));
    for (const std::string& body : {std::to_string(kAnnaBalance), std::string("150\r\n")}) {
        const HttpReply reply = fetch(port, kBalanceQuery);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.complete);
        EXPECT_EQ(reply.body, body);
    }
    const std::vector<RecordedRequest> seen = gateway.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].fault, FaultKind::Drip);
    // The record holds the text of the whole reply, not the pieces it went out in.
    EXPECT_EQ(seen[0].reply, std::to_string(kAnnaBalance));
    EXPECT_EQ(seen[1].reply, "150\r\n");
}

TEST_F(FaultTest, StopEndsADripOrAnEndlessBodyThatNobodyReads) {
    // With an hour's pause the drip cannot finish within the test, and the other body has no end,
    // so nothing but stop() can end either reply.
    for (const Fault& fault : {Fault::drip(std::chrono::hours(1)), Fault::endless()}) {
        SCOPED_TRACE(int(fault.kind));
        // Each fault needs a server of its own, since the pass ends by stopping it. The fixture's
        // gateway takes no part.
        GatewayEmulator server(fixtureConfig());
        const int serverPort = server.start();
        server.failNext(1, fault);
        RawConnection connection(serverPort);
        ASSERT_TRUE(connection.send(clientRequest(serverPort, kBalanceQuery)));
        // The limit of 0 body bytes makes receive return once the headers are in, while the body
        // is still being sent.
        const std::optional<HttpReply> head = connection.receive(20s, 0);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(head->status, 200);
        // A drip knows its body beforehand, here "150", so it announces 3 bytes. An endless body
        // has no length to announce.
        EXPECT_EQ(head->header("Content-Length"),
                  fault.kind == FaultKind::Drip ? std::optional<std::string>("3") : std::nullopt);

        server.stop();  // the test would hang here if a reply outlived it

        // Part of the body may have arrived before the stop, so the close is looked for behind
        // those bytes.
        EXPECT_TRUE(connection.closedAfterReading());
    }
}

TEST_F(FaultTest, AClientLeavingAnEndlessBodyFreesItsConnection) {
    // More than the emulator has workers: a body that outlived its client would starve them.
    constexpr int kClients = 40;
    gateway.failNext(kClients, Fault::endless());
    for (int i = 0; i < kClients; ++i) {
        RawConnection connection(port);
        ASSERT_TRUE(connection.send(clientRequest(port, kBalanceQuery)));
        // Reads 64 KiB and no more. The connection then goes out of scope at the end of the pass
        // with the body still running, and that is the leaving under test.
        const std::optional<HttpReply> reply = connection.receive(20s, 64 * 1024);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body.size(), 64u * 1024);
        // Without a length only the end of the connection can end this body, so the reply must not
        // offer to keep it open.
        EXPECT_EQ(reply->header("Connection"), "close");
    }
    // A normal answer after 40 abandoned bodies shows that workers are free again, and the empty
    // fault that the queue was used up exactly.
    EXPECT_EQ(fetch(port, kBalanceQuery).body, std::to_string(kAnnaBalance));
    EXPECT_EQ(gateway.requests().back().fault, std::nullopt);
}

// Neither the admin path nor an unknown path may use up a queued fault. The 500 is still pending
// after both, so a test can call the admin path between queueing a fault and meeting it.
TEST_F(FaultTest, FaultsMeetOnlyTheGatewayPage) {
    gateway.failNext(1, Fault::httpStatus(500));
    EXPECT_EQ(fetch(port, "/__admin/overload?on=0").status, 200);
    EXPECT_EQ(fetch(port, "/other").status, 404);
    EXPECT_EQ(gateway.pendingFaults(), 1);
}

TEST_F(FaultTest, AdminPathQueuesTheSameFaults) {
    struct Row {
        std::string admin;
        int status;
        std::string body;
        bool complete;
        std::optional<std::string> location;
    };
    const std::string base = gateway.baseUrl();
    // Bodies are given percent-encoded, so %0D%0A arrives as a line end and %00 as a real zero
    // byte. With hops=2 the first Location ends in /1, the hops still left, and carries the
    // original query along.
    const std::vector<Row> rows = {
        {"kind=500", 500, "emulated failure", true, std::nullopt},
        {"kind=status&status=502", 502, "emulated failure", true, std::nullopt},
        {"kind=body&body=150%0D%0A", 200, "150\r\n", true, std::nullopt},
        {"kind=body&body=%00%FF", 200, std::string("\x00\xff", 2), true, std::nullopt},
        {"kind=body", 200, "", true, std::nullopt},
        {"kind=truncated&body=abcdef&sent=2", 200, "ab", false, std::nullopt},
        {"kind=stall&ms=10", 200, std::to_string(kAnnaBalance), true, std::nullopt},
        {"kind=drip&ms=1", 200, std::to_string(kAnnaBalance), true, std::nullopt},
        {"kind=drip&ms=0&body=ab%0D", 200, "ab\r", true, std::nullopt},
        {"kind=redirect&hops=2&cookie=a%3Db", 302, "", true,
         base + "/__redirect/1?login=anna%40example.test&pasw=secret"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.admin);
        const HttpReply admin = fetch(port, "/__admin/fault?" + row.admin);
        ASSERT_EQ(admin.status, 200) << admin.body;
        ASSERT_EQ(admin.body, "ok");
        RawConnection connection(port);
        ASSERT_TRUE(connection.send(clientRequest(port, kBalanceQuery)));
        const std::optional<HttpReply> reply = connection.receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, row.status);
        EXPECT_EQ(reply->body, row.body);
        EXPECT_EQ(reply->complete, row.complete);
        EXPECT_EQ(reply->header("Location"), row.location);
        // Each row must leave the queue empty, or its fault would answer the request of the next
        // row. A redirect counts as used up once its first hop is answered.
        EXPECT_EQ(gateway.pendingFaults(), 0);
    }
}

TEST_F(FaultTest, AdminPathCountsDropsAndClears) {
    ASSERT_EQ(fetch(port, "/__admin/fault?kind=drop&count=2").body, "ok");
    EXPECT_EQ(gateway.pendingFaults(), 2);
    // fetch gives status 0 when the connection closes without a reply. One of the two drops is now
    // spent and the other waits, so the 200 below proves that kind=none removed it.
    EXPECT_EQ(fetch(port, kBalanceQuery).status, 0);
    ASSERT_EQ(fetch(port, "/__admin/fault?kind=none").body, "ok");
    EXPECT_EQ(fetch(port, kBalanceQuery).status, 200);

    // An unknown kind, a count of zero and a hop number that is no number. Each is refused with a
    // 400 and a reason, and must leave nothing in the queue.
    for (const std::string bad : {"kind=bogus", "kind=drop&count=0", "kind=redirect&hops=x"}) {
        SCOPED_TRACE(bad);
        const HttpReply reply = fetch(port, "/__admin/fault?" + bad);
        EXPECT_EQ(reply.status, 400);
        EXPECT_TRUE(reply.body.starts_with("err: "));
    }
    EXPECT_EQ(gateway.pendingFaults(), 0);
}

TEST_F(FaultTest, AdminPathSetsOverloadFailingNumbersAndAccounts) {
    // The tel value decodes to "1,2,": two numbers, as smsCount says, so that one can fail while
    // the other goes through.
    const std::string send =
        "/shlus/shlus.asp?logn=carl%40x.test&pas=pw&ot=A&tel=1%2C2%2C&msg=hi"
        "&smsCount=2";
    ASSERT_EQ(fetch(port, "/__admin/account?login=carl%40x.test&password=pw&balance=9").body, "ok");
    EXPECT_EQ(gateway.account("carl@x.test")->balance, 9);

    ASSERT_EQ(fetch(port, "/__admin/overload?on=1").body, "ok");
    EXPECT_EQ(fetch(port, send).body, "err3");
    ASSERT_EQ(fetch(port, "/__admin/overload?on=0").body, "ok");
    ASSERT_EQ(fetch(port, "/__admin/failing-numbers?numbers=2").body, "ok");
    // Number 2 is refused and named in the reply, which is in Windows-1251. Number 1 still goes
    // out and is charged.
    EXPECT_EQ(fetch(port, send).body, windows1251("err21<br>2: не доставлено."));
    ASSERT_EQ(fetch(port, "/__admin/failing-numbers?numbers=").body, "ok");
    EXPECT_EQ(fetch(port, send).body, "ok");
    // The overloaded send costs nothing, the half-failed one 1 and the full one 2, which leaves 6
    // of the 9.
    EXPECT_EQ(gateway.account("carl@x.test")->balance, 9 - 1 - 2);
    EXPECT_EQ(gateway.requests().size(), 3u);  // the admin path is not recorded
}

}  // namespace
}  // namespace pelikon::emulator::testing
