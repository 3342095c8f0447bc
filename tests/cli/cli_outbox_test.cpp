// The command line's messages put off with --at, and the outbox it lists, cancels and sends.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <string>
#include <vector>

#include "command_line_fixture.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway-emulator/gateway_emulator.h"
#include "messaging/core/outbox.h"
#include "messaging/core/recipients.h"
#include "messaging/core/scheduled_message.h"

namespace pelikon {
namespace {

using test::CommandLineTest;
using test::kLogin;
using test::kPassword;
using test::Result;

// A send put off with --at goes into the outbox, nothing leaves now; the outbox lists it and
// cancels it by its number.
TEST_F(CommandLineTest, ASendPutOffWaitsInTheOutboxUntilCancelled) {
    // Tomorrow's date keeps 10:00 ahead of the clock at whatever hour the test runs; today's would
    // be refused as past from 10:00 on.
    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    const QString when = tomorrow.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00");
    const Result put =
        run({"send", "--group", "Клиенты", "--text", "Распродажа с 10:00", "--at", when, "--json"});
    ASSERT_EQ(put.status, 0) << put.err.toStdString();
    EXPECT_EQ(sendRequests(), 0);
    // toInt gives 0 when the key is missing or the output is not JSON, so the check for a number
    // above 0 covers those failures too.
    const int id = QJsonDocument::fromJson(put.out.toUtf8()).object().value("scheduled").toInt();
    EXPECT_GT(id, 0);

    const Result listed = run({"outbox", "--json"}, {}, false);
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QJsonArray messages =
        QJsonDocument::fromJson(listed.out.toUtf8()).object().value("messages").toArray();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject message = messages[0].toObject();
    EXPECT_EQ(message.value("id").toInt(), id);
    EXPECT_EQ(message.value("text").toString(), "Распродажа с 10:00");
    EXPECT_EQ(message.value("state").toString(), "waiting");
    // Both sides are compared as moments, not as text, so the listing may write the time in any
    // form Qt::ISODate reads.
    EXPECT_EQ(QDateTime::fromString(message.value("due").toString(), Qt::ISODate),
              QDateTime(tomorrow.date(), QTime(10, 0)));

    struct Case {
        QStringList arguments;
        int status;
    };
    // The order counts: the first cancel takes the message out, so the same number then ends with
    // 9. An id that is not a number is a wrong command line, 2, while a time already past or not
    // readable as a date ends with 9.
    const Case cases[] = {
        {{"outbox", "cancel", QString::number(id)}, 0},
        {{"outbox", "cancel", QString::number(id)}, 9},  // gone already
        {{"outbox", "cancel", "first"}, 2},
        {{"send", "--group", "Клиенты", "--text", "Поздно", "--at", "2020-01-01 10:00"}, 9},
        {{"send", "--group", "Клиенты", "--text", "Когда?", "--at", "завтра"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const bool sends = c.arguments.front() == u"send";
        EXPECT_EQ(run(c.arguments, {}, sends).status, c.status);
    }
    // Empty after the cancel and the two refused sends, so a refused time leaves no entry behind
    // either.
    const Result empty = run({"outbox", "list", "--json"}, {}, false);
    EXPECT_TRUE(
        QJsonDocument::fromJson(empty.out.toUtf8()).object().value("messages").toArray().isEmpty());
    EXPECT_EQ(sendRequests(), 0);
}

// Typed numbers have no names, and an account may be offered no sender names: a message put
// off goes into the outbox all the same.
TEST_F(CommandLineTest, ASendToTypedNumbersIsPutOffWithOrWithoutSenderNames) {
    const QString when =
        QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) +
        QStringLiteral(" 10:00");
    // Both passes put a message off into the same book, which is why two entries are expected
    // below: one made with two sender names on offer, one with none.
    for (const std::vector<std::string>& senders :
         {std::vector<std::string>{"Pelikon", "Salon"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(senders.size());
        service->setSenders(senders);
        const Result put =
            run({"send", "--to", "9161112233", "--text", "Напоминание", "--at", when});
        EXPECT_EQ(put.status, 0) << put.err.toStdString();
    }
    ContactBook book;
    // Opened after both commands have ended, to read from the file what they left there.
    book.open(bookPath);
    const std::vector<OutboxEntry> entries = Outbox(book).entries();
    ASSERT_EQ(entries.size(), 2u);
    QStringList senders;
    for (const OutboxEntry& entry : entries) {
        EXPECT_EQ(entry.numbers, QStringList{"79161112233"});
        // One empty name stands beside the one number, rather than an empty list.
        EXPECT_EQ(entry.names, QStringList{""});
        senders << entry.sender;
    }
    // Salon is second among the names offered, so taking the first one on offer would show here as
    // Pelikon.
    EXPECT_EQ(senders, (QStringList{"Salon", ""}));  // the stored choice, then none
    EXPECT_EQ(sendRequests(), 0);
}

// `outbox send` sends a due message once, with its history row, leaves one whose time has not
// come, and lists one more than an hour late without sending it, run after run.
TEST_F(CommandLineTest, OutboxSendSendsWhatIsDueOnce) {
    // Taken once, so that the three due times are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    struct Planned {
        const char* what;
        QString text;
        QDateTime due;
        OutboxState after;
        int sends;
        int id = 0;
    };
    // A minute late is within the hour allowed, so it goes; 3 * 3600 = 10800 seconds is past it,
    // so that one turns overdue. The texts differ because the gateway's messages are matched to
    // the plans by text.
    Planned planned[] = {
        {"due", "Сегодня скидки", now.addSecs(-60), OutboxState::Sent, 1},
        {"not yet", "Завтра скидки", now.addDays(1), OutboxState::Waiting, 0},
        {"late", "Вчерашние скидки", now.addSecs(-3 * 3600), OutboxState::Overdue, 0},
    };
    {
        // This book is destroyed at the end of the block, before the program is run on the same
        // file.
        ContactBook book;
        book.open(bookPath);
        const RecipientLookup clients = recipientsOfGroup(book.snapshot()->rows(), "Клиенты");
        ASSERT_TRUE(clients.recipients);
        for (Planned& p : planned) {
            // Built here and not with --at, which refuses a past time, and two of the three are
            // already due.
            const ScheduledMessage message = scheduleMessage(
                {*clients.recipients, p.text, false, kLogin, kPassword, "Salon"}, p.due);
            ASSERT_TRUE(message.entry) << message.problem.toStdString();
            p.id = Outbox(book).add(*message.entry);
        }
    }
    const Result first = run({"outbox", "send", "--json"});
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
    // The whole object is compared: the message due tomorrow must appear in none of the four
    // lists.
    EXPECT_EQ(QJsonDocument::fromJson(first.out.toUtf8()).object(),
              (QJsonObject{{"sent", QJsonArray{planned[0].id}},
                           {"stopped", QJsonArray{}},
                           {"unknown", QJsonArray{}},
                           {"overdue", QJsonArray{planned[2].id}}}));
    // Again: nothing more goes, and the late one is still listed for the user.
    const Result again = run({"outbox", "send"});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("Сообщение %1 отправлено").arg(planned[0].id)))
        << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("Сообщение %1 на").arg(planned[2].id)))
        << again.out.toStdString();

    ContactBook book;
    book.open(bookPath);
    const Outbox outbox(book);
    for (const Planned& p : planned) {
        SCOPED_TRACE(p.what);
        const std::optional<OutboxEntry> entry = outbox.entry(p.id);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->state, p.after);
        // Counted over both runs, so a due message sent again would give 2. The group travels as
        // one message with two numbers.
        int sends = 0;
        for (const auto& message : service->messages()) {
            sends += QString::fromStdString(message.text) == p.text;
            EXPECT_EQ(message.sender, "Salon");
            EXPECT_EQ(message.numbers.size(), 2u);
        }
        EXPECT_EQ(sends, p.sends);
    }
    // One row after two runs: neither the waiting nor the overdue message leaves history.
    const auto rows = book.readHistory({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, planned[0].text);
}

}  // namespace
}  // namespace pelikon
