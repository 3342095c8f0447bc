// Seed files, command-line options and the pelikon-gateway program itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "gateway-emulator/gateway_emulator.h"
#include "raw_http.h"

namespace pelikon::emulator::testing {
namespace {

// Tests the way settings reach the gateway, from seed text through command-line options to the
// running program. The parser tests call parseSeed and parseCommandLine directly and compare the
// resulting Config, or the invalid_argument text. The program tests start the built executable as
// a child process, wait in startProgram for the port it announces, and then talk to it over HTTP
// on that port. They end the child with a signal, so they need POSIX kill. Seed files live in a
// temporary directory that goes away with the test.
TEST(SeedFile, ReadsEverySetting) {
    const Config config = parseSeed(
        "# demo seed\n"
        "account = ann@x.test:pa:ss:12\n"
        "account=bob@x.test::0\r\n"
        "  sender = Pelikon  \n"
        "sender = Инфо\n"
        "price = 2,40\n"
        "shop-code = 12\n"
        "commission = 3\n"
        "failing-number = 79001112233\n"
        "overloaded = yes\n"
        "idle-timeout = 7\n"
        "\n");
    ASSERT_EQ(config.accounts.size(), 2u);
    EXPECT_EQ(config.accounts[0].login, "ann@x.test");
    EXPECT_EQ(config.accounts[0].password, "pa:ss");
    EXPECT_EQ(config.accounts[0].balance, 12);
    EXPECT_EQ(config.accounts[1].password, "");
    // Repeated keys append in file order, and the blanks around "Pelikon" are trimmed.
    EXPECT_EQ(config.senders, (std::vector<std::string>{"Pelikon", "Инфо"}));
    EXPECT_EQ(config.price, "2,40");
    EXPECT_EQ(config.shopCode, 12);
    EXPECT_EQ(config.commissionPercent, 3);
    EXPECT_EQ(config.failingNumbers, std::vector<std::string>{"79001112233"});
    EXPECT_TRUE(config.overloaded);
    EXPECT_EQ(config.idleTimeout, std::chrono::seconds(7));
}

TEST(SeedFile, RejectsWhatItCannotRead) {
    // The out-of-range rows are picked to look harmless once cut to 32 bits: 4294967641 is 2^32 +
    // 345 and 4294967301 is 2^32 + 5. A parser that narrowed before checking would accept both.
    const struct {
        std::string text;
        std::string message;
    } rows[] = {
        {"price = 1\ncolour = red\n", "seed line 2: unknown key 'colour'"},
        {"account = nobalance\n", "seed line 1: an account is LOGIN:PASSWORD:BALANCE"},
        {"account = a@x:pw:lots\n", "seed line 1: the balance must be a whole number"},
        {"shop-code = 3x\n", "seed line 1: shop-code must be a whole number"},
        // Numbers the emulator keeps as an int are not cut short to fit.
        {"shop-code = 4294967641\n", "seed line 1: shop-code is out of range"},
        {"commission = 4294967301\n", "seed line 1: commission is out of range"},
        {"overloaded = maybe\n", "seed line 1: overloaded must be yes or no"},
        {"just words\n", "seed line 1: expected 'key = value'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            parseSeed(row.text);
            // Reached only when parseSeed did not throw. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Only the start of the message is fixed, so the parser may add detail after it.
            EXPECT_TRUE(std::string(e.what()).starts_with(row.message)) << e.what();
        }
    }
}

TEST(CommandLineOptions, OptionsAddToTheSeedAndDemoFillsTheGaps) {
    QTemporaryDir dir;
    const QString seed = dir.filePath("seed.txt");
    QFile file(seed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("account = s@x.test:pw:5\nprice = 9.99\n");
    // QFile buffers its writes, so the file has to be closed before parseCommandLine opens it by
    // name.
    file.close();

    // Mixes "--port 8123" with "--account=...", as both spellings of an option with a value must
    // work.
    const CommandLine line =
        parseCommandLine({"--port", "8123", "--seed", seed.toStdString(), "--account=o@x.test:q:7",
                          "--shop-code", "44", "--overloaded", "--quiet"});
    EXPECT_EQ(line.port, 8123);
    // The seed's account comes first and the option's is added after it. The demo account stays
    // out because accounts were given.
    ASSERT_EQ(line.config.accounts.size(), 2u);
    EXPECT_EQ(line.config.accounts[1].login, "o@x.test");
    EXPECT_EQ(line.config.price, "9.99");
    EXPECT_EQ(line.config.shopCode, 44);
    EXPECT_TRUE(line.config.overloaded);
    EXPECT_FALSE(line.config.logRequests);
    // Neither the seed nor the options name a sender, so this one setting comes from the demo
    // configuration.
    EXPECT_EQ(line.config.senders, Config::demo().senders);

    const CommandLine bare = parseCommandLine({});
    EXPECT_EQ(bare.port, 0);
    ASSERT_EQ(bare.config.accounts.size(), 1u);
    EXPECT_EQ(bare.config.accounts[0].login, "demo@pelikon.example");
    EXPECT_EQ(bare.config.senders, (std::vector<std::string>{"Pelikon", "Info", "SMS"}));
    EXPECT_TRUE(bare.config.logRequests);
    EXPECT_TRUE(parseCommandLine({"--help"}).help);

    // In turn: a port above 65535, an option without its value, an unknown option, a word that is
    // no option, and a seed file that does not exist.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--port", "70000"},
          {"--port"},
          {"--colour", "red"},
          {"stray"},
          {"--seed", dir.filePath("missing").toStdString()}}) {
        EXPECT_THROW(parseCommandLine(bad), std::invalid_argument) << bad[0];
    }
}

// Starts the program and reads the port it announces; -1 when it announces none.
int startProgram(QProcess& program, const QStringList& arguments) {
    // The caller owns the process and has to keep it alive for as long as it uses the port.
    program.start(QStringLiteral(PELIKON_GATEWAY_PROGRAM), arguments);
    if (!program.waitForStarted()) return -1;
    static const QRegularExpression announce(
        QStringLiteral("pelikon-gateway listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    // The 20 seconds apply to each wait for new output, not to the whole start. The wait also
    // fails when the program exits, which ends the loop and gives -1.
    while (program.waitForReadyRead(20000)) {
        // This takes the output out of the process, so a caller that reads standard output later
        // gets only what came after it.
        output += program.readAllStandardOutput();
        const QRegularExpressionMatch match = announce.match(QString::fromUtf8(output));
        if (match.hasMatch()) return match.captured(1).toInt();
    }
    return -1;
}

TEST(GatewayProgram, ServesItsSeedAndStopsCleanlyOnEitherSignal) {
    QTemporaryDir dir;
    const QString seed = dir.filePath("seed.txt");
    QFile file(seed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("account = seeded@x.test:pw:77\nsender = Один\nsender = Two\n");
    file.close();

    // Each signal gets a new process, since the first one has ended by the time the second is
    // tried.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess program;
        const int port = startProgram(program, {"--seed", seed, "--quiet"});
        ASSERT_GT(port, 0);
        EXPECT_EQ(fetch(port, "/shlus/shlus.asp?login=seeded%40x.test&pasw=pw").body, "77");
        EXPECT_EQ(fetch(port, "/shlus/shlus.asp?ot=1").body, windows1251("Один|Two"));

        // A kept-alive connection must not hold the program up.
        RawConnection idle(port);
        ASSERT_TRUE(idle.send(clientRequest(port, "/shlus/shlus.asp?ot=1")));
        // The reply is read to its end before the signal goes out, so the connection is open but
        // has no request in progress.
        ASSERT_TRUE(idle.receive().has_value());

        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(20000));
        // A process killed by the signal's default action would be reported as CrashExit, so this
        // shows that the program handles the signal and returns by itself.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(idle.closedByServer());
    }
}

TEST(GatewayProgram, PrintsTheMailItWouldSendAndRefusesBadOptions) {
    QProcess program;
    const int port = startProgram(program, {"--quiet"});
    ASSERT_GT(port, 0);
    ASSERT_EQ(fetch(port, "/shlus/shlus.asp?email=demo%40pelikon.example").body, "ok");
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    // Read after the process has finished, so that the mail text cannot still be on its way. The
    // mail is printed even under --quiet.
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("mail to demo@pelikon.example")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Пароль: demo"))) << output.toStdString();

    QProcess refused;
    // "broken" has no colons and so cannot be an account. The program must give up with code 2
    // instead of starting to listen, otherwise the wait below would time out.
    refused.start(QStringLiteral(PELIKON_GATEWAY_PROGRAM), {"--account", "broken"});
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_EQ(refused.exitCode(), 2);
    EXPECT_TRUE(refused.readAllStandardError().contains("LOGIN:PASSWORD:BALANCE"));
}

}  // namespace
}  // namespace pelikon::emulator::testing
