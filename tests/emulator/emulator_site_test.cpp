// The service's web pages and the mail watcher.
#include <gtest/gtest.h>

#include <mutex>

#include "emulator_fixture.h"

namespace pelikon::emulator::testing {
namespace {

using SiteTest = EmulatorTest;

// The 404 row is as much part of the claim as the other two: no page request, found or not, may
// appear in the emulator's request log, which is checked once after all three fetches.
TEST_F(SiteTest, ServesTheProgramAndShopPagesWithoutRecordingThem) {
    struct Row {
        std::string target;
        int status;
        std::string contains;
    };
    const std::vector<Row> rows = {
        {"/page.asp?page=soft&id=345", 200, "Pelikon"},
        {"/page.asp?page=shopin&sid=1&price=75&sids=1117&email=" + encodeValue(kAnna), 200,
         "код магазина 7"},
        {"/page.asp?page=news", 404, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        const HttpReply reply = fetch(port, row.target);
        EXPECT_EQ(reply.status, row.status);
        // The 404 row has no expected text, so its headers and body are left unchecked.
        if (row.status != 200) continue;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(reply.body.find(row.contains), std::string::npos) << reply.body;
    }
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(SiteTest, ShopPageEscapesWhatTheQueryCarries) {
    // Percent-encoding carries the markup through the request line intact, so the page receives
    // real angle brackets and quotes and has to escape them itself. Both the price and the email
    // are echoed, and each is checked.
    const HttpReply reply =
        fetch(port, "/page.asp?page=shopin&price=" + encodeValue("1<b>") +
                        "&sids=111&email=" + encodeValue("\"><script>alert(1)</script>"));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.find("<script>"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("&quot;&gt;&lt;script&gt;"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("1&lt;b&gt;"), std::string::npos) << reply.body;
}

TEST(MailWatcherTest, IsToldOfEachMailAndMayAskTheEmulatorBack) {
    std::mutex mutex;
    std::vector<Mail> told;
    std::vector<std::string> passwords;
    // The watcher has to be in the config before the emulator exists, so it captures this pointer
    // by reference. It must be set before start(), because a mail could call the watcher from then
    // on.
    GatewayEmulator* self = nullptr;
    Config config = fixtureConfig();
    config.onMail = [&](const Mail& mail) {
        // Asking the emulator from inside the watcher must not deadlock.
        const std::optional<Account> account = self->account(mail.to);
        // Taken only after account() has returned, so the test's own mutex is never held during a
        // call into the emulator.
        std::lock_guard lock(mutex);
        told.push_back(mail);
        // Kept in step with `told`, one entry per mail. A missing account leaves an empty string,
        // which the check on passwords[0] would catch.
        passwords.push_back(account ? account->password : std::string());
    };
    GatewayEmulator gateway(config);
    self = &gateway;
    const int port = gateway.start();

    EXPECT_EQ(fetch(port, "/shlus/shlus.asp?reg=" + encodeValue("new@example.test")).body, "ok");
    EXPECT_EQ(fetch(port, "/shlus/shlus.asp?email=" + encodeValue(kAnna)).body, "ok");
    EXPECT_EQ(fetch(port, "/shlus/shlus.asp?email=" + encodeValue("nobody@example.test")).body,
              "err1");

    std::lock_guard lock(mutex);
    // Three requests but two mails: the unknown address got err1 and nothing was mailed. The
    // assertion is fatal because the lines below index both vectors.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].to, "new@example.test");
    EXPECT_NE(told[0].body.find(passwords[0]), std::string::npos);
    EXPECT_FALSE(passwords[0].empty());
    EXPECT_EQ(told[1].to, kAnna);
    EXPECT_EQ(passwords[1], kAnnaPassword);
    EXPECT_NE(told[1].body.find(kAnnaPassword), std::string::npos);
}

}  // namespace
}  // namespace pelikon::emulator::testing
