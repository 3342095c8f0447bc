// A script that asks for --json always gets one document on the standard output, also when the
// command fails: what went wrong and the exit status, beside the messages on standard error.
#include <QJsonDocument>
#include <QJsonObject>

#include "command_line_fixture.h"

namespace pelikon {
namespace {

using test::Result;

class JsonFailures : public test::CommandLineTest {};

TEST_F(JsonFailures, EveryFailurePrintsItsErrorAndStatus) {
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        const char* error;  // a part of "error"
    };
    const Case cases[] = {
        {"no such group", {"contacts", "list", "--group", "Нет такой"}, 9, "нет группы"},
        {"no such message", {"outbox", "cancel", "77"}, 9, "77"},
        {"an unknown option", {"balance", "--colour"}, 2, "colour"},
        {"demo with a book", {"balance", "--demo", "--database", bookPath}, 2, "--demo"},
        {"no gateway", {"balance"}, 7, ""},
        {"an unknown command", {"frobnicate"}, 2, "«frobnicate»"},
        {"an extra word", {"balance", "now"}, 2, "«now»"},
        {"a command without its sub-command", {"contacts"}, 2, "list"},
        {"longer than the editor takes",
         {"send", "--to", "9161112233", "--text", QString(206, u'я')},
         9,
         "--long"},
        {"a message that waits for no one", {"outbox", "release", "77"}, 9, "77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.status == 7) writeSettings(QStringLiteral("http://127.0.0.1:9"));
        const Result result = run(c.arguments + QStringList{QStringLiteral("--json")});
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        QJsonParseError parsed;
        const QJsonObject document = QJsonDocument::fromJson(result.out.toUtf8(), &parsed).object();
        ASSERT_EQ(parsed.error, QJsonParseError::NoError) << result.out.toStdString();
        EXPECT_EQ(document.value("status").toInt(), c.status);
        EXPECT_TRUE(document.value("error").toString().contains(QString::fromUtf8(c.error)))
            << document.value("error").toString().toStdString();
        EXPECT_FALSE(document.value("error").toString().isEmpty());
    }
}

// A personal send stopped part way tells how far it went in the same document.
TEST_F(JsonFailures, AStoppedPersonalSendKeepsWhatItSentInItsDocument) {
    // Anna's request goes; Boris's is refused.
    service->failNext(1, emulator::Fault::stallFor(std::chrono::milliseconds(1)).forQuery("logn"));
    service->failNext(1, emulator::Fault::fixedBody("err0").forQuery("logn"));
    const Result result = run(
        {"send", "--group", "Клиенты", "--text", "{имя}, ждём вас в субботу", "--yes", "--json"});
    EXPECT_NE(result.status, 0);
    const QJsonObject document = QJsonDocument::fromJson(result.out.toUtf8()).object();
    EXPECT_EQ(document.value("result").toString(), "stopped") << result.out.toStdString();
    EXPECT_EQ(document.value("status").toInt(), result.status);
    EXPECT_FALSE(document.value("error").toString().isEmpty());
}

}  // namespace
}  // namespace pelikon
