// The request frame against the gateway emulator over real HTTP on 127.0.0.1.
#include "gateway/core/gateway_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_query.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"

namespace pelikon {
namespace {

using emulator::Fault;
using emulator::GatewayEmulator;

class GatewayClientTest : public ::testing::Test {
  protected:
    // Each test gets its own running server, so recorded requests, queued faults and balances
    // never carry over from one test to the next. It has to be started here because
    // signInAddress() takes its base address from it.
    void SetUp() override {
        server_ = std::make_unique<GatewayEmulator>(test::quietDemo());
        server_->start();
    }

    // A healthy emulator answers this query with the demo account's balance, so "100" in the tests
    // below means the request got through. It spends nothing, and the client may repeat it freely.
    QByteArray signInAddress() const {
        return gatewayAddress(
            QString::fromStdString(server_->baseUrl()),
            {{"login", QStringLiteral("demo@pelikon.example")}, {"pasw", QStringLiteral("demo")}});
    }

    std::unique_ptr<GatewayEmulator> server_;
};

// Pins the exact bytes that matter on the wire: the request line with HTTP/1.0 and the at sign
// encoded as %40, then the header list.
TEST_F(GatewayClientTest, SendsAnHttp10GetWithTheFixedHeaders) {
    GatewayClient client;
    EXPECT_EQ(client.request(signInAddress()), QStringLiteral("100"));

    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.requestLine,
              "GET /shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo HTTP/1.0");
    // Comparing whole vectors makes the order count as well: an additional, missing or moved
    // header fails the test. The port belongs in Host because the emulator is not on the default
    // one.
    const std::vector<emulator::Header> expected = {
        {"Host", "127.0.0.1:" + std::to_string(server_->port())},
        {"Connection", "keep-alive"},
        {"Content-Type", "text/html"},
        {"Accept", "text/html, */*"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
    };
    EXPECT_EQ(request.headers, expected);
}

TEST_F(GatewayClientTest, FollowsARedirectAndSendsItsCookieFromThenOn) {
    GatewayClient client;
    // One fault covers one attempt, so the first sign-in is redirected and the second is answered
    // directly.
    server_->failNext(1, Fault::redirect(1, "sid=42"));
    EXPECT_EQ(client.request(signInAddress()), QStringLiteral("100"));
    EXPECT_EQ(client.request(signInAddress()), QStringLiteral("100"));

    // Two calls make three requests: the redirected one, the one that follows the redirect, and
    // the second sign-in. The cookie lives in the client, which is why the last one carries it
    // without a redirect of its own.
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].header("Cookie"));
    EXPECT_EQ(requests[1].header("Cookie"), "sid=42");  // the redirected request
    EXPECT_EQ(requests[2].header("Cookie"), "sid=42");  // a later request of the run
}

// Following a redirect is part of the same attempt: fifteen hops still count as one. The sixteenth
// breaks the limit and fails the attempt, which is then repeated like any other failure.
TEST_F(GatewayClientTest, FifteenRedirectsAreFollowedSixteenFail) {
    GatewayClient client;
    server_->failNext(1, Fault::redirect(15));
    EXPECT_EQ(client.request(signInAddress()), QStringLiteral("100"));
    EXPECT_EQ(client.lastAttemptCount(), 1);

    // The fault is queued once for each of the five attempts; with four, the fifth attempt would
    // succeed and return "100".
    server_->failNext(5, Fault::redirect(16));
    EXPECT_EQ(client.request(signInAddress()), QString());
    EXPECT_EQ(client.lastAttemptCount(), 5);
}

TEST_F(GatewayClientTest, FailedAttemptsAreRetriedUpToFive) {
    struct Case {
        const char* what;
        Fault fault;
        int faults;
        QString reply;
        int attempts;
    };
    // The attempts are the faults plus the one that succeeds, up to five: four 404 replies leave
    // the fifth attempt to return "100", while five faults use up the series and give an empty
    // string. In the last case the two bytes that did arrive must not be taken for a reply.
    const Case cases[] = {
        {"500 once", Fault::httpStatus(500), 1, QStringLiteral("100"), 2},
        {"404 four times", Fault::httpStatus(404), 4, QStringLiteral("100"), 5},
        {"dropped five times", Fault::drop(), 5, QString(), 5},
        {"500 five times", Fault::httpStatus(500), 5, QString(), 5},
        {"cut off mid-reply", Fault::truncated("12345", 2), 1, QStringLiteral("100"), 2},
    };
    for (const Case& c : cases) {
        // The server outlives the cases, so its record and any leftover faults are cleared first.
        // Otherwise the request count below would include earlier cases.
        server_->clearRecord();
        server_->clearFaults();
        server_->failNext(c.faults, c.fault);
        GatewayClient client;
        EXPECT_EQ(client.request(signInAddress()), c.reply) << c.what;
        EXPECT_EQ(client.lastAttemptCount(), c.attempts) << c.what;
        // The server's own count confirms the client's: each attempt reached it exactly once.
        EXPECT_EQ(server_->requests().size(), static_cast<size_t>(c.attempts)) << c.what;
    }
}

// A failed series returns an empty string too, so the text alone cannot tell the two apart. The
// count of one shows that an empty body with a good status is taken as the answer and not
// repeated.
TEST_F(GatewayClientTest, AnEmptySuccessfulReplyEndsTheSeriesAtOnce) {
    GatewayClient client;
    server_->failNext(1, Fault::fixedBody(""));
    EXPECT_EQ(client.request(signInAddress()), QString());
    EXPECT_EQ(client.lastAttemptCount(), 1);
    EXPECT_EQ(server_->requests().size(), 1u);
}

// Each of the six Cyrillic letters arrives as a single byte. The line end stays in the result, so
// callers have to cope with it; balanceFromReply, for one, reads "150\r\n" as 0.
TEST_F(GatewayClientTest, RepliesAreDecodedFromWindows1251AndNeverTrimmed) {
    GatewayClient client;
    // The space after \xf2 also ends the escape; a hexadecimal digit in its place would be read as
    // part of it.
    server_->failNext(1, Fault::fixedBody("\xcf\xf0\xe8\xe2\xe5\xf2 | 150\r\n"));
    EXPECT_EQ(client.request(signInAddress()), QStringLiteral("Привет | 150\r\n"));
}

TEST_F(GatewayClientTest, KeepsOneConnectionAndReplacesItAfterAFailure) {
    GatewayClient client;
    client.request(signInAddress());
    client.request(signInAddress());
    // This is a copy of the record so far, which is why it is fetched again after the next
    // request.
    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].connection, requests[1].connection);

    // The failed attempt and its repeat add two requests, indexes 2 and 3. The failure arrives on
    // the kept connection, and the repeat must open another one.
    server_->failNext(1, Fault::httpStatus(500));
    client.request(signInAddress());
    requests = server_->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].connection, requests[1].connection);  // the failing one
    EXPECT_NE(requests[3].connection, requests[2].connection);  // a fresh connection after it
}

TEST_F(GatewayClientTest, ASilentServerCostsTheTimeOutPerAttempt) {
    GatewayClient::Options options = test::withoutPauses();
    // The limit applies to each attempt separately, so this test waits about two seconds in all.
    options.idleTimeout = std::chrono::seconds(1);
    options.attempts = 2;
    GatewayClient client(options);
    // Both attempts need the fault: if the second were answered, the reply would be "100".
    server_->failNext(2, Fault::stallUntilStop());
    EXPECT_EQ(client.request(signInAddress()), QString());
    EXPECT_EQ(client.lastAttemptCount(), 2);
}

TEST_F(GatewayClientTest, NoServerGivesAnEmptyReplyAfterFiveAttempts) {
    // The port has to be read while the server is up; after stop() nothing listens there and
    // connecting is refused.
    const int port = server_->port();
    server_->stop();
    GatewayClient client;
    const QByteArray address = gatewayAddress(QStringLiteral("http://127.0.0.1:%1").arg(port),
                                              {{"ot", QStringLiteral("1")}});
    EXPECT_EQ(client.request(address), QString());
    EXPECT_EQ(client.lastAttemptCount(), 5);
    // Just the beginning is compared, since what follows the colon is curl's detail about the
    // particular connection.
    EXPECT_TRUE(client.lastFailure().startsWith(QStringLiteral("Couldn't connect to server: ")))
        << client.lastFailure().toStdString();
}

#ifdef PELIKON_HTTP_ONLY_CURL
// The gateway speaks plain HTTP, and the libcurl built into the program nothing else: an
// address of another scheme fails with curl's own reason, before anything leaves.
TEST_F(GatewayClientTest, AnAddressOtherThanPlainHttpFailsWithCurlsReason) {
    GatewayClient client(test::withoutPauses());
    const QByteArray address = gatewayAddress(
        QStringLiteral("https://127.0.0.1:%1").arg(server_->port()), {{"ot", QStringLiteral("1")}});
    // With AtMostOnce the unknown-outcome flag carries meaning: a scheme curl refuses cannot have
    // reached the gateway, so the flag stays false and the emulator's record stays empty.
    EXPECT_EQ(client.request(address, GatewayClient::Delivery::AtMostOnce), QString());
    EXPECT_TRUE(client.lastFailure().contains(QStringLiteral("https")))
        << client.lastFailure().toStdString();
    EXPECT_FALSE(client.lastOutcomeUnknown());
    EXPECT_TRUE(server_->requests().empty());
}
#endif

TEST_F(GatewayClientTest, TheLastFailureKeepsItsReasonUntilASuccess) {
    GatewayClient client(test::withoutPauses());
    // All five attempts fail, so the reason of the last one remains readable after the call.
    server_->failNext(5, Fault::httpStatus(500));
    EXPECT_EQ(client.request(signInAddress()), QString());
    EXPECT_EQ(client.lastFailure(), QStringLiteral("HTTP 500"));

    // The first attempt of this call fails with 503 and the second succeeds. Success clears the
    // reason, including the one set moments earlier within the same call.
    server_->failNext(1, Fault::httpStatus(503));
    EXPECT_EQ(client.request(signInAddress()), QStringLiteral("100"));
    EXPECT_EQ(client.lastAttemptCount(), 2);
    EXPECT_EQ(client.lastFailure(), QString());
}

TEST_F(GatewayClientTest, AReplyTricklingSlowerThanTheIdleLimitFailsEachAttempt) {
    GatewayClient::Options options = test::withoutPauses();
    options.idleTimeout = std::chrono::milliseconds(200);
    GatewayClient client(options);
    // The gap of 1500 ms between bytes outlasts the 200 ms limit, so the idle limit ends each
    // attempt long before the drip would go on.
    server_->failNext(5, Fault::drip(std::chrono::milliseconds(1500)));
    EXPECT_EQ(client.request(signInAddress()), QString());
    EXPECT_EQ(client.lastAttemptCount(), 5);
    EXPECT_EQ(server_->requests().size(), 5u);
    EXPECT_EQ(client.lastFailure(), QStringLiteral("Nothing received for 200 ms"));
}

TEST_F(GatewayClientTest, ASteadyDripThatTakesTooLongFailsOnTheWholeAttemptsTime) {
    GatewayClient::Options options = test::withoutPauses();
    options.totalTimeout = std::chrono::milliseconds(300);
    options.idleTimeout = std::chrono::seconds(20);  // a byte comes every 20 ms
    GatewayClient client(options);
    // 500 bytes at 20 ms each would take about ten seconds. No gap comes near the idle limit of 20
    // seconds, so it is the 300 ms for the whole attempt that ends it, and the reason is curl's
    // own text instead of the client's "Nothing received" message.
    server_->failNext(5, Fault::drip(std::chrono::milliseconds(20), std::string(500, '7')));
    EXPECT_EQ(client.request(signInAddress()), QString());
    EXPECT_EQ(client.lastAttemptCount(), 5);
    EXPECT_TRUE(client.lastFailure().startsWith(QStringLiteral("Timeout was reached: ")))
        << client.lastFailure().toStdString();
}

TEST_F(GatewayClientTest, AReplyBeyondTheSizeBoundFailsTheAttempt) {
    struct Case {
        const char* what;
        qsizetype bound;
        Fault fault;
        QString reply;
        int attempts;
        QString failure;
    };
    // The bound is inclusive: with a bound of 10, ten bytes are a reply and eleven are a failure.
    // The first case takes its bound from the default options but spells out 1048576 in the
    // expected text, so a changed default has to be changed here too.
    const Case cases[] = {
        {"endless, default bound", GatewayClient::Options().maxReplyBytes, Fault::endless(),
         QString(), 5, QStringLiteral("Reply larger than 1048576 bytes")},
        {"one byte over", 10, Fault::fixedBody(std::string(11, '1')), QString(), 5,
         QStringLiteral("Reply larger than 10 bytes")},
        {"exactly the bound", 10, Fault::fixedBody(std::string(10, '1')),
         QStringLiteral("1111111111"), 1, QString()},
    };
    for (const Case& c : cases) {
        server_->clearFaults();
        // The case that succeeds uses one of the five faults; clearFaults() drops the other four
        // before the next case.
        server_->failNext(5, c.fault);
        GatewayClient::Options options = test::withoutPauses();
        options.maxReplyBytes = c.bound;
        GatewayClient client(options);
        EXPECT_EQ(client.request(signInAddress()), c.reply) << c.what;
        EXPECT_EQ(client.lastAttemptCount(), c.attempts) << c.what;
        EXPECT_EQ(client.lastFailure(), c.failure) << c.what;
    }
}

// A request that spends money: one message to one number from the demo account.
QByteArray sendAddress(const std::string& base) {
    // An accepted message takes 1 from the balance, which the tests below see as 100 falling to
    // 99. The base is a parameter so that a stopped server or an unknown host can be addressed as
    // well.
    return gatewayAddress(QString::fromStdString(base),
                          {{"logn", QStringLiteral("demo@pelikon.example")},
                           {"pas", QStringLiteral("demo")},
                           {"ot", QStringLiteral("Pelikon")},
                           {"tel", QStringLiteral("79001234567,")},
                           {"msg", QStringLiteral("hi")},
                           {"smsCount", QStringLiteral("1")}});
}

// This does not mean a single attempt. A request is repeated as long as it cannot have reached the
// gateway; once it may have, the series ends and the outcome is reported as unknown.
constexpr auto kOnce = GatewayClient::Delivery::AtMostOnce;

TEST_F(GatewayClientTest, ARequestThatMayHaveArrivedIsNotRepeated) {
    struct Case {
        const char* what;
        Fault fault;
        std::size_t messagesTaken;  // what the gateway carried out and charged
    };
    // In two of these cases the message was taken and paid for, in three it was not, yet the
    // client sees an empty reply in all five. It cannot tell them apart, so each must end after
    // one attempt with the outcome unknown, even a plain HTTP 500.
    const Case cases[] = {
        {"carried out, then the reply lost", Fault::acceptThenDrop(), 1},
        {"dropped unanswered", Fault::drop(), 0},
        {"HTTP 500", Fault::httpStatus(500), 0},
        {"cut off mid-reply", Fault::truncated("ok", 1), 0},
        {"silent past the idle limit", Fault::drip(std::chrono::milliseconds(1500)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_->clearRecord();
        server_->clearFaults();
        // An earlier case may have spent from the account, so the balance is set back before each
        // one.
        server_->setBalance("demo@pelikon.example", 100);
        // Five faults are queued although one should be used: a client that did repeat would then
        // take five messages in the first case and leave a balance of 95.
        server_->failNext(5, c.fault);
        GatewayClient::Options options = test::withoutPauses();
        options.idleTimeout = std::chrono::milliseconds(300);
        GatewayClient client(options);

        EXPECT_EQ(client.request(sendAddress(server_->baseUrl()), kOnce), QString());
        EXPECT_TRUE(client.lastOutcomeUnknown());
        EXPECT_EQ(client.lastAttemptCount(), 1);
        EXPECT_EQ(server_->requests().size(), 1u);
        EXPECT_EQ(server_->messages().size(), c.messagesTaken);
        EXPECT_EQ(server_->account("demo@pelikon.example")->balance,
                  100 - static_cast<long long>(c.messagesTaken));
        EXPECT_FALSE(client.lastFailure().isEmpty());
    }
}

// libcurl sends a request again by itself when a kept connection turns out to be closed and
// nothing came back: exactly what a lost reply looks like.
TEST_F(GatewayClientTest, ALostReplyOnAKeptConnectionIsNotSentAgainByLibcurl) {
    GatewayClient client(test::withoutPauses());
    // Without this first request there would be no kept connection, and libcurl would have no
    // reason to send again by itself. Hence the ASSERT: the rest proves nothing if it fails.
    ASSERT_EQ(client.request(signInAddress()), QStringLiteral("100"));  // the connection stays
    server_->failNext(1, Fault::acceptThenDrop());

    EXPECT_EQ(client.request(sendAddress(server_->baseUrl()), kOnce), QString());
    EXPECT_TRUE(client.lastOutcomeUnknown());
    // One fault is queued, so a second sending would go through: two messages, three requests and
    // a balance of 98 instead of the numbers below.
    EXPECT_EQ(server_->messages().size(), 1u);
    EXPECT_EQ(server_->requests().size(), 2u);
    EXPECT_EQ(server_->account("demo@pelikon.example")->balance, 99);
}

TEST_F(GatewayClientTest, ARequestThatCannotHaveLeftIsRepeatedAsAnyOther) {
    const int port = server_->port();
    server_->stop();
    GatewayClient client(test::withoutPauses());
    EXPECT_EQ(client.request(sendAddress("http://127.0.0.1:" + std::to_string(port)), kOnce),
              QString());
    // A refused connection means that no byte of the request was sent, so repeating it cannot
    // charge twice. All five attempts are used, and the outcome is known.
    EXPECT_EQ(client.lastAttemptCount(), 5);
    EXPECT_FALSE(client.lastOutcomeUnknown());
    EXPECT_TRUE(client.lastFailure().startsWith(QStringLiteral("Couldn't connect to server: ")))
        << client.lastFailure().toStdString();
}

TEST_F(GatewayClientTest, ANameThatDoesNotResolveIsRepeatedToo) {
    GatewayClient client(test::withoutPauses());
    // The .invalid domain is reserved and does not resolve, so the attempt fails before there is a
    // connection to send on.
    EXPECT_EQ(client.request(sendAddress("http://pelikon-gateway.invalid"), kOnce), QString());
    EXPECT_EQ(client.lastAttemptCount(), 5);
    EXPECT_FALSE(client.lastOutcomeUnknown());
}

TEST_F(GatewayClientTest, AReadingQueryIsRepeatedWhateverFailed) {
    GatewayClient client(test::withoutPauses());
    // The gateway carries out four requests whose replies are lost, and the fifth is answered.
    // With the default delivery that is no reason to stop, as a sign-in costs nothing.
    server_->failNext(4, Fault::acceptThenDrop());
    EXPECT_EQ(client.request(signInAddress()), QStringLiteral("100"));
    EXPECT_EQ(client.lastAttemptCount(), 5);
    EXPECT_FALSE(client.lastOutcomeUnknown());
}

TEST_F(GatewayClientTest, AnAnsweredRequestThatMustGoOnceIsKnown) {
    GatewayClient client(test::withoutPauses());
    server_->failNext(1, Fault::acceptThenDrop());
    EXPECT_EQ(client.request(sendAddress(server_->baseUrl()), kOnce), QString());
    EXPECT_TRUE(client.lastOutcomeUnknown());
    // The next request starts with a clean slate.
    EXPECT_EQ(client.request(sendAddress(server_->baseUrl()), kOnce), QStringLiteral("ok"));
    // The flag describes the latest request, so a caller has to read it before starting another.
    EXPECT_FALSE(client.lastOutcomeUnknown());
    // Both sendings were carried out, the first one despite its lost reply. Sending again after an
    // unknown outcome can therefore mean a second message.
    EXPECT_EQ(server_->messages().size(), 2u);
}

}  // namespace
}  // namespace pelikon
