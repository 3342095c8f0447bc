// The stop list from the command line: kept with its notes, read from a file, and obeyed by
// every send the command line makes, now and with --at.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "command_line_fixture.h"
#include "support/demo_gateway.h"

namespace pelikon {
namespace {

using test::Result;

class StopListCommands : public test::CommandLineTest {
  protected:
    // Reads standard output alone. Output that is not a JSON object gives an empty one, so a
    // missing value shows up as 0 or an empty array in the expectations.
    QJsonObject json(const Result& result) {
        return QJsonDocument::fromJson(result.out.toUtf8()).object();
    }
};

TEST_F(StopListCommands, KeepsNumbersWithNotesAndSaysWhatIsThereAlready) {
    EXPECT_EQ(run({"stoplist", "add", "8 903 111-22-33", "--note", "жалоба"}).status, 0);
    // The same number in another spelling and without a note: the command still succeeds, and the
    // listing further down shows that the first note, "жалоба", was not wiped.
    const Result again = run({"stoplist", "add", "+79031112233"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("уже в стоп-листе"))) << again.out.toStdString();
    EXPECT_EQ(run({"stoplist", "add", "12345"}).status, 9);

    const QString numbers = home.filePath(QStringLiteral("numbers.csv"));
    QFile file(numbers);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A heading, a new number, one already on the list and a line with no number: only the second
    // line adds anything, hence added is 1 and the list then holds 2.
    file.write("Телефон\n+7 916 111-22-33\n+7 903 111-22-33\nнет\n");
    file.close();
    const Result imported = run({"stoplist", "import", numbers, "--json"});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(json(imported).value("added").toInt(), 1);

    const QJsonArray listed = json(run({"stoplist", "--json"})).value("stoplist").toArray();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].toObject().value("number").toString(), QStringLiteral("+79031112233"));
    EXPECT_EQ(listed[0].toObject().value("note").toString(), QStringLiteral("жалоба"));
    const Result csv = run({"stoplist", "export"});
    EXPECT_TRUE(csv.out.contains(QStringLiteral("+79161112233;"))) << csv.out.toStdString();

    // The first removal takes the number off, so the same command again finds nothing to remove
    // and ends in status 9.
    EXPECT_EQ(run({"stoplist", "remove", "79161112233"}).status, 0);
    EXPECT_EQ(run({"stoplist", "remove", "79161112233"}).status, 9);
}

// Each way the command line sends × none, some and all of the recipients stopped.
TEST_F(StopListCommands, EverySendLeavesStoppedNumbersOut) {
    // Here sent holds the tel value of each send request expected at the gateway, in order, so one
    // request to two people is a single string with two numbers in it.
    struct Case {
        const char* what;
        QStringList send;
        QStringList stopped;
        int status;
        std::vector<std::string> sent;
        const char* told;
    };
    const QStringList numbers{"send", "--to", "79161112233,79031112233", "--yes"};
    const QStringList plain = numbers + QStringList{"--text", "Скидки"};
    // The date is far ahead, so the message stays put off while the test runs: the later cases
    // expect no request at the gateway even when the status is 0.
    const QStringList later = plain + QStringList{"--at", "2099-01-01 10:00"};
    // With one number stopped the send goes on to the other and ends in 0; with both stopped
    // nobody is left, which is status 9 and no request.
    const Case cases[] = {
        {"none stopped", plain, {}, 0, {"79161112233,79031112233,"}, ""},
        {"one stopped",
         plain,
         {"79031112233"},
         0,
         {"79161112233,"},
         "1 номер из стоп-листа пропущен"},
        {"all stopped",
         plain,
         {"79161112233", "79031112233"},
         9,
         {},
         "Все получатели в стоп-листе"},
        {"personal, one stopped",
         numbers + QStringList{"--text", "{имя|Друг}, скидки"},
         {"79161112233"},
         0,
         {"79031112233,"},
         "1 номер из стоп-листа пропущен"},
        {"later, one stopped", later, {"79031112233"}, 0, {}, "1 номер из стоп-листа пропущен"},
        {"later, all stopped",
         later,
         {"79161112233", "79031112233"},
         9,
         {},
         "Все получатели в стоп-листе"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one book, so both numbers are taken off the list first. The status is
        // not checked, because removing a number that is not listed ends in 9.
        for (const QString& number : {QStringLiteral("79161112233"), QStringLiteral("79031112233")})
            run({"stoplist", "remove", number});
        for (const QString& number : c.stopped) run({"stoplist", "add", number});
        // Cleared just before the send, so that the record holds only what this case sent and
        // nothing from the case before.
        service->clearRecord();
        const Result result = run(c.send);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_EQ(test::sentNumbers(*service), c.sent);
        EXPECT_TRUE((result.out + result.err).contains(QString::fromUtf8(c.told)))
            << result.out.toStdString() << result.err.toStdString();
    }
}

}  // namespace
}  // namespace pelikon
