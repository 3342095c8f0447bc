// A send's preparation for a group of 100,000 with a stop list of 10,000 numbers beside the same
// preparation with an empty list: what leaving the stopped numbers out costs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/stop_list.h"
#include "messaging/core/recipients.h"
#include "summary_reporter.h"

namespace {

constexpr int kGroupSize = 100000;
constexpr int kStopped = 10000;

QString withList;
QString withoutList;
int groupId = 0;

// What the send dialog does when it is filled: the group's recipients, then the list left out.
void prepare(benchmark::State& state, const QString& path, int expected) {
    pelikon::ContactBook book;
    book.open(path);
    for (auto _ : state) {
        if (!book.locate(groupId)) state.SkipWithError("no group");
        std::optional<pelikon::Recipients> recipients = pelikon::recipientsOfCurrentRow(book);
        if (!recipients) state.SkipWithError("no recipients");
        pelikon::leaveOutStopped(*recipients, pelikon::StopList(book.file()).numbers());
        if (recipients->count != expected) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(recipients);
    }
}

void BM_PrepareWithStopList(benchmark::State& state) {
    prepare(state, withList, kGroupSize - kStopped);
}

void BM_PrepareWithoutStopList(benchmark::State& state) {
    prepare(state, withoutList, kGroupSize);
}

void generateBook(const QString& path, bool stopList) {
    {
        pelikon::ContactBook book;
        book.open(path);
        book.addGroup(QStringLiteral("Рассылка"));
        book.reopenContacts();
        groupId = book.snapshot()->rows().back().id;
        if (stopList) {
            // Every tenth contact of the group asked not to be written to.
            QStringList numbers;
            for (int c = 0; c < kStopped; ++c)
                numbers << QStringLiteral("79%1").arg(c * 10, 9, 10, QLatin1Char('0'));
            pelikon::StopList(book.file()).addAll(numbers, {}, QDateTime::currentDateTimeUtc());
        }
    }
    const QString connection = QStringLiteral("generate") + (stopList ? u'1' : u'0');
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES (?, ?, ?)"));
        for (int c = 0; c < kGroupSize; ++c) {
            insert.bindValue(0, groupId);
            insert.bindValue(1, QStringLiteral("Контакт %1").arg(c + 1));
            insert.bindValue(2, QStringLiteral("79%1").arg(c, 9, 10, QLatin1Char('0')));
            if (!insert.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
                std::exit(1);
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    withList = dir.filePath(QStringLiteral("with.lst"));
    withoutList = dir.filePath(QStringLiteral("without.lst"));
    generateBook(withList, true);
    generateBook(withoutList, false);

    // Once each, untimed: the process's heap grows to the group's size in the first run, and
    // that would count against whichever comes first.
    for (const QString& path : {withList, withoutList}) {
        pelikon::ContactBook book;
        book.open(path);
        book.locate(groupId);
        benchmark::DoNotOptimize(pelikon::recipientsOfCurrentRow(book));
    }
    benchmark::RegisterBenchmark("PrepareWithStopList", BM_PrepareWithStopList)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PrepareWithoutStopList", BM_PrepareWithoutStopList)
        ->Unit(benchmark::kMillisecond);
    pelikon::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double with = reporter.seconds("PrepareWithStopList");
    const double without = reporter.seconds("PrepareWithoutStopList");
    if (with > 0 && without > 0)
        std::printf(
            "preparing a group of %d with %d stopped / without a stop list: %.2f "
            "(target <= 1.2)\n",
            kGroupSize, kStopped, with / without);
    return 0;
}
