// `outbox release ID` sends one message that waits for the user, on a machine where no window
// runs: once, with its history row, only while no other sender holds the outbox, and never a
// message that does not wait for the user.
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "command_line_fixture.h"
#include "contacts/core/contact_snapshot.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_lease.h"
#include "messaging/core/recipients.h"
#include "messaging/core/scheduled_message.h"

namespace pelikon {
namespace {

using test::kLogin;
using test::kPassword;
using test::Result;

class OutboxRelease : public test::CommandLineTest {
  public:
    enum class Left { Waiting, Overdue, Unknown, Refused };

    // A message of the outbox for the group "Клиенты", left in the state `left`.
    int planned(const QString& text, const QDateTime& due, Left left) {
        ContactBook book;
        book.open(bookPath);
        const RecipientLookup clients = recipientsOfGroup(book.snapshot()->rows(), "Клиенты");
        EXPECT_TRUE(clients.recipients);
        const ScheduledMessage message =
            scheduleMessage({*clients.recipients, text, false, kLogin, kPassword, "Salon"}, due);
        EXPECT_TRUE(message.entry) << message.problem.toStdString();
        Outbox outbox(book);
        const int id = outbox.add(*message.entry);
        const int part = outbox.entry(id)->parts.at(0).id;
        switch (left) {
            case Left::Waiting:
                break;
            case Left::Overdue:
                outbox.markOverdue(id);
                break;
            case Left::Unknown:
                EXPECT_TRUE(outbox.beginPart(id, part));
                outbox.partUnknown(id, part, QStringLiteral("ответ потерян"));
                break;
            case Left::Refused:
                EXPECT_TRUE(outbox.beginPart(id, part));
                outbox.partRefused(id, part, QStringLiteral("не хватило SMS"));
                break;
        }
        return id;
    }
    std::optional<OutboxState> stateOf(int id) const {
        ContactBook book;
        book.open(bookPath);
        const std::optional<OutboxEntry> entry = Outbox(book).entry(id);
        return entry ? std::optional(entry->state) : std::nullopt;
    }
    int sendsOf(const QString& text) const {
        int sends = 0;
        for (const auto& message : service->messages())
            sends += QString::fromStdString(message.text) == text;
        return sends;
    }
};

TEST_F(OutboxRelease, SendsAMessageThatWaitsForTheUserOnce) {
    const QDateTime now = QDateTime::currentDateTime();
    const int late = planned("Вчерашние скидки", now.addSecs(-3 * 3600), Left::Overdue);
    const int refused = planned("Снова скидки", now.addSecs(-60), Left::Refused);
    const int later = planned("Завтрашние скидки", now.addDays(1), Left::Waiting);
    const QString id = QString::number(late);
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        const char* said;  // a part of the standard output or error
    };
    const Case cases[] = {
        {"no such message", {"77"}, 9, "Нет запланированного сообщения 77"},
        {"not yet due", {QString::number(later)}, 9, "не ждёт решения"},
        {"no number", {}, 2, "Укажите номер"},
        {"late", {id, "--json"}, 0, "\"result\": \"queued\""},
        {"sent already", {id}, 11, "уже отправлено"},
        {"refused before", {QString::number(refused), "--yes"}, 0, "отправлено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = run(QStringList{"outbox", "release"} + c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_TRUE((result.out + result.err).contains(QString::fromUtf8(c.said)))
            << result.out.toStdString() << result.err.toStdString();
    }
    EXPECT_EQ(stateOf(late), OutboxState::Sent);
    EXPECT_EQ(stateOf(refused), OutboxState::Sent);
    EXPECT_EQ(stateOf(later), OutboxState::Waiting);
    EXPECT_EQ(sendsOf("Вчерашние скидки"), 1);
    EXPECT_EQ(sendsOf("Снова скидки"), 1);
    EXPECT_EQ(sendsOf("Завтрашние скидки"), 0);
    EXPECT_EQ(history().size(), 2u);
}

// On a terminal (script(1) gives the command one) it asks once, before it signs in; a no
// sends nothing.
TEST_F(OutboxRelease, OnATerminalItAsksFirst) {
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    ASSERT_FALSE(script.isEmpty()) << "script(1) from util-linux is needed";
    const int id =
        planned("Поздние скидки", QDateTime::currentDateTime().addSecs(-7200), Left::Overdue);
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(script, {"-qec",
                           QStringLiteral("%1 outbox release %2 --database '%3'")
                               .arg(QStringLiteral(PELIKON_PROGRAM), QString::number(id), bookPath),
                           "/dev/null"});
    ASSERT_TRUE(process.waitForStarted());
    process.write("n\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString seen = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 1) << seen.toStdString();
    EXPECT_EQ(seen.count(QStringLiteral("[Y/n]")), 1) << seen.toStdString();
    EXPECT_TRUE(seen.contains("Ничего не отправлено")) << seen.toStdString();
    EXPECT_EQ(stateOf(id), OutboxState::Overdue);
    EXPECT_TRUE(service->requests().empty());
}

// A message whose outcome is unknown may have gone: without a terminal it goes again only with
// --yes, after the warning.
TEST_F(OutboxRelease, AnUnknownOutcomeGoesAgainOnlyWithYes) {
    const int id = planned("Может быть, ушло", QDateTime::currentDateTime(), Left::Unknown);
    const Result asked = run({"outbox", "release", QString::number(id)});
    EXPECT_EQ(asked.status, 1) << asked.err.toStdString();
    EXPECT_TRUE(asked.err.contains("получат его дважды")) << asked.err.toStdString();
    EXPECT_TRUE(asked.err.contains("--yes")) << asked.err.toStdString();
    EXPECT_EQ(stateOf(id), OutboxState::Unknown);
    EXPECT_EQ(sendRequests(), 0);

    const Result sent = run({"outbox", "release", QString::number(id), "--yes"});
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    EXPECT_EQ(stateOf(id), OutboxState::Sent);
    EXPECT_EQ(sendsOf("Может быть, ушло"), 1);
}

// Another sender holds the outbox (a window's runner, cron's `outbox send`): nothing goes and
// nothing changes; a refusal of the gateway leaves the message waiting for the user again.
TEST_F(OutboxRelease, WaitsForItsTurnAndKeepsARefusal) {
    const int id =
        planned("Поздние скидки", QDateTime::currentDateTime().addSecs(-7200), Left::Overdue);
    {
        OutboxLease other(bookPath);
        ASSERT_TRUE(other.tryTake());
        const Result busy = run({"outbox", "release", QString::number(id), "--yes", "--json"});
        EXPECT_EQ(busy.status, 12) << busy.err.toStdString();
        const QJsonObject document = QJsonDocument::fromJson(busy.out.toUtf8()).object();
        EXPECT_EQ(document.value("status").toInt(), 12);
        EXPECT_TRUE(document.value("busy").toBool());
        EXPECT_EQ(stateOf(id), OutboxState::Overdue);
    }
    service->setBalance(kLogin, 1);  // two recipients: the gateway says err0
    const Result refused = run({"outbox", "release", QString::number(id), "--yes"});
    EXPECT_EQ(refused.status, 4) << refused.err.toStdString();
    EXPECT_EQ(stateOf(id), OutboxState::Refused);
    EXPECT_TRUE(history().empty());
}

}  // namespace
}  // namespace pelikon
