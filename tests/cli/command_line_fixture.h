// The command line run as the user runs it: the built program as a process, against the
// gateway emulator on loopback, with a settings file and a book of its own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "contacts/core/contact_book.h"
#include "gateway-emulator/gateway_emulator.h"
#include "support/command_line_env.h"

namespace pelikon::test {

using emulator::Account;
using emulator::GatewayEmulator;

constexpr char kLogin[] = "shop@pelikon.example";
constexpr char kPassword[] = "secret-1";

struct Result {
    int status = -1;
    QString out;
    QString err;
};

class CommandLineTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        emulator::Config config;
        config.accounts = {Account{kLogin, kPassword, 100}};
        config.senders = {"Pelikon", "Salon"};
        config.printMail = false;
        service = std::make_unique<GatewayEmulator>(std::move(config));
        service->start();
        writeSettings(QString::fromStdString(service->baseUrl()));
        ContactBook book;
        book.open(bookPath);
        const int clients = book.addGroup(QStringLiteral("Клиенты"));
        book.addContact(clients, QStringLiteral("Анна"), QStringLiteral("79161112233"));
        book.addContact(clients, QStringLiteral("Борис"), QStringLiteral("79031112233"));
    }
    void TearDown() override { service->stop(); }

    void writeSettings(const QString& address, const QString& login = QString::fromLatin1(kLogin)) {
        QDir().mkpath(home.filePath(QStringLiteral("config/Orlund")));
        QFile file(home.filePath(QStringLiteral("config/Orlund/pelko.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[General]\nweb=%1\nlogin=%2\not=1\npasw=\n")
                       .arg(address, login)
                       .toUtf8());
    }
    // A line of the settings file as a user's editor would add it.
    void appendSetting(const char* line) {
        QFile file(home.filePath(QStringLiteral("config/Orlund/pelko.conf")));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(line) + '\n');
    }

    // Runs `pelikon ARGUMENTS` with `input` on its standard input (the password first when
    // `password` is set), on the test's book unless the arguments name another.
    QProcessEnvironment environment() const { return test::commandLineEnvironment(home); }

    // Starts `pelikon ARGUMENTS` as run() does, without waiting for it to end.
    std::unique_ptr<QProcess> start(QStringList arguments, const QByteArray& input = {},
                                    bool password = true) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        if (password && !arguments.contains(QStringLiteral("--demo")))
            arguments << QStringLiteral("--password-stdin");
        if (!arguments.contains(QStringLiteral("--demo")) &&
            !arguments.contains(QStringLiteral("--database")))
            arguments << QStringLiteral("--database") << bookPath;
        process->start(QStringLiteral(PELIKON_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted());
        const QByteArray written = (password ? QByteArray(kPassword) + '\n' : QByteArray()) + input;
        process->write(written);
        // Handed over now: a caller that waits without an event loop would otherwise leave the
        // program waiting for its standard input.
        if (!written.isEmpty()) {
            EXPECT_TRUE(process->waitForBytesWritten(60000));
        }
        process->closeWriteChannel();
        return process;
    }

    // How a process started by start() ended.
    static Result finished(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    Result run(const QStringList& arguments, const QByteArray& input = {}, bool password = true) {
        return finished(*start(arguments, input, password));
    }

    int sendRequests() const {
        int count = 0;
        for (const auto& request : service->requests()) count += request.param("msg") ? 1 : 0;
        return count;
    }
    std::vector<HistoryEntry> history() const {
        ContactBook book;
        book.open(bookPath);
        return book.readHistory({});
    }

    QTemporaryDir home;
    QString bookPath = home.filePath(QStringLiteral("pelko.lst"));
    std::unique_ptr<GatewayEmulator> service;
};

}  // namespace pelikon::test
