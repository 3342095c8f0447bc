// One book, many doors: commands beside each other and beside the windows, each a process of
// its own, never lose a write, never send twice and never call a live send lost.
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "command_line_fixture.h"
#include "contacts/core/contact_snapshot.h"
#include "messaging/core/outbox.h"
#include "messaging/core/recipients.h"
#include "messaging/core/scheduled_message.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::kLogin;
using test::kPassword;
using test::Result;

class SharedBookTest : public test::CommandLineTest {
  protected:
    // A message to the group "Клиенты", due a minute ago; `typed` may hold {имя}.
    int scheduleDue(const QString& typed) {
        ContactBook book;
        book.open(bookPath);
        const RecipientLookup clients = recipientsOfGroup(book.snapshot()->rows(), "Клиенты");
        EXPECT_TRUE(clients.recipients);
        if (!clients.recipients) return 0;
        const ScheduledMessage message =
            scheduleMessage({*clients.recipients, typed, false, kLogin, kPassword, "Salon"},
                            QDateTime::currentDateTime().addSecs(-60));
        EXPECT_TRUE(message.entry) << message.problem.toStdString();
        return message.entry ? Outbox(book).add(*message.entry) : 0;
    }

    OutboxEntry stored(int id) const {
        ContactBook book;
        book.open(bookPath);
        return Outbox(book).entry(id).value_or(OutboxEntry{});
    }

    // Waits until the gateway has a send request: the sender is then waiting for its reply.
    bool sendArrived() const {
        QDeadlineTimer cap(30000);
        while (sendRequests() == 0) {
            if (cap.hasExpired()) return false;
            QThread::msleep(20);
        }
        return true;
    }

    QStringList names() const {
        ContactBook book;
        book.open(bookPath);
        QStringList found;
        for (const ContactRow& row : book.snapshot()->rows()) found << row.name;
        return found;
    }
};

// While one `outbox send` waits for a slow reply, a second one (cron's next minute) sends
// nothing and calls nothing unknown; the first then finishes its send, once.
TEST_F(SharedBookTest, TwoOutboxSendersTakeTurns) {
    const int id = scheduleDue(QStringLiteral("Скидки до пятницы"));
    service->failNext(1, Fault::stallFor(std::chrono::seconds(3)).forQuery("logn"));
    const auto first = start({"outbox", "send", "--json"});
    ASSERT_TRUE(sendArrived()) << finished(*first).err.toStdString();

    const Result second = run({"outbox", "send", "--json"});
    EXPECT_EQ(second.status, 12) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("другая программа Pelikon")))
        << second.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(second.out.toUtf8()).object(), (QJsonObject{{"busy", true}}));
    EXPECT_EQ(stored(id).state, OutboxState::Sending);

    const Result done = finished(*first);
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_EQ(stored(id).state, OutboxState::Sent);
    EXPECT_EQ(sendRequests(), 1);
    EXPECT_EQ(history().size(), 1u);
}

// A sender killed while its request waits for the reply lets go of the outbox with its life:
// the next run finds the request on its way, calls its outcome unknown and sends nothing.
TEST_F(SharedBookTest, TheOutboxPassesOnFromAKilledSender) {
    const int id = scheduleDue(QStringLiteral("Скидки до пятницы"));
    service->failNext(1, Fault::stallFor(std::chrono::seconds(3)).forQuery("logn"));
    const auto first = start({"outbox", "send"});
    ASSERT_TRUE(sendArrived()) << finished(*first).err.toStdString();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(60000));

    const Result next = run({"outbox", "send", "--json"});
    EXPECT_EQ(next.status, 8) << next.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(next.out.toUtf8()).object().value("unknown"),
              (QJsonArray{id}));
    EXPECT_EQ(stored(id).state, OutboxState::Unknown);
    EXPECT_EQ(sendRequests(), 1) << "sent again";
}

// `outbox cancel` never removes the record of what went, and says what went of a message that
// some recipients have already.
TEST_F(SharedBookTest, CancelLeavesWhatWentOnRecord) {
    const int whole = scheduleDue(QStringLiteral("Всем"));
    const int part = scheduleDue(QStringLiteral("{имя}, ждём вас"));
    {
        ContactBook book;
        book.open(bookPath);
        Outbox outbox(book);
        for (const OutboxPart& request : stored(whole).parts) {
            ASSERT_TRUE(outbox.beginPart(whole, request.id));
            outbox.partSent(whole, request.id, {});
        }
        // Anna's request went; Boris's was refused (no money left): it waits for the user.
        const std::vector<OutboxPart> people = stored(part).parts;
        ASSERT_EQ(people.size(), 2u);
        ASSERT_TRUE(outbox.beginPart(part, people[0].id));
        outbox.partSent(part, people[0].id, {});
        ASSERT_TRUE(outbox.beginPart(part, people[1].id));
        outbox.partRefused(part, people[1].id, QStringLiteral("Недостаточно SMS на счёте."));
    }

    const Result sent = run({"outbox", "cancel", QString::number(whole)}, {}, false);
    EXPECT_EQ(sent.status, 11) << sent.err.toStdString();
    EXPECT_TRUE(sent.err.contains(QStringLiteral("уже отправлено"))) << sent.err.toStdString();
    EXPECT_EQ(stored(whole).state, OutboxState::Sent);

    const Result rest =
        run({"outbox", "cancel", QString::number(part), "--yes", "--json"}, {}, false);
    EXPECT_EQ(rest.status, 0) << rest.err.toStdString();
    EXPECT_TRUE(rest.err.contains(QStringLiteral("1 из 2 запросов отправлены")))
        << rest.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(rest.out.toUtf8()).object(),
              (QJsonObject{{"cancelled", part}, {"partsSentBefore", 1}}));
    EXPECT_EQ(stored(part).id, 0) << "still in the outbox";
    EXPECT_EQ(sendRequests(), 0);
}

// An export never replaces the book, nor an import reads one of its files: either would cost
// every contact and the history, or this process's locks on the book.
TEST_F(SharedBookTest, TheBooksOwnFilesAreNeitherExportTargetsNorImportSources) {
    const QStringList before = names();
    ASSERT_TRUE(QFile::link(home.path(), home.filePath(QStringLiteral("link"))));
    const QString viaLink = home.filePath(QStringLiteral("link/pelko.lst"));
    struct Case {
        const char* what;
        QStringList arguments;
    };
    const Case cases[] = {
        {"export onto the book", {"contacts", "export", "-o", bookPath}},
        {"export onto its log", {"contacts", "export", "-o", bookPath + "-wal"}},
        {"export through a link", {"contacts", "export", "--format", "vcard", "-o", viaLink}},
        {"import of the book", {"contacts", "import", bookPath}},
        {"import of its log", {"contacts", "import", bookPath + "-wal", "--dry-run"}},
        {"import through a link", {"contacts", "import", viaLink}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = run(c.arguments, {}, false);
        EXPECT_EQ(result.status, 9) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("файл книги контактов")))
            << result.err.toStdString();
        EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(run({"contacts", "export", "-o", home.filePath("book.csv")}, {}, false).status, 0);
}

// The demo keeps its own book and gateway: with a real book its contacts would go into it, and
// the real outbox to the demo's gateway, marked sent.
TEST_F(SharedBookTest, TheDemoNeverWorksOnAnotherBook) {
    const QStringList before = names();
    const QStringList commands[] = {
        {"balance"},
        {"senders"},
        {"contacts", "list"},
        {"history"},
        {"outbox", "list"},
        {"outbox", "send"},
        {"contacts", "export"},
        {"send", "--to", "79161112233", "--text", "Тест", "--yes"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const Result result =
            run(command + QStringList{"--demo", "--database", bookPath}, {}, false);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains(QStringLiteral("--database и --demo")))
            << result.err.toStdString();
    }
    EXPECT_EQ(names(), before);
    EXPECT_EQ(sendRequests(), 0);
}

}  // namespace
}  // namespace pelikon
