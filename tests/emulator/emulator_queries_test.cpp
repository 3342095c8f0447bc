// The account queries: what each one answers, and how the values in them are read.
#include <gtest/gtest.h>

#include "emulator_fixture.h"

namespace pelikon::emulator::testing {
namespace {

using QueryTest = EmulatorTest;

// Sends account queries over HTTP to the fixture's gateway and compares the short text replies,
// then looks into the gateway object for what the query changed. Each test builds a query string,
// passes it to ask, and reads balances, mails or recorded requests back through the gateway.
// Queries in one test share that gateway, so loops that change state reset it or add fresh
// accounts per row. Values normally go through encodeValue; the last test puts raw bytes on the
// wire instead.
TEST_F(QueryTest, EachQueryAnswersWithItsPlainWindows1251Text) {
    const std::string anna = encodeValue(kAnna);
    struct Row {
        std::string query;
        std::string reply;
    };
    // Passwords are case-sensitive, and a login without a password is refused like a wrong one.
    // The price query ignores its value, so even the text of a client that is not signed in gets
    // the price. An unknown key and an empty query both give the bare "err".
    const std::vector<Row> rows = {
        {signInQuery(kAnna, kAnnaPassword), std::to_string(kAnnaBalance)},
        {signInQuery(kBoris, kBorisPassword), std::to_string(kBorisBalance)},
        {signInQuery(kAnna, "wrong"), "err1"},
        {signInQuery(kAnna, "SECRET"), "err1"},
        {signInQuery("nobody@example.test", kAnnaPassword), "err1"},
        {"login=" + anna, "err1"},
        {"ot=1", "Alpha|" + windows1251("Бета") + "|Gamma"},
        {"perev=1", std::to_string(kCommission)},
        {"price=" + anna, "0.75|7"},
        {"price=" + encodeValue("не подключен"), "0.75|7"},
        {"reg=" + anna, "err1"},
        {"email=" + anna, "ok"},
        {"email=" + encodeValue("nobody@example.test"), "err1"},
        {"what=1", "err"},
        {"", "err"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        const HttpReply reply = ask(row.query);
        // Refusals also come with status 200, so a client can tell them from success only by the
        // body.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=windows-1251");
        EXPECT_EQ(reply.body, row.reply);
    }
}

TEST_F(QueryTest, SenderNamesFollowTheListAsSet) {
    const struct {
        std::vector<std::string> senders;
        std::string reply;
    } rows[] = {
        {{"Info"}, "Info"},
        {{"A", "B", "A"}, "A|B|A"},
        {{}, ""},
    };
    for (const auto& row : rows) {
        // Replaces the whole list while the gateway runs. Duplicates keep their places, and an
        // empty list gives an empty body, not an error.
        gateway.setSenders(row.senders);
        EXPECT_EQ(ask("ot=1").body, row.reply);
    }
}

TEST_F(QueryTest, TransferMovesTheAmountLessCommissionOrRefuses) {
    const long long payer = 150, payee = 20;
    struct Row {
        std::string payer, password, recipient, amount, reply;
        // Balances expected after the query; a refused transfer must leave both as they were.
        long long payerAfter, payeeAfter;
    };
    // With the fixture's 10 percent, moving 100 takes the payer from 150 to 50 and the payee from
    // 20 to 110. For 7 the commission is 70 / 100, which rounds down to 0, so the full 7 arrives.
    // "0150" is read as decimal 150 and empties the account, while 151 is more than it holds and
    // gives "err0".
    const std::vector<Row> rows = {
        {kAnna, kAnnaPassword, kBoris, "100", "ok", payer - 100,
         payee + 100 - 100 * kCommission / 100},
        {kAnna, kAnnaPassword, kBoris, "0150", "ok", 0, payee + 150 - 150 * kCommission / 100},
        {kAnna, kAnnaPassword, kBoris, "7", "ok", payer - 7, payee + 7 - 7 * kCommission / 100},
        {kAnna, kAnnaPassword, kBoris, "151", "err0", payer, payee},
        {kAnna, "wrong", kBoris, "100", "err2", payer, payee},
        {kAnna, kAnnaPassword, "nobody@example.test", "100", "err1", payer, payee},
        {kAnna, kAnnaPassword, kBoris, "", "err", payer, payee},
        {kAnna, kAnnaPassword, kBoris, "-5", "err", payer, payee},
        {kAnna, kAnnaPassword, kBoris, "0", "err", payer, payee},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payer + " " + row.password + " -> " + row.recipient + " " + row.amount);
        // The rows share one gateway, so both balances are put back first; otherwise the second
        // row would start from what the first one left.
        gateway.setBalance(kAnna, payer);
        gateway.setBalance(kBoris, payee);
        const HttpReply reply =
            ask("log1=" + encodeValue(row.payer) + "&pas1=" + encodeValue(row.password) +
                "&log2=" + encodeValue(row.recipient) + "&sumb=" + encodeValue(row.amount));
        EXPECT_EQ(reply.body, row.reply);
        EXPECT_EQ(gateway.account(kAnna)->balance, row.payerAfter);
        EXPECT_EQ(gateway.account(kBoris)->balance, row.payeeAfter);
    }
}

TEST_F(QueryTest, RegistrationMailsAPasswordThatSignsIn) {
    const std::string email = "новый.user@example.test";
    ASSERT_EQ(ask("reg=" + encodeValue(email)).body, "ok");

    // A copy taken at this moment, so the checks further down compare against the password as it
    // was first issued.
    const std::optional<Account> created = gateway.account(email);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->balance, 0);
    EXPECT_FALSE(created->password.empty());
    ASSERT_EQ(gateway.mails().size(), 1u);
    EXPECT_EQ(gateway.mails()[0].to, email);
    EXPECT_NE(gateway.mails()[0].body.find(created->password), std::string::npos);

    // The new account signs in with the mailed password and shows its opening balance of 0.
    EXPECT_EQ(ask(signInQuery(email, created->password)).body, "0");
    EXPECT_EQ(ask("reg=" + encodeValue(email)).body, "err1");
    // The two fixture accounts plus the new one: the repeated registration was refused and added
    // nothing.
    EXPECT_EQ(gateway.accounts().size(), 3u);

    // Recovery mails the same password again.
    EXPECT_EQ(ask("email=" + encodeValue(email)).body, "ok");
    ASSERT_EQ(gateway.mails().size(), 2u);
    EXPECT_EQ(gateway.mails()[1].to, email);
    EXPECT_NE(gateway.mails()[1].body.find(created->password), std::string::npos);
}

TEST_F(QueryTest, RegistrationsGetPasswordsOfTheirOwn) {
    ASSERT_EQ(ask("reg=first%40example.test").body, "ok");
    ASSERT_EQ(ask("reg=second%40example.test").body, "ok");
    EXPECT_NE(gateway.account("first@example.test")->password,
              gateway.account("second@example.test")->password);
    // An empty address is a malformed query, "err", while an address already taken gives "err1".
    // The count below, two fixture accounts and two new ones, shows that it created no account.
    EXPECT_EQ(ask("reg=").body, "err");
    EXPECT_EQ(gateway.accounts().size(), 4u);
}

TEST_F(QueryTest, EncodedValuesArriveExactlyWithWhatQueriesTreatSpecially) {
    const std::vector<std::string> logins = {
        "a&b@x.test", "c=d@x.test", "e#f@x.test",     "g%h@x.test",         "i+j@x.test",
        "k l@x.test", "m?n@x.test", "Жора@пример.рф", "&=#%+ ?Ёё*1@x.test", "%41@x.test",
    };
    long long balance = 1;
    for (const std::string& login : logins) {
        SCOPED_TRACE(login);
        const std::string password = "п&=#% +" + login;
        // Every login gets a different balance, starting at 2, so the reply also proves which
        // account was found.
        gateway.addAccount({login, password, ++balance});
        // Drops the requests of earlier rounds, so that the single one expected below belongs to
        // this login.
        gateway.clearRecord();

        EXPECT_EQ(ask(signInQuery(login, password)).body, std::to_string(balance));
        const std::vector<RecordedRequest> seen = gateway.requests();
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen[0].params.size(), 2u);
        // A recorded parameter holds its key, the decoded value as UTF-8 and the same value as
        // windows-1251 bytes.
        EXPECT_EQ(seen[0].params[0], (Param{"login", login, windows1251(login)}));
        EXPECT_EQ(seen[0].params[1], (Param{"pasw", password, windows1251(password)}));
    }
}

TEST_F(QueryTest, UnencodedPlusPercentAndWindows1251BytesAreTakenAsTheyCome) {
    struct Row {
        std::string login;
        std::string wire;  // the value exactly as it stands in the target
    };
    // In "100%@x.test" the "%" is followed by "@x" and in "50%zz" by "zz", neither of them hex, so
    // the text has to pass through unchanged.
    const std::vector<Row> rows = {
        {"i+j@x.test", "i+j@x.test"},                 // "+" is no space here
        {"100%@x.test", "100%@x.test"},               // a "%" without two hex digits stays
        {"50%zz@x.test", "50%zz@x.test"},             //
        {"Жора@x.test", windows1251("Жора@x.test")},  // raw 8-bit bytes, as an old client sends
    };
    long long balance = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.login);
        gateway.addAccount({row.login, "pw", ++balance});
        // The wire value is joined in without encodeValue, which would escape the very characters
        // under test.
        EXPECT_EQ(ask("login=" + row.wire + "&pasw=pw").body, std::to_string(balance));
    }
}

}  // namespace
}  // namespace pelikon::emulator::testing
