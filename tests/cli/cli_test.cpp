// The command line run as the user runs it: the built program as a process, against the
// gateway emulator on loopback, with a settings file and a book of its own. Sends, templates and
// dry runs, every exit status, a terminal's question, the demo, and contacts exported or deleted.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include "command_line_fixture.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway-emulator/gateway_emulator.h"

namespace pelikon {
namespace {

using emulator::Account;
using emulator::Fault;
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
    // One request carries both numbers, and each costs one SMS: 100 - 2 = 98.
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
        // Saved into the file the program will read; the block destroys the book before the
        // program starts.
        ContactBook book;
        book.open(bookPath);
        book.saveTemplate(QStringLiteral("Готово"), QStringLiteral("Ваш заказ готов"));
    }
    // A dry run is enough to see which text was chosen, since its report holds it.
    const Result dry =
        run({"send", "--contact", "Анна", "--template", "Готово", "--dry-run", "--json"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(dry.out.toUtf8()).object().value("text").toString(),
              "Ваш заказ готов");
    const Result missing = run({"send", "--contact", "Анна", "--template", "Нет", "--dry-run"});
    // A template that does not exist fails a dry run too, with 9 as for other data the command
    // cannot use.
    EXPECT_EQ(missing.status, 9);
    EXPECT_TRUE(missing.err.contains("Нет шаблона «Нет»")) << missing.err.toStdString();
}

TEST_F(CommandLineTest, ADryRunSignsInAndCountsButSendsNothing) {
    // The comma separates the numbers; spaces, brackets, dashes and a leading 8 or +7 are all
    // accepted. With no --text, the message comes from run's second argument.
    const Result dry =
        run({"send", "--to", "8 916 123-45-67,+7 (903) 000-11-22", "--dry-run", "--json"},
            "Длинное сообщение\nв две строки");
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(dry.out.toUtf8()).object();
    EXPECT_EQ(report.value("recipientCount").toInt(), 2);
    // The line break becomes a space. The result is 30 characters, within the 70 of a single SMS
    // in Cyrillic, so two recipients make 2.
    EXPECT_EQ(report.value("text").toString(), "Длинное сообщение в две строки");
    EXPECT_EQ(report.value("smsTotal").toInt(), 2);
    EXPECT_EQ(report.value("balanceBefore").toInt(), 100);
    // Worked out, not charged: 100 less the 2 SMS the send would cost.
    EXPECT_EQ(report.value("balanceAfter").toInt(), 98);
    EXPECT_EQ(sendRequests(), 0);
    EXPECT_TRUE(history().empty());
}

// Each way a command can end has its own status, told on standard error in the program's words.
TEST_F(CommandLineTest, EachOutcomeHasItsOwnExitStatus) {
    struct Case {
        const char* what;
        // Changes the emulator, the settings file or the book just before the run; empty where the
        // starting state will do.
        std::function<void(CommandLineTest&)> arrange;
        QStringList arguments;
        int status;
        QString said;  // a part of standard error
        int sends;     // send requests that reached the gateway
    };
    // A send count of 1 beside a failure means the request did reach the gateway: overloaded,
    // refused for the number, or cut off after it. Other failures come earlier, such as from the
    // command line (2), the sign-in (3), the balance (4), the connection (7) or the data (9), and
    // must count 0.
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
             // Same login, another password: the one the program holds no longer matches.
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
             // The emulator takes the request and then drops the connection, so the program cannot
             // tell whether the message went. That is why it ends with 8 and advice to check the
             // balance, and not with 7 as when no connection was made.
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
             // The emulator's address is passed again only to reach the login argument; with it
             // intact the command gets as far as the gateway's refusal, 3, and not a connection
             // failure, 7.
             t.writeSettings(QString::fromStdString(t.service->baseUrl()),
                             QStringLiteral("@Variant(\\0\\0\\0I)"));
         },
         {"balance"},
         3,  // read as no login at all, which the gateway refuses
         {},
         0},
        {"damaged book",
         [](CommandLineTest& t) {
             // ASSERT_TRUE leaves only this lambda, so the command would still be run. Nothing in
             // the loop mends the file, so a case that reads the book must not follow this one.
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
        // Sets the request count back, so that the sends are checked for this case alone.
        service->clearRecord();
        if (c.arrange) c.arrange(*this);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.said)) << result.err.toStdString();
        // Standard error is empty exactly when the status is 0: a success says nothing there, and
        // each failure must say something, even in the cases that name no wording.
        EXPECT_EQ(result.err.isEmpty(), c.status == 0) << result.err.toStdString();
        EXPECT_EQ(sendRequests(), c.sends);
        // Put back what the case changed.
        service->addAccount(Account{kLogin, kPassword, 100});
        // The account call above undoes a changed password as well as a lowered balance. Without
        // these resets a fault would carry into the next case, such as an overload turning its
        // status into 5.
        service->setOverloaded(false);
        service->setFailingNumbers({});
        service->clearFaults();
        // Brings back the address and the login that the no-connection and picture cases
        // overwrote.
        writeSettings(QString::fromStdString(service->baseUrl()));
    }
}

TEST_F(CommandLineTest, ContactsExportedImportIntoAnotherBookAsTheSame) {
    for (const char* format : {"csv", "vcard"}) {
        SCOPED_TRACE(format);
        const QString file = home.filePath(QStringLiteral("out.%1").arg(format));
        const Result exported =
            run({"contacts", "export", "--format", format, "-o", file}, {}, false);
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
        // Each format imports into a book of its own, so the 2 contacts are new both times.
        const QString other = home.filePath(QStringLiteral("other-%1.lst").arg(format));
        const Result imported = run({"contacts", "import", file, "--database", other}, {}, false);
        EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
        EXPECT_TRUE(imported.out.contains("новых контактов 2")) << imported.out.toStdString();
        const Result mine = run({"contacts", "list"}, {}, false);
        const Result theirs = run({"contacts", "list", "--database", other}, {}, false);
        EXPECT_EQ(theirs.out, mine.out);
        // The literal text is needed beside the comparison, as two empty lists would be equal too.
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
    // script -c passes one string to a shell, so the path is quoted in case it holds spaces.
    const QString remove = QStringLiteral("%1 contacts delete --group Клиенты --database '%2'")
                               .arg(QStringLiteral(PELIKON_PROGRAM), bookPath);
    struct Case {
        QString command;
        QByteArray answer;
        int status;
        QString said;
    };
    // A bare Enter takes the default, yes. The two deletions share one book: the refused one must
    // leave the group and its 2 contacts for the last case to remove.
    for (const Case& c :
         {Case{send, "n\n", 1, "Отправка отменена"}, Case{send, "\n", 0, "поставлены в очередь"},
          Case{remove, "нет\n", 1, "Удаление отменено"},
          Case{remove, "y\n", 0, "удалена, контактов вместе с ней: 2"}}) {
        SCOPED_TRACE((c.command.section(u' ', 1, 2) + u' ' + c.answer).toStdString());
        QProcess process;
        process.setProcessEnvironment(environment());
        // -e makes script end with the command's own status, without which the exit code checked
        // below would say nothing about it; -q keeps script's own messages out, and /dev/null
        // takes its recording.
        process.start(script, {"-qec", c.command, "/dev/null"});
        ASSERT_TRUE(process.waitForStarted());
        process.write(c.answer);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        // On a terminal the command's output and errors arrive in one stream, so the question and
        // the outcome are looked for together.
        const QString seen = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitCode(), c.status) << seen.toStdString();
        EXPECT_EQ(seen.count(QStringLiteral("[Y/n]")), 1) << seen.toStdString();
        EXPECT_TRUE(seen.contains(c.said)) << seen.toStdString();
    }
}

TEST_F(CommandLineTest, TheDemoWorksWithoutAnyProfile) {
    const Result balance = run({"balance", "--demo", "--json"});
    EXPECT_EQ(balance.status, 0) << balance.err.toStdString();
    // 500 and not the 100 of the emulator's account: the answer does not come from it.
    EXPECT_EQ(QJsonDocument::fromJson(balance.out.toUtf8()).object().value("balance").toInt(), 500);
}

// `contacts delete` takes a group with its contacts out of the book, as the tree's "Удалить
// запись" does; "Общая" and a group the book lacks are refused and nothing changes. Without a
// terminal it does not ask.
TEST_F(CommandLineTest, ContactsDeleteRemovesAGroupWithItsContacts) {
    const auto names = [&] {
        // Opened anew on each call, to see what the program's process wrote in the meantime.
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
    // --yes does not lift the ban on the general group. The deletion that succeeds comes last,
    // since the refused cases before it expect the whole book unchanged.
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
        // Just the last case has a report to compare; its 2 counts the contacts, not the group's
        // own row.
        if (c.status == 0) {
            EXPECT_EQ(QJsonDocument::fromJson(result.out.toUtf8()).object(),
                      (QJsonObject{{"deleted", "Клиенты"}, {"contacts", 2}}));
        }
    }
}

}  // namespace
}  // namespace pelikon
