// The send request: its replies, what it charges and what it records.
#include <gtest/gtest.h>

#include <functional>

#include "emulator_fixture.h"

namespace pelikon::emulator::testing {
namespace {

using SendTest = EmulatorTest;

// Builds send requests from a set of valid defaults and checks three things for each outcome: the
// reply text, the charge on Anna's balance and the recorded message. A test changes only the
// fields it is about, turns them into a query string with query(), and sends that to a gateway.
// The table test starts a gateway of its own for every row, while the other tests use the
// fixture's, where charges and records add up from one request to the next.
struct Send {
    std::string login = kAnna;
    std::string password = kAnnaPassword;
    std::string sender = "Бета";
    // The list ends with a comma, as the last number is also followed by one. This must not count
    // as a third, empty number.
    std::string numbers = "79001112233,79004445566,";
    // On the wire "*1" stands for "?" and "*2" for "=", so the text is recorded as "Как дела? a=b
    // c" with its double blank kept.
    std::string message = "Как дела*1 a*2b  c";  // after the client's own escapes
    // The total over all numbers, not per number: 4 messages for two numbers are two each.
    std::string count = "4";

    std::string query() const {
        // "logn" has to come first, because the gateway recognises a query by its first key.
        return "logn=" + encodeValue(login) + "&pas=" + encodeValue(password) +
               "&ot=" + encodeValue(sender) + "&tel=" + encodeValue(numbers) +
               "&msg=" + encodeValue(message) + "&smsCount=" + encodeValue(count);
    }
};

TEST_F(SendTest, RepliesChargesAndRecordsByOutcome) {
    struct Row {
        std::string name;
        // Runs after the gateway has started and before the request is sent, and may change either
        // of them.
        std::function<void(GatewayEmulator&, Send&)> setUp;
        std::string reply;
        long long balanceAfter;
        // Empty when the outcome must leave no message behind.
        std::optional<SentMessage> recorded;
    };
    // A charge covers delivered numbers only. The 4 messages are 2 per number, so one failing
    // number costs 2 and gives "err22", and two failing numbers cost nothing and give "err20".
    // Partial success is recorded with both lists of numbers; if no number is reached, nothing is
    // recorded.
    const std::vector<Row> rows = {
        {"accepted", [](GatewayEmulator&, Send&) {}, "ok", kAnnaBalance - 4,
         SentMessage{kAnna,
                     "Бета",
                     {"79001112233", "79004445566"},
                     {},
                     "Как дела? a=b  c",
                     "Как дела*1 a*2b  c",
                     4}},
        {"exactly the balance", [](GatewayEmulator&, Send& s) { s.count = "150"; }, "ok", 0,
         SentMessage{kAnna,
                     "Бета",
                     {"79001112233", "79004445566"},
                     {},
                     "Как дела? a=b  c",
                     "Как дела*1 a*2b  c",
                     150}},
        {"balance too low", [](GatewayEmulator&, Send& s) { s.count = "151"; }, "err0",
         kAnnaBalance, std::nullopt},
        {"wrong password", [](GatewayEmulator&, Send& s) { s.password = "wrong"; }, "err1",
         kAnnaBalance, std::nullopt},
        {"not signed in", [](GatewayEmulator&, Send& s) { s.login = "не подключен"; }, "err1",
         kAnnaBalance, std::nullopt},
        {"overloaded", [](GatewayEmulator& g, Send&) { g.setOverloaded(true); }, "err3",
         kAnnaBalance, std::nullopt},
        {"one number fails",
         [](GatewayEmulator& g, Send&) { g.setFailingNumbers({"79004445566"}); },
         windows1251("err22<br>79004445566: не доставлено."), kAnnaBalance - 2,
         SentMessage{kAnna,
                     "Бета",
                     {"79001112233"},
                     {"79004445566"},
                     "Как дела? a=b  c",
                     "Как дела*1 a*2b  c",
                     2}},
        {"every number fails",
         [](GatewayEmulator& g, Send&) {
             g.setFailingNumbers({"79001112233", "79004445566"});
         },
         windows1251("err20<br>79001112233: не доставлено<br>79004445566: не доставлено."),
         kAnnaBalance, std::nullopt},
        {"count not a number", [](GatewayEmulator&, Send& s) { s.count = "4a"; }, "err",
         kAnnaBalance, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Hides the fixture's gateway on purpose of the row: the charges, the overloaded flag and
        // the failing numbers set by one row must not reach the next.
        GatewayEmulator gateway(fixtureConfig());
        const int port = gateway.start();
        Send send;
        row.setUp(gateway, send);

        const HttpReply reply = fetch(port, "/shlus/shlus.asp?" + send.query());

        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, row.reply);
        EXPECT_EQ(gateway.account(kAnna)->balance, row.balanceAfter);
        const std::vector<SentMessage> messages = gateway.messages();
        // Has to be fatal, since the checks below index the first message.
        ASSERT_EQ(messages.size(), row.recorded ? 1u : 0u);
        if (!row.recorded) continue;
        EXPECT_EQ(messages[0].login, row.recorded->login);
        EXPECT_EQ(messages[0].sender, row.recorded->sender);
        EXPECT_EQ(messages[0].numbers, row.recorded->numbers);
        EXPECT_EQ(messages[0].failedNumbers, row.recorded->failedNumbers);
        EXPECT_EQ(messages[0].text, row.recorded->text);
        EXPECT_EQ(messages[0].wireText, row.recorded->wireText);
        EXPECT_EQ(messages[0].smsCount, row.recorded->smsCount);
    }
}

TEST_F(SendTest, ErrorDetailReadsAsTheClientShowsIt) {
    gateway.setFailingNumbers({"79004445566"});
    Send send;
    // Three numbers share 6 messages, so each gets 2, and with one failing the reply reports 4
    // charged.
    send.numbers = "79001112233,79004445566,79007778899,";
    send.count = "6";

    const std::string body = ask(send.query()).body;

    // The client shows the reply from its fifth character on, without its last one.
    ASSERT_GT(body.size(), 5u);
    EXPECT_EQ(body.substr(0, 4), "err2");
    // Windows-1251 uses one byte per character, so dropping the last byte removes just the closing
    // full stop.
    EXPECT_EQ(body.substr(4, body.size() - 5), "4<br>" + windows1251("79004445566: не доставлено"));
    EXPECT_EQ(gateway.account(kAnna)->balance, kAnnaBalance - 4);
}

TEST_F(SendTest, EachSendChargesItsOwnCountAndIsRecordedInOrder) {
    Send first;
    first.count = "100";
    Send second;
    second.message = "second";
    second.numbers = "79990000000,";
    second.count = "50";
    // Copies the second request, so the third differs only in its count of 1, for which nothing is
    // left.
    Send third = second;
    third.count = "1";

    EXPECT_EQ(ask(first.query()).body, "ok");
    EXPECT_EQ(ask(second.query()).body, "ok");
    EXPECT_EQ(ask(third.query()).body, "err0");

    // 150 less 100 and 50; the refused third request is neither charged nor recorded.
    EXPECT_EQ(gateway.account(kAnna)->balance, 0);
    const std::vector<SentMessage> messages = gateway.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].smsCount, 100);
    EXPECT_EQ(messages[1].text, "second");
    EXPECT_EQ(messages[1].numbers, std::vector<std::string>{"79990000000"});
}

TEST_F(SendTest, AnEmptyGroupSendsNothingAndCostsNothing) {
    Send send;
    send.numbers = "";
    send.count = "0";
    EXPECT_EQ(ask(send.query()).body, "ok");
    EXPECT_EQ(gateway.account(kAnna)->balance, kAnnaBalance);
    // The send is accepted and still leaves a record, one without numbers. With no numbers there
    // is nothing to divide the count over, so this case must not end in a division by zero.
    ASSERT_EQ(gateway.messages().size(), 1u);
    EXPECT_TRUE(gateway.messages()[0].numbers.empty());
}

TEST_F(SendTest, AHugeGroupFitsInOneRequest) {
    // The fixture's 150 would not cover 600 messages and the reply would be "err0".
    gateway.setBalance(kAnna, 1000);
    Send send;
    send.numbers.clear();
    // The numbers run from 79000000000 to 79000000599, 11 digits and a comma each, which makes at
    // least 7200 characters before the message is added.
    for (int i = 0; i < 600; ++i) send.numbers += std::to_string(79000000000LL + i) + ",";
    send.count = "600";
    send.message.clear();
    for (int i = 0; i < 470; ++i) send.message += "Ж";
    ASSERT_GT(send.query().size(), 8192u);  // beyond httplib's own request-line limit

    EXPECT_EQ(ask(send.query()).body, "ok");
    ASSERT_EQ(gateway.messages().size(), 1u);
    EXPECT_EQ(gateway.messages()[0].numbers.size(), 600u);
    // The last number is the one that a cut request would lose or shorten.
    EXPECT_EQ(gateway.messages()[0].numbers.back(), "79000000599");
    EXPECT_EQ(gateway.messages()[0].text, send.message);
    EXPECT_EQ(gateway.account(kAnna)->balance, 1000 - 600);
    // The 17 are the characters of "/shlus/shlus.asp?" before the query, so the recorded target is
    // complete.
    EXPECT_EQ(gateway.requests()[0].target.size(), send.query().size() + 17);
}

}  // namespace
}  // namespace pelikon::emulator::testing
