// The send dialog's two costs that grow with the user's data: the metrics, recomputed at every
// keystroke, on the longest text the editor takes; and the preparation of a large group, beside
// a plain query for the same numbers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "contacts/core/contact_book.h"
#include "group_book.h"
#include "messaging/core/message_metrics.h"
#include "messaging/core/recipients.h"
#include "summary_reporter.h"

namespace {

// Both the size main writes the group with and the count the two group benchmarks compare with on
// each pass, so a short read stops the run rather than passing for a fast one.
constexpr int kGroupSize = 10000;

QString bookPath;
int groupId = 0;

// 470 Cyrillic letters over a few lines, with the transliteration on.
const QStringList& longText() {
    // Built on the first call and kept, so the timed loops pay for the building just once.
    static const QStringList lines = [] {
        QStringList result;
        const QString line = QStringLiteral("Щедрый южный ёж съел чудную жёлтую хурму. ");
        // The line is 42 characters with its trailing space, so twelve copies make 504, cut to 470
        // and split into four lines of 100 and one of 70.
        QString text;
        while (text.size() < 470) text += line;
        text.truncate(470);
        for (int i = 0; i < 470; i += 100) result << text.mid(i, 100);
        return result;
    }();
    return lines;
}

void BM_MetricsOfTheLongestText(benchmark::State& state) {
    for (auto _ : state) {
        auto result = pelikon::MessageMetrics(longText(), true, 1);
        benchmark::DoNotOptimize(result);
    }
}

// What a keystroke costs at least: the editor's text copied once.
void BM_PlainCopyOfTheText(benchmark::State& state) {
    for (auto _ : state) {
        // Four line breaks join the five lines, 474 characters in all; detach() then copies only
        // if the buffer is still shared.
        QString copy = longText().join(QLatin1Char('\n'));
        copy.detach();
        benchmark::DoNotOptimize(copy);
    }
}

void BM_PrepareGroup(benchmark::State& state) {
    pelikon::ContactBook book;
    book.open(bookPath);
    for (auto _ : state) {
        // The cursor has to stand on the group first, since the recipients are taken from the
        // current row; the move is timed with the preparation.
        if (!book.locate(groupId)) state.SkipWithError("no group");
        auto recipients = pelikon::recipientsOfCurrentRow(book);
        // SkipWithError doesn't leave the function: the rest of this pass still runs, and the loop
        // ends at its next check.
        if (!recipients || recipients->count != kGroupSize) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(recipients);
    }
}

void BM_PlainSelectOfTheNumbers(benchmark::State& state) {
    // One connection for every run of this benchmark.
    QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("plain"))
                          ? QSqlDatabase::database(QStringLiteral("plain"))
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "plain");
    // A database name takes effect when the connection opens, so on later runs, with it already
    // open, this changes nothing.
    db.setDatabaseName(bookPath);
    if (!db.isOpen()) db.open();
    for (auto _ : state) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Prepared afresh on each pass, so the time includes sqlite's parsing of the statement.
        query.prepare(QStringLiteral("SELECT tel FROM kontakt WHERE kod = ?"));
        query.addBindValue(groupId);
        query.exec();
        QString numbers;
        int count = 0;
        while (query.next()) {
            numbers += query.value(0).toString() + u',';
            ++count;
        }
        // A failed open, prepare or exec leaves no rows to read and shows up here as a count of 0.
        if (count != kGroupSize) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(numbers);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared ahead of the runs because its destructor removes the folder, and the book with it,
    // at the end of main.
    QTemporaryDir dir;
    bookPath = dir.filePath(QStringLiteral("pelko.lst"));
    groupId = pelikon::bench::writeGroupBook(bookPath, kGroupSize);

    benchmark::RegisterBenchmark("MetricsOfTheLongestText", BM_MetricsOfTheLongestText)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlainCopyOfTheText", BM_PlainCopyOfTheText)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PrepareGroup", BM_PrepareGroup)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainSelectOfTheNumbers", BM_PlainSelectOfTheNumbers)
        ->Unit(benchmark::kMillisecond);
    pelikon::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The names must match the registered ones exactly. Times come in seconds: 0.000012 prints as
    // 12.0 us, and beside a copy of 0.0000005 as 24.0 x.
    const double metrics = reporter.seconds("MetricsOfTheLongestText");
    const double copy = reporter.seconds("PlainCopyOfTheText");
    const double prepare = reporter.seconds("PrepareGroup");
    const double select = reporter.seconds("PlainSelectOfTheNumbers");
    if (metrics > 0 && copy > 0)
        std::printf("metrics per keystroke: %.1f us, %.1f x a plain copy of the text\n",
                    metrics * 1e6, metrics / copy);
    if (prepare > 0 && select > 0)
        std::printf("preparing a group of %d / plain select ratio: %.2f (target <= 3)\n",
                    kGroupSize, prepare / select);
    return 0;
}
