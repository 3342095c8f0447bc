// The command line run as the user runs it: the built program as a process, against the
// gateway emulator on loopback, with a settings file and a book of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "command_line_fixture.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway-emulator/gateway_emulator.h"
#include "messaging/core/outbox.h"
#include "messaging/core/recipients.h"
#include "messaging/core/scheduled_message.h"

namespace pelikon {
namespace {

using emulator::Account;
using emulator::Fault;
using emulator::GatewayEmulator;
using test::CommandLineTest;
using test::kLogin;
using test::kPassword;
using test::Result;

TEST_F(CommandLineTest, SendsOnceAndRecordsItAsTheWindowsDo) {
    const Result sent = run({"send", "--group", "Клиенты", "--text", "Скидка 10% до пятницы"});
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    EXPECT_TRUE(sent.err.isEmpty()) << sent.err.toStdString();
    ASSERT_EQ(sendRequests(), 1);
    const auto messages = service->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].numbers.size(), 2u);
    EXPECT_EQ(service->account(kLogin)->balance, 98);
    const auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    // Cut as the book keeps every recipient label.
    EXPECT_EQ(rows[0].recipients,
              QStringLiteral("Группа : Клиенты (контактов 2)").left(kHistoryRecipientLength));
    EXPECT_EQ(rows[0].text, "Скидка 10% до пятницы");
}

TEST_F(CommandLineTest, ASavedTemplateIsTheText) {
    {
        ContactBook book;
        book.open(bookPath);
        book.saveTemplate(QStringLiteral("Готово"), QStringLiteral("Ваш заказ готов"));
    }
    const Result dry =
        run({"send", "--contact", "Анна", "--template", "Готово", "--dry-run", "--json"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(dry.out.toUtf8()).object().value("text").toString(),
              "Ваш заказ готов");
    const Result missing = run({"send", "--contact", "Анна", "--template", "Нет", "--dry-run"});
    EXPECT_EQ(missing.status, 9);
    EXPECT_TRUE(missing.err.contains("Нет шаблона «Нет»")) << missing.err.toStdString();
}

TEST_F(CommandLineTest, ADryRunSignsInAndCountsButSendsNothing) {
    const Result dry =
        run({"send", "--to", "8 916 123-45-67,+7 (903) 000-11-22", "--dry-run", "--json"},
            "Длинное сообщение\nв две строки");
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(dry.out.toUtf8()).object();
    EXPECT_EQ(report.value("recipientCount").toInt(), 2);
    EXPECT_EQ(report.value("text").toString(), "Длинное сообщение в две строки");
    EXPECT_EQ(report.value("smsTotal").toInt(), 2);
    EXPECT_EQ(report.value("balanceBefore").toInt(), 100);
    EXPECT_EQ(report.value("balanceAfter").toInt(), 98);
    EXPECT_EQ(sendRequests(), 0);
    EXPECT_TRUE(history().empty());
}

// Each way a command can end has its own status, told on standard error in the program's words.
TEST_F(CommandLineTest, EachOutcomeHasItsOwnExitStatus) {
    struct Case {
        const char* what;
        std::function<void(CommandLineTest&)> arrange;
        QStringList arguments;
        int status;
        QString said;  // a part of standard error
        int sends;     // send requests that reached the gateway
    };
    const Case cases[] = {
        {"done", {}, {"balance"}, 0, {}, 0},
        {"unknown option", {}, {"balance", "--bogus"}, 2, "неизвестный параметр", 0},
        {"two kinds of recipient",
         {},
         {"send", "--group", "Клиенты", "--to", "9161112233"},
         2,
         "одним из",
         0},
        {"login refused",
         [](CommandLineTest& t) {
             t.service->addAccount(Account{kLogin, "other", 100});
         },
         {"balance"},
         3,
         "логин или пароль",
         0},
        {"the cost checked first",
         [](CommandLineTest& t) { t.service->setBalance(kLogin, 1); },
         {"send", "--group", "Клиенты", "--text", "Привет"},
         4,
         "Не хватает 1 SMS",
         0},
        {"overloaded",
         [](CommandLineTest& t) { t.service->setOverloaded(true); },
         {"send", "--to", "9161112233", "--text", "Привет"},
         5,
         {},
         1},
        {"partly sent",
         [](CommandLineTest& t) { t.service->setFailingNumbers({"79161112233"}); },
         {"send", "--to", "9161112233", "--text", "Привет"},
         6,
         {},
         1},
        {"no connection",
         [](CommandLineTest& t) { t.writeSettings(QStringLiteral("http://127.0.0.1:1")); },
         {"balance"},
         7,
         "подключение",
         0},
        {"outcome unknown",
         [](CommandLineTest& t) {
             t.service->failNext(1, Fault::acceptThenDrop().forQuery("logn"));
         },
         {"send", "--to", "9161112233", "--text", "Привет"},
         8,
         "Проверьте баланс",
         1},
        {"bad number", {}, {"send", "--to", "12345", "--text", "Привет"}, 9, "короткий", 0},
        {"a step the spend does not know", {}, {"stats", "--by", "year"}, 2, "--by", 0},
        {"a spend that ends before it starts",
         {},
         {"stats", "--since", "2026-12-31", "--until", "2026-12-01"},
         2,
         "--since",
         0},
        {"no such group",
         {},
         {"send", "--group", "Нет такой", "--text", "Привет"},
         9,
         "нет группы",
         0},
        {"a letter Windows-1251 lacks",
         {},
         {"send", "--to", "9161112233", "--text", "Hi ☺"},
         9,
         {},
         0},
        // Qt reads a picture stored in a settings file only where Qt Gui is up; a hand-edited
        // file must not abort the command.
        {"a picture in a setting the program does not use",
         [](CommandLineTest& t) { t.appendSetting("Width=@Variant(\\0\\0\\0I)"); },
         {"balance"},
         0,
         {},
         0},
        {"a picture where the login belongs",
         [](CommandLineTest& t) {
             t.writeSettings(QString::fromStdString(t.service->baseUrl()),
                             QStringLiteral("@Variant(\\0\\0\\0I)"));
         },
         {"balance"},
         3,  // read as no login at all, which the gateway refuses
         {},
         0},
        {"damaged book",
         [](CommandLineTest& t) {
             QFile file(t.bookPath);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not a book at all, just some text that is long enough");
         },
         {"history"},
         10,
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->clearRecord();
        if (c.arrange) c.arrange(*this);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.said)) << result.err.toStdString();
        EXPECT_EQ(result.err.isEmpty(), c.status == 0) << result.err.toStdString();
        EXPECT_EQ(sendRequests(), c.sends);
        // Put back what the case changed.
        service->addAccount(Account{kLogin, kPassword, 100});
        service->setOverloaded(false);
        service->setFailingNumbers({});
        service->clearFaults();
        writeSettings(QString::fromStdString(service->baseUrl()));
    }
}

// "{имя}" makes a message personal: one request per recipient with its own text, each recorded
// as a history row of its own.
TEST_F(CommandLineTest, APersonalTextGoesToEachRecipientOnItsOwn) {
    const Result sent =
        run({"send", "--group", "Клиенты", "--text", "Здравствуйте, {имя}!", "--json", "--yes"});
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    EXPECT_TRUE(sent.err.isEmpty()) << sent.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(sent.out.toUtf8()).object();
    EXPECT_TRUE(report.value("personal").toBool());
    EXPECT_EQ(report.value("sent").toInt(), 2);
    EXPECT_EQ(report.value("smsTotal").toInt(), 2);
    EXPECT_EQ(report.value("result").toString(), "queued");
    EXPECT_EQ(report.value("balanceAfter").toInt(), 98);

    const auto messages = service->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].numbers, std::vector<std::string>{"79161112233"});
    EXPECT_EQ(messages[0].text, "Здравствуйте, Анна!");
    EXPECT_EQ(messages[1].numbers, std::vector<std::string>{"79031112233"});
    EXPECT_EQ(messages[1].text, "Здравствуйте, Борис!");
    const auto rows = history();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].recipients, "Анна (+79161112233)");
    EXPECT_EQ(rows[0].text, "Здравствуйте, Анна!");
    EXPECT_EQ(rows[1].recipients, "Борис (+79031112233)");
    EXPECT_EQ(rows[1].text, "Здравствуйте, Борис!");
}

TEST_F(CommandLineTest, APersonalDryRunShowsTheFilledTextsAndSendsNothing) {
    const Result dry = run({"send", "--group", "Клиенты", "--text", "{имя}, ждём вас!",
                            "--translit", "--dry-run", "--json"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(dry.out.toUtf8()).object();
    EXPECT_TRUE(report.value("personal").toBool());
    EXPECT_TRUE(report.value("dryRun").toBool());
    EXPECT_EQ(report.value("sent").toInt(), 0);
    EXPECT_EQ(report.value("balanceAfter").toInt(), 98);
    const QJsonArray preview = report.value("preview").toArray();
    ASSERT_EQ(preview.size(), 2);
    EXPECT_EQ(preview[0].toObject().value("recipients").toString(), "Анна (+79161112233)");
    EXPECT_EQ(preview[0].toObject().value("text").toString(), "Anna, zdem vas!");
    EXPECT_EQ(preview[1].toObject().value("text").toString(), "Boris, zdem vas!");
    EXPECT_EQ(sendRequests(), 0);
    EXPECT_TRUE(history().empty());
}

TEST_F(CommandLineTest, APersonalTextThatCannotBeFilledSendsNothing) {
    struct Case {
        const char* what;
        std::function<void(CommandLineTest&)> arrange;
        QStringList arguments;
        int status;
        QString said;
    };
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
        if (c.arrange) c.arrange(*this);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.said)) << result.err.toStdString();
        EXPECT_EQ(sendRequests(), 0);
        EXPECT_TRUE(history().empty());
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
    service->setFailingNumbers({"79031112233"});
    const Result stopped = run(
        {"send", "--group", "Клиенты", "--text", "Здравствуйте, {имя}!", "--json", "--verbose"});
    EXPECT_EQ(stopped.status, 6) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains("Отправлено сообщений: 1 из 2.")) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains("pelikon.messaging: request 1 of 2 accepted"))
        << stopped.err.toStdString();
    // The log's lines carry their category; the rest is the refusal told to the user.
    const QStringList log = stopped.err.split(u'\n').filter(QRegularExpression("^pelikon\\."));
    EXPECT_GE(log.size(), 2) << stopped.err.toStdString();
    for (const char* secret : {"79161112233", "79031112233", "Анна", "Здравствуйте", kPassword})
        EXPECT_TRUE(log.filter(QString::fromUtf8(secret)).isEmpty()) << secret;
    const QJsonObject report = QJsonDocument::fromJson(stopped.out.toUtf8()).object();
    EXPECT_EQ(report.value("sent").toInt(), 1);
    EXPECT_EQ(report.value("result").toString(), "stopped");
    EXPECT_EQ(sendRequests(), 2);
    const auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recipients, "Анна (+79161112233)");
}

TEST_F(CommandLineTest, ContactsExportedImportIntoAnotherBookAsTheSame) {
    for (const char* format : {"csv", "vcard"}) {
        SCOPED_TRACE(format);
        const QString file = home.filePath(QStringLiteral("out.%1").arg(format));
        const Result exported =
            run({"contacts", "export", "--format", format, "-o", file}, {}, false);
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
        const QString other = home.filePath(QStringLiteral("other-%1.lst").arg(format));
        const Result imported = run({"contacts", "import", file, "--database", other}, {}, false);
        EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
        EXPECT_TRUE(imported.out.contains("новых контактов 2")) << imported.out.toStdString();
        const Result mine = run({"contacts", "list"}, {}, false);
        const Result theirs = run({"contacts", "list", "--database", other}, {}, false);
        EXPECT_EQ(theirs.out, mine.out);
        EXPECT_EQ(mine.out, "Клиенты\tАнна\t+79161112233\nКлиенты\tБорис\t+79031112233\n");
    }
}

// On a terminal (script(1) gives the command one) a send or a deletion asks once; a no does
// nothing.
TEST_F(CommandLineTest, OnATerminalASendOrADeletionAsksFirst) {
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    ASSERT_FALSE(script.isEmpty()) << "script(1) from util-linux is needed";
    const QString send = QStringLiteral("%1 send --demo --to 9161112233 --text Привет")
                             .arg(QStringLiteral(PELIKON_PROGRAM));
    const QString remove = QStringLiteral("%1 contacts delete --group Клиенты --database '%2'")
                               .arg(QStringLiteral(PELIKON_PROGRAM), bookPath);
    struct Case {
        QString command;
        QByteArray answer;
        int status;
        QString said;
    };
    for (const Case& c :
         {Case{send, "n\n", 1, "Отправка отменена"}, Case{send, "\n", 0, "поставлены в очередь"},
          Case{remove, "нет\n", 1, "Удаление отменено"},
          Case{remove, "y\n", 0, "удалена, контактов вместе с ней: 2"}}) {
        SCOPED_TRACE((c.command.section(u' ', 1, 2) + u' ' + c.answer).toStdString());
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(script, {"-qec", c.command, "/dev/null"});
        ASSERT_TRUE(process.waitForStarted());
        process.write(c.answer);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString seen = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitCode(), c.status) << seen.toStdString();
        EXPECT_EQ(seen.count(QStringLiteral("[Y/n]")), 1) << seen.toStdString();
        EXPECT_TRUE(seen.contains(c.said)) << seen.toStdString();
    }
}

TEST_F(CommandLineTest, TheDemoWorksWithoutAnyProfile) {
    const Result balance = run({"balance", "--demo", "--json"});
    EXPECT_EQ(balance.status, 0) << balance.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(balance.out.toUtf8()).object().value("balance").toInt(), 500);
}

// A send put off with --at goes into the outbox, nothing leaves now; the outbox lists it and
// cancels it by its number.
TEST_F(CommandLineTest, ASendPutOffWaitsInTheOutboxUntilCancelled) {
    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    const QString when = tomorrow.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00");
    const Result put =
        run({"send", "--group", "Клиенты", "--text", "Распродажа с 10:00", "--at", when, "--json"});
    ASSERT_EQ(put.status, 0) << put.err.toStdString();
    EXPECT_EQ(sendRequests(), 0);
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
    EXPECT_EQ(QDateTime::fromString(message.value("due").toString(), Qt::ISODate),
              QDateTime(tomorrow.date(), QTime(10, 0)));

    struct Case {
        QStringList arguments;
        int status;
    };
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
    for (const std::vector<std::string>& senders :
         {std::vector<std::string>{"Pelikon", "Salon"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(senders.size());
        service->setSenders(senders);
        const Result put =
            run({"send", "--to", "9161112233", "--text", "Напоминание", "--at", when});
        EXPECT_EQ(put.status, 0) << put.err.toStdString();
    }
    ContactBook book;
    book.open(bookPath);
    const std::vector<OutboxEntry> entries = Outbox(book).entries();
    ASSERT_EQ(entries.size(), 2u);
    QStringList senders;
    for (const OutboxEntry& entry : entries) {
        EXPECT_EQ(entry.numbers, QStringList{"79161112233"});
        EXPECT_EQ(entry.names, QStringList{""});
        senders << entry.sender;
    }
    EXPECT_EQ(senders, (QStringList{"Salon", ""}));  // the stored choice, then none
    EXPECT_EQ(sendRequests(), 0);
}

// `contacts delete` takes a group with its contacts out of the book, as the tree's "Удалить
// запись" does; "Общая" and a group the book lacks are refused and nothing changes. Without a
// terminal it does not ask.
TEST_F(CommandLineTest, ContactsDeleteRemovesAGroupWithItsContacts) {
    const auto names = [&] {
        ContactBook book;
        book.open(bookPath);
        QStringList found;
        for (const ContactRow& row : book.snapshot()->rows()) found << row.name;
        return found;
    };
    const QStringList before = names();
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        QString said;       // a part of standard error
        QStringList after;  // the rows' names afterwards
    };
    const Case cases[] = {
        {"the general group",
         {"contacts", "delete", "--group", "Общая", "--yes"},
         9,
         "«Общая» удалить нельзя",
         before},
        {"no such group",
         {"contacts", "delete", "--group", "Нет такой"},
         9,
         "нет группы «Нет такой»",
         before},
        {"no group named", {"contacts", "delete"}, 2, "--group NAME", before},
        {"a group with contacts",
         {"contacts", "delete", "--group", "Клиенты", "--json"},
         0,
         {},
         {"Общая"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = run(c.arguments, {}, false);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.said)) << result.err.toStdString();
        EXPECT_EQ(result.err.isEmpty(), c.status == 0) << result.err.toStdString();
        EXPECT_EQ(names(), c.after);
        if (c.status == 0) {
            EXPECT_EQ(QJsonDocument::fromJson(result.out.toUtf8()).object(),
                      (QJsonObject{{"deleted", "Клиенты"}, {"contacts", 2}}));
        }
    }
}

// `outbox send` sends a due message once, with its history row, leaves one whose time has not
// come, and lists one more than an hour late without sending it, run after run.
TEST_F(CommandLineTest, OutboxSendSendsWhatIsDueOnce) {
    const QDateTime now = QDateTime::currentDateTime();
    struct Planned {
        const char* what;
        QString text;
        QDateTime due;
        OutboxState after;
        int sends;
        int id = 0;
    };
    Planned planned[] = {
        {"due", "Сегодня скидки", now.addSecs(-60), OutboxState::Sent, 1},
        {"not yet", "Завтра скидки", now.addDays(1), OutboxState::Waiting, 0},
        {"late", "Вчерашние скидки", now.addSecs(-3 * 3600), OutboxState::Overdue, 0},
    };
    {
        ContactBook book;
        book.open(bookPath);
        const RecipientLookup clients = recipientsOfGroup(book.snapshot()->rows(), "Клиенты");
        ASSERT_TRUE(clients.recipients);
        for (Planned& p : planned) {
            const ScheduledMessage message = scheduleMessage(
                {*clients.recipients, p.text, false, kLogin, kPassword, "Salon"}, p.due);
            ASSERT_TRUE(message.entry) << message.problem.toStdString();
            p.id = Outbox(book).add(*message.entry);
        }
    }
    const Result first = run({"outbox", "send", "--json"});
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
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
        int sends = 0;
        for (const auto& message : service->messages()) {
            sends += QString::fromStdString(message.text) == p.text;
            EXPECT_EQ(message.sender, "Salon");
            EXPECT_EQ(message.numbers.size(), 2u);
        }
        EXPECT_EQ(sends, p.sends);
    }
    const auto rows = book.readHistory({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, planned[0].text);
}

}  // namespace
}  // namespace pelikon
