// The command line's personal texts, "{имя}" filled per recipient: sent, tried dry, refused.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>
#include <string>
#include <vector>

#include "command_line_fixture.h"
#include "gateway-emulator/gateway_emulator.h"

namespace pelikon {
namespace {

using emulator::Account;
using test::CommandLineTest;
using test::kLogin;
using test::kPassword;
using test::Result;

// "{имя}" makes a message personal: one request per recipient with its own text, each recorded
// as a history row of its own.
TEST_F(CommandLineTest, APersonalTextGoesToEachRecipientOnItsOwn) {
    const Result sent =
        run({"send", "--group", "Клиенты", "--text", "Здравствуйте, {имя}!", "--json", "--yes"});
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    EXPECT_TRUE(sent.err.isEmpty()) << sent.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(sent.out.toUtf8()).object();
    EXPECT_TRUE(report.value("personal").toBool());
    // Two messages of one SMS each: 2 in all, and the balance goes from 100 to 98.
    EXPECT_EQ(report.value("sent").toInt(), 2);
    EXPECT_EQ(report.value("smsTotal").toInt(), 2);
    EXPECT_EQ(report.value("result").toString(), "queued");
    EXPECT_EQ(report.value("balanceAfter").toInt(), 98);

    const auto messages = service->messages();
    // Order matters here and in the history: Анна's request goes first, Борис's second. Without a
    // placeholder the group would be one message with both numbers.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].numbers, std::vector<std::string>{"79161112233"});
    EXPECT_EQ(messages[0].text, "Здравствуйте, Анна!");
    EXPECT_EQ(messages[1].numbers, std::vector<std::string>{"79031112233"});
    EXPECT_EQ(messages[1].text, "Здравствуйте, Борис!");
    const auto rows = history();
    ASSERT_EQ(rows.size(), 2u);
    // Each row is labelled with the person, name and number, not with the group the command named.
    EXPECT_EQ(rows[0].recipients, "Анна (+79161112233)");
    EXPECT_EQ(rows[0].text, "Здравствуйте, Анна!");
    EXPECT_EQ(rows[1].recipients, "Борис (+79031112233)");
    EXPECT_EQ(rows[1].text, "Здравствуйте, Борис!");
}

TEST_F(CommandLineTest, APersonalDryRunShowsTheFilledTextsAndSendsNothing) {
    // --translit covers the filled name as well as the typed text: «Анна, ждём вас!» becomes
    // «Anna, zdem vas!».
    const Result dry = run({"send", "--group", "Клиенты", "--text", "{имя}, ждём вас!",
                            "--translit", "--dry-run", "--json"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(dry.out.toUtf8()).object();
    EXPECT_TRUE(report.value("personal").toBool());
    EXPECT_TRUE(report.value("dryRun").toBool());
    EXPECT_EQ(report.value("sent").toInt(), 0);
    // A forecast: 100 less 2 messages of one SMS, though nothing is sent.
    EXPECT_EQ(report.value("balanceAfter").toInt(), 98);
    const QJsonArray preview = report.value("preview").toArray();
    ASSERT_EQ(preview.size(), 2);
    // The label keeps its Cyrillic letters; only the text is transliterated.
    EXPECT_EQ(preview[0].toObject().value("recipients").toString(), "Анна (+79161112233)");
    EXPECT_EQ(preview[0].toObject().value("text").toString(), "Anna, zdem vas!");
    EXPECT_EQ(preview[1].toObject().value("text").toString(), "Boris, zdem vas!");
    EXPECT_EQ(sendRequests(), 0);
    EXPECT_TRUE(history().empty());
}

TEST_F(CommandLineTest, APersonalTextThatCannotBeFilledSendsNothing) {
    struct Case {
        const char* what;
        // Left empty where a case needs no setup.
        std::function<void(CommandLineTest&)> arrange;
        QStringList arguments;
        int status;
        QString said;
    };
    // A placeholder the program does not know and a name that is missing both end with 9; for the
    // missing name the error shows the fallback form. In the last case two messages at 1 SMS need
    // 2 and the balance is 1, so the send is refused as 1 short before Анна's message could go
    // alone.
    const Case cases[] = {
        {"unknown placeholder",
         {},
         {"send", "--group", "Клиенты", "--text", "{имя}, скидка {цена}"},
         9,
         "«{цена}»"},
        {"typed numbers have no names",
         {},
         {"send", "--to", "9161112233", "--text", "Привет, {имя}!"},
         9,
         "{имя|клиент}"},
        {"the summed cost checked first",
         [](CommandLineTest& t) { t.service->setBalance(kLogin, 1); },
         {"send", "--group", "Клиенты", "--text", "Привет, {имя}!"},
         4,
         "Не хватает 1 SMS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->clearRecord();
        // Calling an empty std::function throws, hence the check.
        if (c.arrange) c.arrange(*this);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.said)) << result.err.toStdString();
        EXPECT_EQ(sendRequests(), 0);
        EXPECT_TRUE(history().empty());
        // Puts the balance back to 100 after the case that lowered it to 1; the send after the
        // loop needs it too.
        service->addAccount(Account{kLogin, kPassword, 100});
    }
    // A fallback lets the same numbers go.
    const Result fallback = run({"send", "--to", "9161112233", "--text", "Привет, {имя|клиент}!"});
    EXPECT_EQ(fallback.status, 0) << fallback.err.toStdString();
    ASSERT_EQ(service->messages().size(), 1u);
    EXPECT_EQ(service->messages()[0].text, "Привет, клиент!");
}

// The gateway refuses the second recipient: the first stays sent and recorded, the status is the
// refusal's, and the user learns how far it went. With --verbose each recipient is a log line
// that names neither the number nor the text.
TEST_F(CommandLineTest, APersonalSendStopsAtTheFirstRefusal) {
    // Борис is second in the group's order, so Анна's request is already accepted when his is
    // refused.
    service->setFailingNumbers({"79031112233"});
    const Result stopped = run(
        {"send", "--group", "Клиенты", "--text", "Здравствуйте, {имя}!", "--json", "--verbose"});
    EXPECT_EQ(stopped.status, 6) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains("Отправлено сообщений: 1 из 2.")) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains("pelikon.messaging: request 1 of 2 accepted"))
        << stopped.err.toStdString();
    // The log's lines carry their category; the rest is the refusal told to the user.
    const QStringList log = stopped.err.split(u'\n').filter(QRegularExpression("^pelikon\\."));
    // Without this an empty log would pass the search for secrets below. The error told to the
    // user is left out of that search; only the log lines must keep names, numbers and the
    // password out.
    EXPECT_GE(log.size(), 2) << stopped.err.toStdString();
    for (const char* secret : {"79161112233", "79031112233", "Анна", "Здравствуйте", kPassword})
        EXPECT_TRUE(log.filter(QString::fromUtf8(secret)).isEmpty()) << secret;
    // The report is printed on a failure too, with the count of what went.
    const QJsonObject report = QJsonDocument::fromJson(stopped.out.toUtf8()).object();
    EXPECT_EQ(report.value("sent").toInt(), 1);
    EXPECT_EQ(report.value("result").toString(), "stopped");
    // The refused request counts as well, but leaves no history row.
    EXPECT_EQ(sendRequests(), 2);
    const auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recipients, "Анна (+79161112233)");
}

}  // namespace
}  // namespace pelikon
