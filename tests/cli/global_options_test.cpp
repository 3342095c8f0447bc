// Options every command takes stand before the command's words, between them or after them,
// as in git or apt; a first word that names no command is a typing error, never the windows.
#include <QJsonDocument>
#include <QJsonObject>

#include "command_line_fixture.h"

namespace pelikon {
namespace {

using test::Result;

class GlobalOptions : public test::CommandLineTest {};

// Each command's words with the options put before, between and after them.
TEST_F(GlobalOptions, StandBeforeBetweenOrAfterTheCommand) {
    struct Command {
        QStringList words;
        const char* key;  // a member of the command's JSON document
    };
    const Command commands[] = {
        {{"balance"}, "balance"},
        {{"contacts", "list"}, "contacts"},
        {{"outbox", "list"}, "messages"},
        {{"history"}, "messages"},
        {{"stats", "--by", "week"}, "buckets"},
    };
    const QStringList options{"--database", bookPath, "--json", "--password-stdin", "--verbose"};
    for (const Command& command : commands) {
        std::vector<QStringList> lines{options + command.words, command.words + options};
        if (command.words.size() > 1)
            lines.push_back(QStringList{command.words.front()} + options + command.words.mid(1));
        // One before and the others after.
        lines.push_back(options.mid(0, 2) + command.words + options.mid(2));
        for (const QStringList& line : lines) {
            SCOPED_TRACE(line.join(u' ').toStdString());
            const Result result = run(line);
            ASSERT_EQ(result.status, 0) << result.err.toStdString();
            const QJsonObject document = QJsonDocument::fromJson(result.out.toUtf8()).object();
            EXPECT_TRUE(document.contains(QLatin1String(command.key))) << result.out.toStdString();
        }
    }
    // The book named before the command is the one listed.
    const Result listed = run({"--database", bookPath, "contacts", "list"}, {}, false);
    EXPECT_EQ(listed.out, "Клиенты\tАнна\t+79161112233\nКлиенты\tБорис\t+79031112233\n");
}

TEST_F(GlobalOptions, TheDemoBeforeTheCommandRunsIt) {
    const Result balance = run({"--demo", "--json", "balance"});
    ASSERT_EQ(balance.status, 0) << balance.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(balance.out.toUtf8()).object().value("balance").toInt(), 500);
}

// A word that names no command, wherever the options stand, ends with status 2 and the list
// of commands; options that are the windows' own leave no word, and the windows' help answers.
TEST_F(GlobalOptions, AnUnknownWordIsRefusedAndWindowOptionsAreNoCommand) {
    struct Case {
        QStringList arguments;
        int status;
        const char* said;  // a part of the standard output or error
    };
    const Case cases[] = {
        {{"frobnicate"}, 2, "неизвестная команда «frobnicate»"},
        {{"--demo", "frobnicate"}, 2, "неизвестная команда «frobnicate»"},
        {{"--database", "x.lst", "frobnicate", "list"}, 2, "неизвестная команда «frobnicate»"},
        {{"--verbose", "--json", "frobnicate"}, 2, "outbox release"},
        {{"-platform", "offscreen", "frobnicate"}, 2, "неизвестная команда «frobnicate»"},
        // The windows' options and their values: the windows' help, no unknown command.
        {{"-platform", "offscreen", "--help"}, 0, "--self-check"},
        {{"--database", "x.lst", "--help"}, 0, "--self-check"},
        {{"--demo", "--verbose", "--help"}, 0, "--self-check"},
        {{"--demo", "--version"}, 0, "Pelikon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Result result = run(c.arguments, {}, false);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_TRUE((result.out + result.err).contains(QString::fromUtf8(c.said)))
            << result.out.toStdString() << result.err.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(result.err.contains("contacts list")) << result.err.toStdString();
        }
    }
}

}  // namespace
}  // namespace pelikon
