// Crash trials: real Pelikon processes killed with SIGKILL at a random moment while they write,
// the book (or the settings file) checked after every kill. Each writer first runs once to its
// end, which tells how long it takes and gives a first write reported done; every kill then comes
// at a uniform random moment within that time, from the start of the process on.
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
#include "messaging/core/outbox.h"
#include "gateway-emulator/gateway_emulator.h"
#include "messaging/core/recipients.h"
#include "messaging/core/scheduled_message.h"
#include "settings_rounds.h"
#include "support/command_line_env.h"

namespace pelikon {
namespace {

using namespace std::chrono_literals;
using emulator::Account;
using emulator::Fault;
using emulator::GatewayEmulator;
using std::chrono::microseconds;

constexpr char kLogin[] = "shop@pelikon.example";
constexpr char kPassword[] = "secret-1";
const QString kGeneralGroup = QStringLiteral("Общая");
const QString kClients = QStringLiteral("Клиенты");

int trialCount() {
    bool given = false;
    const int count = qEnvironmentVariableIntValue("PELIKON_CRASH_TRIALS", &given);
    return given && count > 0 ? count : 10;
}

std::uint64_t trialSeed() {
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
QString integrityOf(const QString& path) {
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
void inBookTransaction(const QString& path, const std::function<void(QSqlDatabase&)>& body) {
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
QString trialNumber(int round, int index) {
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

// 1. `pelikon send`: the history row of an accepted message is there whole or not at all, and
// only for a message the gateway accepted.
TEST_F(CrashTrials, ASendKilledLeavesItsHistoryRowWholeOrAbsent) {
    const QString number = QStringLiteral("9161234567");
    const auto text = [](int round) { return QStringLiteral("Проверка связи %1").arg(round); };
    const auto send = [&](int round, std::optional<microseconds> killAfter, microseconds* took) {
        return pelikon({QStringLiteral("send"), QStringLiteral("--to"), number,
                        QStringLiteral("--text"), text(round), QStringLiteral("--yes")},
                       killAfter, took);
    };
    const RecipientLookup lookup = recipientsOfNumbers({number});
    ASSERT_TRUE(lookup.recipients);
    const QString label = lookup.recipients->caption.left(kHistoryRecipientLength);

    microseconds took{};
    const Ending first = send(0, std::nullopt, &took);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    QSet<int> done{0};
    int endedFirst = 0;
    int reachedKilled = 0;
    int recordedKilled = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const Ending ending = send(round, moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
            if (ending.status == 0) done.insert(round);
        }
        ASSERT_TRUE(bookIntact());
        settleGateway();

        QHash<QString, int> accepted;
        for (const auto& message : service->messages())
            ++accepted[QString::fromStdString(message.text)];
        QHash<QString, int> recorded;
        ContactBook book;
        book.open(bookPath);
        for (const HistoryEntry& row : book.readHistory({})) {
            // A row is whole: its label, its text, its stamp.
            EXPECT_EQ(row.recipients, label);
            EXPECT_TRUE(row.date.isValid() && row.time.isValid());
            ++recorded[row.text];
        }
        if (ending.killed) {
            reachedKilled += accepted.value(text(round));
            recordedKilled += recorded.value(text(round));
        }
        int rows = 0;
        for (int r = 0; r <= round; ++r) {
            SCOPED_TRACE(r);
            EXPECT_LE(accepted.value(text(r)), 1);  // one request per send, never repeated
            // A row only for what the gateway accepted; one for every send reported done.
            EXPECT_LE(recorded.value(text(r)), accepted.value(text(r)));
            if (done.contains(r)) {
                EXPECT_EQ(recorded.value(text(r)), 1);
            }
            rows += recorded.value(text(r));
        }
        EXPECT_EQ(rows, int(book.readHistory({}).size()));  // no row of anything else
        expectBystanders(book.snapshot()->rows());
    }
    summary("send", round - 1, took, endedFirst,
            QStringLiteral("%1 killed after the gateway took the message, %2 of them after its "
                           "history row")
                .arg(reachedKilled)
                .arg(recordedKilled));
}

// 2. `pelikon contacts import` of 10,000 rows: the group holds none or all of them, in a group
// made by the import (absent or whole) or in one that was there before (0 or 10,000).
TEST_F(CrashTrials, AnImportKilledLeavesNoneOrAllOfItsRows) {
    constexpr int kRows = 10000;
    const QString target = QStringLiteral("Импорт");
    const auto fileOf = [&](int round) {
        const QString path = home.filePath(QStringLiteral("import-%1.csv").arg(round));
        QByteArray bytes = "Имя;Телефон\r\n";
        for (int i = 0; i < kRows; ++i)
            bytes += QStringLiteral("Клиент %1-%2;%3\r\n")
                         .arg(round)
                         .arg(i)
                         .arg(trialNumber(round, i))
                         .toUtf8();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const auto numbersOf = [&](int round) {
        QSet<QString> numbers;
        for (int i = 0; i < kRows; ++i) numbers.insert(trialNumber(round, i));
        return numbers;
    };
    // Each group's numbers by name, groups of the same name apart.
    const auto groups = [](const std::vector<ContactRow>& rows) {
        QHash<int, QString> names;
        for (const ContactRow& row : rows)
            if (row.kod == 0) names.insert(row.id, row.name);
        std::multimap<QString, std::pair<int, QSet<QString>>> found;
        QHash<int, QSet<QString>> numbers;
        for (const ContactRow& row : rows)
            if (row.kod != 0) numbers[row.kod].insert(row.tel);
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            found.insert({it.value(), {it.key(), numbers.value(it.key())}});
        return found;
    };
    const auto import = [&](const QString& file, std::optional<microseconds> killAfter,
                            microseconds* took) {
        return run(QStringLiteral(PELIKON_PROGRAM),
                   {QStringLiteral("contacts"), QStringLiteral("import"), file,
                    QStringLiteral("--group"), target, QStringLiteral("--database"), bookPath},
                   {}, killAfter, took);
    };
    const auto renameGroup = [&](int id, const QString& name) {
        ContactBook book;
        book.open(bookPath);
        book.execute(QStringLiteral("UPDATE kontakt SET name = ? WHERE id = ?"), {name, id});
    };
    const auto deleteGroup = [&](int id) {
        ContactBook book;
        book.open(bookPath);
        ASSERT_TRUE(book.locate(id));
        book.deleteCurrent();
    };

    // Imports reported done stay under names of their own: the first one, and the latest. Two
    // run to their end before the kills, so that the run timed (the second) is one on a book of
    // the size the killed ones meet.
    std::map<QString, int> kept;  // name -> round
    microseconds took{};
    for (int round = -1; round <= 0; ++round) {
        const QString file = fileOf(round + 1);
        const Ending first = import(file, std::nullopt, &took);
        ASSERT_EQ(first.status, 0) << first.err.toStdString();
        QFile::remove(file);
        ContactBook book;
        book.open(bookPath);
        const auto found = groups(book.snapshot()->rows());
        ASSERT_EQ(found.count(target), 1u);
        ASSERT_EQ(found.find(target)->second.second, numbersOf(round + 1));
        const QString name = QStringLiteral("Импорт, готовый %1").arg(round + 1);
        kept[name] = round + 1;
        renameGroup(found.find(target)->second.first, name);
    }
    int endedFirst = 0;
    int wholeKilled = 0;
    int round = 2;
    for (; round < trials + 2 && !HasFailure(); ++round) {
        // Every other round the group is there, empty, before the import.
        const bool existing = round % 2 == 1;
        if (existing) {
            ContactBook book;
            book.open(bookPath);
            book.addGroup(target);
        }
        const QString file = fileOf(round);
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(QStringLiteral("kill %1 after %2 µs, group %3")
                         .arg(round)
                         .arg(moment.count())
                         .arg(existing ? "there before" : "made by the import")
                         .toStdString());
        const Ending ending = import(file, moment, nullptr);
        QFile::remove(file);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        const bool done = !ending.killed && ending.status == 0;
        ASSERT_TRUE(bookIntact());

        std::vector<ContactRow> rows;
        {
            ContactBook book;
            book.open(bookPath);
            rows = book.snapshot()->rows();
        }
        const auto found = groups(rows);
        ASSERT_LE(found.count(target), 1u) << "the import made a second group";
        const auto group = found.find(target);
        if (existing || done) {
            ASSERT_TRUE(group != found.end()) << "the group is gone";
        }
        if (group != found.end()) {
            const QSet<QString>& numbers = group->second.second;
            if (done || !existing) {
                EXPECT_EQ(numbers, numbersOf(round));  // a new group comes with its rows
            } else {
                EXPECT_TRUE(numbers.isEmpty() || numbers == numbersOf(round))
                    << numbers.size() << " of " << kRows << " rows";
            }
        }
        for (const auto& [name, from] : kept) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(found.count(name), 1u);
            EXPECT_EQ(found.find(name)->second.second, numbersOf(from));
        }
        expectNoOrphans(rows);
        expectBystanders(rows);
        if (ending.killed && group != found.end() && !group->second.second.isEmpty()) ++wholeKilled;

        // Ready for the next round: a done import is kept as the latest in place of the one
        // before (so the book stays the same size), anything else under the name goes.
        if (group == found.end()) continue;
        if (done) {
            for (auto it = kept.begin(); it != kept.end();) {
                if (it->second == 0) {
                    ++it;
                    continue;
                }
                deleteGroup(found.find(it->first)->second.first);
                it = kept.erase(it);
            }
            const QString name = QStringLiteral("Импорт, готовый %1").arg(round);
            renameGroup(group->second.first, name);
            kept[name] = round;
        } else {
            deleteGroup(group->second.first);
        }
    }
    summary("import", round - 2, took, endedFirst,
            QStringLiteral("%1 killed after the commit, %2 before it")
                .arg(wholeKilled)
                .arg(round - 2 - endedFirst - wholeKilled));
}

// 3. `pelikon contacts delete --group`: the group is gone with every one of its contacts, or
// there with every one of them. A group that survives its kill is the next round's target.
TEST_F(CrashTrials, AGroupDeleteKilledLeavesTheGroupWholeOrGone) {
    constexpr int kContacts = 2000;
    struct Target {
        QString name;
        int id = 0;
        QSet<int> contacts;
    };
    const auto seedGroup = [&](int round) {
        Target target{QStringLiteral("Удаляемая %1").arg(round), 0, {}};
        inBookTransaction(bookPath, [&](QSqlDatabase& db) {
            QSqlQuery insert(db);
            ASSERT_TRUE(
                insert.prepare(QStringLiteral("INSERT INTO kontakt (kod, name, tel)"
                                              " VALUES (?, ?, ?)")));
            insert.addBindValue(0);
            insert.addBindValue(target.name);
            insert.addBindValue(QVariant(QMetaType(QMetaType::QString)));
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
            target.id = insert.lastInsertId().toInt();
            for (int i = 0; i < kContacts; ++i) {
                insert.addBindValue(target.id);
                insert.addBindValue(QStringLiteral("Контакт %1-%2").arg(round).arg(i));
                insert.addBindValue(trialNumber(round, i));
                ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
                target.contacts.insert(insert.lastInsertId().toInt());
            }
        });
        return target;
    };
    const auto deleteGroup = [&](const Target& target, std::optional<microseconds> killAfter,
                                 microseconds* took) {
        return run(QStringLiteral(PELIKON_PROGRAM),
                   {QStringLiteral("contacts"), QStringLiteral("delete"), QStringLiteral("--group"),
                    target.name, QStringLiteral("--yes"), QStringLiteral("--database"), bookPath},
                   {}, killAfter, took);
    };
    const auto bookRows = [&] {
        ContactBook book;
        book.open(bookPath);
        return book.snapshot()->rows();
    };

    std::vector<Target> deleted;  // reported done: must stay gone
    microseconds took{};
    {
        const Target first = seedGroup(0);
        const Ending ending = deleteGroup(first, std::nullopt, &took);
        ASSERT_EQ(ending.status, 0) << ending.err.toStdString();
        deleted.push_back(first);
    }
    std::optional<Target> survivor;
    int endedFirst = 0;
    int goneKilled = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        const Target target = survivor ? *survivor : seedGroup(round);
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const Ending ending = deleteGroup(target, moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        ASSERT_TRUE(bookIntact());

        const std::vector<ContactRow> rows = bookRows();
        QSet<int> ids;
        for (const ContactRow& row : rows) ids.insert(row.id);
        const auto left = [&](const Target& group) {
            int count = 0;
            for (const int id : group.contacts) count += ids.contains(id);
            return count;
        };
        const bool there = ids.contains(target.id);
        EXPECT_EQ(left(target), there ? kContacts : 0) << "group there: " << there;
        if (!ending.killed && ending.status == 0) {
            EXPECT_FALSE(there);
        }
        for (const Target& gone : deleted) {
            SCOPED_TRACE(gone.name.toStdString());
            EXPECT_FALSE(ids.contains(gone.id));
            EXPECT_EQ(left(gone), 0);
        }
        expectNoOrphans(rows);
        expectBystanders(rows);
        if (ending.killed && !there) ++goneKilled;
        if (there) {
            survivor = target;
        } else {
            survivor.reset();
            // Gone with its kill or before it: from now on it stays gone.
            deleted.push_back(target);
        }
    }
    summary("delete", round - 1, took, endedFirst,
            QStringLiteral("%1 killed after the deletion, %2 before it")
                .arg(goneKilled)
                .arg(round - 1 - endedFirst - goneKilled));
}

// 4. `pelikon outbox send`: killed at random, then run again to its end. Never twice: the
// gateway has each request at most once, every request marked sent has exactly its history
// row, and a request the kill caught on its way is "unknown" and was not sent again.
TEST_F(CrashTrials, AnOutboxSendKilledNeverSendsTwice) {
    // Three messages to a number each, and a personal one to the three clients (a request
    // each): six requests per round, each text of its own.
    const auto addBatch = [&](int round, QSet<int>& ids) {
        ContactBook book;
        book.open(bookPath);
        Outbox outbox(book);
        // Due a minute ago: sent now, not overdue.
        const QDateTime due = QDateTime::currentDateTime().addSecs(-60);
        std::vector<SendOrder> orders;
        for (int i = 1; i <= 3; ++i)
            orders.push_back({*recipientsOfNumbers({trialNumber(round, i)}).recipients,
                              QStringLiteral("Рассылка %1.%2").arg(round).arg(i), false,
                              QString::fromLatin1(kLogin), QString::fromLatin1(kPassword),
                              QStringLiteral("Pelikon")});
        orders.push_back({*recipientsOfGroup(book.snapshot()->rows(), kClients).recipients,
                          QStringLiteral("{имя}, рассылка %1.4").arg(round), false,
                          QString::fromLatin1(kLogin), QString::fromLatin1(kPassword),
                          QStringLiteral("Pelikon")});
        for (const SendOrder& order : orders) {
            const ScheduledMessage message = scheduleMessage(order, due);
            ASSERT_TRUE(message.entry) << message.problem.toStdString();
            ids.insert(outbox.add(*message.entry));
        }
    };
    constexpr int kRequestsPerRound = 6;
    // Each send request waits a little at the gateway, so that kills find requests on their way
    // as often as between them.
    const auto slowGateway = [&] {
        service->clearFaults();
        service->failNext(kRequestsPerRound, Fault::stallFor(40ms).forQuery("logn"));
    };
    const auto sendDue = [&](std::optional<microseconds> killAfter, microseconds* took) {
        slowGateway();
        return pelikon({QStringLiteral("outbox"), QStringLiteral("send")}, killAfter, took);
    };
    const auto accepted = [&] {
        QHash<QString, int> count;
        for (const auto& message : service->messages())
            ++count[QString::fromStdString(message.text)];
        return count;
    };
    struct Seen {
        std::vector<OutboxEntry> entries;
        QHash<QString, int> history;  // label and text -> rows
    };
    const auto read = [&] {
        ContactBook book;
        book.open(bookPath);
        Seen seen{Outbox(book).entries(true), {}};
        for (const HistoryEntry& row : book.readHistory({}))
            ++seen.history[row.recipients + u'|' + row.text];
        return seen;
    };
    const auto historyKey = [](const OutboxPart& part) {
        return part.caption.left(kHistoryRecipientLength) + u'|' +
               part.message.left(kHistoryTextLength);
    };
    // What holds whenever no writer runs, after a kill as after a run to the end.
    const auto expectNeverTwice = [&](const Seen& seen, const QHash<QString, int>& gateway) {
        int sentParts = 0;
        for (const OutboxEntry& entry : seen.entries) {
            SCOPED_TRACE(entry.typed.toStdString());
            bool unknown = false;
            for (const OutboxPart& part : entry.parts) {
                SCOPED_TRACE(part.message.toStdString());
                EXPECT_LE(gateway.value(part.message), 1);
                switch (part.state) {
                    case OutboxState::Sent:
                        ++sentParts;
                        EXPECT_EQ(gateway.value(part.message), 1);
                        EXPECT_EQ(seen.history.value(historyKey(part)), 1);
                        break;
                    case OutboxState::Waiting:
                        // Marked on its way before it leaves: a waiting one never left.
                        EXPECT_EQ(gateway.value(part.message), 0);
                        EXPECT_EQ(seen.history.value(historyKey(part)), 0);
                        break;
                    case OutboxState::Sending:
                    case OutboxState::Unknown:
                        unknown = true;
                        EXPECT_EQ(seen.history.value(historyKey(part)), 0);
                        break;
                    default:
                        ADD_FAILURE() << "a request in state " << int(part.state);
                }
            }
            if (entry.state == OutboxState::Sent) {
                for (const OutboxPart& part : entry.parts) EXPECT_EQ(part.state, OutboxState::Sent);
            }
            if (unknown) {
                EXPECT_TRUE(entry.state == OutboxState::Sending ||
                            entry.state == OutboxState::Unknown);
            }
        }
        int rows = 0;
        for (const int count : seen.history) rows += count;
        EXPECT_EQ(rows, sentParts);  // no history row but a sent request's
    };

    // Messages once seen sent: no later kill may undo that.
    QSet<int> settled;
    {
        QSet<int> batch;
        addBatch(0, batch);
        ASSERT_EQ(batch.size(), 4);
    }
    microseconds took{};
    const Ending first = sendDue(std::nullopt, &took);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    for (const OutboxEntry& entry : read().entries) {
        EXPECT_EQ(entry.state, OutboxState::Sent);
        settled.insert(entry.id);
    }
    int endedFirst = 0;
    int caughtOnTheWay = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        QSet<int> batch;
        addBatch(round, batch);
        if (HasFailure()) break;
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const Ending ending = sendDue(moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        ASSERT_TRUE(bookIntact());
        settleGateway();
        const Seen afterKill = read();
        const QHash<QString, int> gatewayAfterKill = accepted();
        expectNeverTwice(afterKill, gatewayAfterKill);
        // The requests the kill caught on their way, and what the gateway had of them then.
        QHash<QString, int> caught;
        for (const OutboxEntry& entry : afterKill.entries) {
            for (const OutboxPart& part : entry.parts)
                if (part.state == OutboxState::Sending)
                    caught.insert(part.message, gatewayAfterKill.value(part.message));
            if (settled.contains(entry.id)) {
                EXPECT_EQ(entry.state, OutboxState::Sent);
            }
            // A run reported done sent its whole batch.
            if (!ending.killed && ending.status == 0 && batch.contains(entry.id)) {
                EXPECT_EQ(entry.state, OutboxState::Sent);
            }
        }
        caughtOnTheWay += int(caught.size());

        // Run again to the end: what the kill caught becomes unknown and is not sent again, the
        // rest goes.
        const std::size_t before = service->requests().size();
        const Ending again = sendDue(std::nullopt, nullptr);
        EXPECT_EQ(again.status, caught.isEmpty() ? 0 : 8) << again.err.toStdString();
        ASSERT_TRUE(bookIntact());
        const auto requests = service->requests();
        for (std::size_t i = before; i < requests.size(); ++i) {
            const std::optional<std::string> message = requests[i].param("msg");
            EXPECT_FALSE(message && caught.contains(QString::fromStdString(*message)))
                << "the run to the end sent again a request the kill caught on its way";
        }
        const Seen afterRun = read();
        const QHash<QString, int> gateway = accepted();
        expectNeverTwice(afterRun, gateway);
        for (const OutboxEntry& entry : afterRun.entries) {
            SCOPED_TRACE(entry.typed.toStdString());
            bool unknown = false;
            for (const OutboxPart& part : entry.parts) {
                EXPECT_NE(part.state, OutboxState::Sending);
                if (caught.contains(part.message)) {
                    EXPECT_EQ(part.state, OutboxState::Unknown);
                    EXPECT_EQ(gateway.value(part.message), caught.value(part.message));
                }
                unknown = unknown || part.state == OutboxState::Unknown;
            }
            EXPECT_EQ(entry.state, unknown ? OutboxState::Unknown : OutboxState::Sent);
            if (entry.state == OutboxState::Sent) settled.insert(entry.id);
        }
    }
    summary("outbox", round - 1, took, endedFirst,
            QStringLiteral("%1 requests caught on their way, none sent again").arg(caughtOnTheWay));
}

// 5. The settings file, written over and over and killed at random: it is never missing, empty
// or in part, and never older than what was on the disk before.
TEST_F(CrashTrials, TheSettingsFileKilledMidWriteIsOldOrNewNeverInPart) {
    // Why it holds: QSettings never writes the file in place. sync() writes the whole new file
    // beside it (QSaveFile; on Linux a file without a name until it is complete, so a kill
    // leaves no debris) and renames it over the old one, which the file system does in one
    // step: the name holds the old file or the new one. So after every sync the name holds
    // another file.
    {
        const QString folder = home.filePath(QStringLiteral("rename"));
        QSettings file(folder + QStringLiteral("/pelko.conf"), QSettings::IniFormat);
        const auto inode = [&] {
            struct stat info {};
            EXPECT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &info), 0);
            return info.st_ino;
        };
        QDir().mkpath(folder);
        file.setValue(QStringLiteral("key"), 1);
        file.sync();
        const auto before = inode();
        file.setValue(QStringLiteral("key"), 2);
        file.sync();
        EXPECT_NE(inode(), before) << "QSettings rewrote the file in place";
    }

    const QString folder = home.filePath(QStringLiteral("settings"));
    const QString path = folder + QStringLiteral("/Orlund/pelko.conf");
    constexpr int kRounds = 40;
    const auto write = [&](std::optional<microseconds> killAfter, microseconds* took) {
        return run(QStringLiteral(PELIKON_SETTINGS_WRITER), {folder, QString::number(kRounds)}, {},
                   killAfter, took);
    };
    int checks = 0;
    // The round of the batch and of the warning the store wrote; nothing (and a failure) when
    // the file is not whole.
    struct OnDisk {
        int batch = 0;
        int warning = 0;
    };
    const auto onDisk = [&]() -> std::optional<OnDisk> {
        // Read through a copy under a name of its own: QSettings caches a file by name and
        // would not see a new one of the same size written within the same millisecond.
        const QString copy = home.filePath(QStringLiteral("check-%1.conf").arg(++checks));
        EXPECT_GT(QFileInfo(path).size(), 0) << "the settings file is missing or empty";
        if (!QFile::copy(path, copy)) return std::nullopt;
        OnDisk found;
        {
            const QSettings file(copy, QSettings::IniFormat);
            EXPECT_EQ(file.status(), QSettings::NoError);
            for (int key = 0; key < crash::kBatchKeys; ++key) {
                const std::optional<int> round =
                    crash::roundOf(file.value(crash::batchKey(key)).toString(), key);
                EXPECT_TRUE(round) << "key " << key << " missing or cut";
                if (!round) return std::nullopt;
                if (key == 0) found.batch = *round;
                EXPECT_EQ(*round, found.batch) << "keys of two rounds";
            }
            found.warning = file.value(settings::kLowBalance.name).toString().toInt();
        }
        QFile::remove(copy);
        // The store writes a round's warning after its batch; a run killed between the two
        // leaves the warning a round behind, and the next run goes on from the batch's round.
        EXPECT_LE(found.warning, found.batch);
        return found;
    };

    microseconds took{};
    const Ending first = write(std::nullopt, &took);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    std::optional<OnDisk> seen = onDisk();
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->batch, kRounds);
    ASSERT_EQ(seen->warning, kRounds);
    int endedFirst = 0;
    int movedOn = 0;
    int emptyLocks = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const OnDisk before = *seen;
        const Ending ending = write(moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        seen = onDisk();
        ASSERT_TRUE(seen);
        // A kill between QLockFile's creation of the lock file and its writing of the process id
        // leaves it empty, and QLockFile takes an empty lock for a live one until it is 30 s
        // old: the next writer would wait that long, and its kill would find it waiting, not
        // writing. Counted, and cleared for the next round.
        if (QFileInfo lock(path + QStringLiteral(".lock")); lock.exists() && lock.size() == 0) {
            ++emptyLocks;
            QFile::remove(lock.filePath());
        }
        // Nothing on the disk is lost to a kill; a run reported done left its last round whole.
        EXPECT_GE(seen->batch, before.batch);
        EXPECT_GE(seen->warning, before.warning);
        if (ending.killed && seen->batch > before.batch) ++movedOn;
        if (!ending.killed && ending.status == 0) {
            EXPECT_EQ(seen->batch, before.batch + kRounds);
            EXPECT_EQ(seen->warning, seen->batch);
        }
    }
    summary("settings", round - 1, took, endedFirst,
            QStringLiteral("%1 killed after rounds of their own reached the disk, %2 left an "
                           "empty lock file")
                .arg(movedOn)
                .arg(emptyLocks));
}

}  // namespace
}  // namespace pelikon
