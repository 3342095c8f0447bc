// A send's preparation for a group of 100,000 with a stop list of 10,000 numbers beside the same
// preparation with an empty list: what leaving the stopped numbers out costs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include "contacts/core/contact_book.h"
#include "contacts/core/stop_list.h"
#include "group_book.h"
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

// The group of kGroupSize, and when asked every tenth of its contacts on the stop list.
void generateBook(const QString& path, bool stopList) {
    groupId = pelikon::bench::writeGroupBook(path, kGroupSize);
    if (!stopList) return;
    QStringList numbers;
    for (int c = 0; c < kStopped; ++c) numbers << pelikon::bench::groupNumber(c * 10);
    pelikon::ContactBook book;
    book.open(path);
    pelikon::StopList(book.file()).addAll(numbers, {}, QDateTime::currentDateTimeUtc());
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
