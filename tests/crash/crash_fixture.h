#pragma once

// The crash trials' ground: real Pelikon processes killed with SIGKILL at a random moment while
// they write, the book (or the settings file) checked after every kill. Each writer first runs once
// to its end, which tells how long it takes and gives a first write reported done; every kill then
// comes at a uniform random moment within that time, from the start of the process on.
//   PELIKON_CRASH_TRIALS  kills per writer (10 unless set; scripts/crash-trials.sh runs 100)
//   PELIKON_CRASH_SEED    the seed a failed run printed, to replay its kill moments
// After every kill: PRAGMA integrity_check is "ok", the book opens in Pelikon, every write an
// earlier run reported done (exit status 0) is there, and no write is there in part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "base/settings_table.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway-emulator/gateway_emulator.h"
#include "messaging/core/outbox.h"
#include "messaging/core/recipients.h"
#include "messaging/core/scheduled_message.h"
#include "settings_rounds.h"
#include "support/command_line_env.h"

namespace pelikon::crash_test {

using namespace std::chrono_literals;
using emulator::Account;
using emulator::Fault;
using emulator::GatewayEmulator;
using std::chrono::microseconds;

inline constexpr char kLogin[] = "shop@pelikon.example";
inline constexpr char kPassword[] = "secret-1";
inline const QString kGeneralGroup = QStringLiteral("Общая");
inline const QString kClients = QStringLiteral("Клиенты");

inline int trialCount() {
    bool given = false;
    const int count = qEnvironmentVariableIntValue("PELIKON_CRASH_TRIALS", &given);
    return given && count > 0 ? count : 10;
}

inline std::uint64_t trialSeed() {
    bool given = false;
    const qulonglong seed = qgetenv("PELIKON_CRASH_SEED").toULongLong(&given);
    if (given) return seed;
    std::random_device device;
    return (std::uint64_t(device()) << 32) | device();
}

// How a run of a writer ended.
struct Ending {
    bool killed = false;  // the SIGKILL found it running
    int status = -1;      // its exit status when it ended by itself first
    QString err;
};

// What PRAGMA integrity_check says of the file, through a connection of its own that is gone
// before the next round.
inline QString integrityOf(const QString& path) {
    const QString name = QStringLiteral("crash-integrity");
    QString verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            verdict = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("PRAGMA integrity_check"))) {
                verdict = query.lastError().text();
            } else {
                QStringList lines;
                while (query.next()) lines << query.value(0).toString();
                verdict = lines.join(u'\n');
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return verdict;
}

// Runs `body` on the book's file in one transaction of a connection of its own: the trials'
// own preparations, made between two runs, never while a writer runs.
inline void inBookTransaction(const QString& path, const std::function<void(QSqlDatabase&)>& body) {
    const QString name = QStringLiteral("crash-prepare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        ASSERT_TRUE(db.transaction());
        body(db);
        ASSERT_TRUE(db.commit()) << db.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A contact number of the trials: eleven digits, a different one for every round and index.
inline QString trialNumber(int round, int index) {
    return QString::number(79000000000LL + qint64(round) * 10000 + index);
}

class CrashTrials : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        emulator::Config config;
        config.accounts = {Account{kLogin, kPassword, 1000000}};
        config.senders = {"Pelikon"};
        config.printMail = false;
        service = std::make_unique<GatewayEmulator>(std::move(config));
        service->start();
        QDir().mkpath(home.filePath(QStringLiteral("config/Orlund")));
        QFile settings(home.filePath(QStringLiteral("config/Orlund/pelko.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(
            QStringLiteral("[General]\nweb=%1\nlogin=%2\not=1\npasw=\n")
                .arg(QString::fromStdString(service->baseUrl()), QString::fromLatin1(kLogin))
                .toUtf8());
        // The book is made before the trials, which kill its writers, not its creation. Beside
        // what a trial writes there is always the same bystander group.
        ContactBook book;
        book.open(bookPath);
        const int clients = book.addGroup(kClients);
        for (const auto& [name, tel] : clientList) book.addContact(clients, name, tel);
        std::printf("[crash] seed %llu: PELIKON_CRASH_SEED=%llu replays these kill moments\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    }
    void TearDown() override { service->stop(); }

    QProcessEnvironment environment() const { return test::commandLineEnvironment(home); }

    // Runs `program ARGUMENTS` with `input` on its standard input. With `killAfter`, SIGKILL
    // goes to it that long after its start unless it has ended by then; `took` gets how long an
    // uninterrupted run lasted.
    Ending run(const QString& program, const QStringList& arguments, const QByteArray& input,
               std::optional<microseconds> killAfter, microseconds* took = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment());
        const auto started = std::chrono::steady_clock::now();
        process.start(program, arguments);
        if (!process.waitForStarted(30000)) {
            ADD_FAILURE() << program.toStdString() << " did not start";
            return {};
        }
        // Handed over before the wait: a program waiting for its password would not be
        // killed mid-write.
        if (!input.isEmpty()) {
            process.write(input);
            process.waitForBytesWritten(30000);
        }
        process.closeWriteChannel();
        if (killAfter) {
            // Waited for as a process up to the last millisecond, so that one ending first is
            // seen ending (and timed), then to the microsecond.
            const auto killAt = started + *killAfter;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(killAt - started) -
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
            if (left.count() <= 0 || !process.waitForFinished(int(left.count()))) {
                std::this_thread::sleep_until(killAt);
                process.kill();  // SIGKILL: no handler runs, nothing is flushed or closed
            }
        }
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << program.toStdString() << " did not end";
            return {};
        }
        if (took)
            *took = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() -
                                                             started);
        Ending ending;
        ending.killed = process.exitStatus() == QProcess::CrashExit;
        ending.status = ending.killed ? -1 : process.exitCode();
        ending.err = QString::fromUtf8(process.readAllStandardError());
        return ending;
    }

    Ending pelikon(QStringList arguments, std::optional<microseconds> killAfter,
                   microseconds* took = nullptr) {
        arguments << QStringLiteral("--password-stdin") << QStringLiteral("--database") << bookPath;
        return run(QStringLiteral(PELIKON_PROGRAM), arguments, QByteArray(kPassword) + '\n',
                   killAfter, took);
    }

    // Waits until the gateway has answered every request it received: one a killed writer left
    // waiting there is carried out after its writer is gone.
    void settleGateway() const {
        QElapsedTimer waited;
        waited.start();
        const auto busy = [&] {
            for (const auto& request : service->requests())
                if (request.status == 0) return true;
            return false;
        };
        while (busy()) {
            ASSERT_LT(waited.elapsed(), 30000) << "the gateway never answered a request";
            std::this_thread::sleep_for(5ms);
        }
    }

    microseconds killMoment(microseconds run) {
        return microseconds(std::uniform_int_distribution<qint64>(0, run.count())(random));
    }

    // Integrity first, then Pelikon's own opening of the book.
    ::testing::AssertionResult bookIntact() const {
        const QString integrity = integrityOf(bookPath);
        if (integrity != u"ok")
            return ::testing::AssertionFailure() << "integrity_check: " << integrity.toStdString();
        try {
            ContactBook book;
            book.open(bookPath);
        } catch (const BookError& error) {
            return ::testing::AssertionFailure()
                   << "Pelikon does not open the book: " << error.text().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // The bystander group is there whole, as is "Общая", whatever the trial killed.
    void expectBystanders(const std::vector<ContactRow>& rows) const {
        int general = 0;
        QSet<QString> clients;
        int clientsId = 0;
        for (const ContactRow& row : rows) {
            if (row.kod == 0 && row.name == kGeneralGroup) ++general;
            if (row.kod == 0 && row.name == kClients) clientsId = row.id;
        }
        for (const ContactRow& row : rows)
            if (clientsId != 0 && row.kod == clientsId) clients.insert(row.name + u' ' + row.tel);
        QSet<QString> expected;
        for (const auto& [name, tel] : clientList) expected.insert(name + u' ' + tel);
        EXPECT_EQ(general, 1);
        EXPECT_EQ(clients, expected);
    }

    // Every contact hangs under a group of the book: nothing of a write stays behind its group.
    static void expectNoOrphans(const std::vector<ContactRow>& rows) {
        QSet<int> groups;
        for (const ContactRow& row : rows)
            if (row.kod == 0) groups.insert(row.id);
        for (const ContactRow& row : rows) {
            if (row.kod == 0) continue;
            EXPECT_TRUE(groups.contains(row.kod)) << "orphan row " << row.id;
        }
    }

    // "[crash] WRITER: N/N kills: book ok", with how long one run took, how many ran to their
    // end before their kill came and what the kills found; or where it failed and how to replay
    // it.
    void summary(const char* writer, int round, microseconds took, int endedFirst,
                 const QString& found) {
        if (HasFailure()) {
            std::printf("[crash] %s: FAILED at kill %d/%d (PELIKON_CRASH_SEED=%llu replays it)\n",
                        writer, round, trials, static_cast<unsigned long long>(seed));
        } else {
            std::printf(
                "[crash] %s: %d/%d kills: %s ok (a run %lld ms, %d ended before their kill; "
                "%s)\n",
                writer, trials, trials, writer == std::string_view("settings") ? "file" : "book",
                static_cast<long long>(took.count() / 1000), endedFirst,
                found.toUtf8().constData());
        }
        std::fflush(stdout);
    }

    // Anna, Boris and Vera: the bystander group, and the recipients of personal messages.
    const std::vector<std::pair<QString, QString>> clientList = {
        {QStringLiteral("Анна"), QStringLiteral("79161112233")},
        {QStringLiteral("Борис"), QStringLiteral("79031112233")},
        {QStringLiteral("Вера"), QStringLiteral("79251112233")}};

    QTemporaryDir home;
    QString bookPath = home.filePath(QStringLiteral("pelko.lst"));
    std::unique_ptr<GatewayEmulator> service;
    const std::uint64_t seed = trialSeed();
    std::mt19937_64 random{seed};
    const int trials = trialCount();
};

}  // namespace pelikon::crash_test
