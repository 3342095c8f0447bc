// A send's preparation for a group of 100,000 with a stop list of 10,000 numbers beside the same
// preparation with an empty list: what leaving the stopped numbers out costs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/stop_list.h"
#include "group_book.h"
#include "messaging/core/recipients.h"

namespace {

constexpr int kGroupSize = 100000;
constexpr int kStopped = 10000;

QString withList;
QString withoutList;
int groupId = 0;

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

using Clock = std::chrono::steady_clock;

// What the send dialog does when it is filled: the group's recipients without the list's.
double prepareOnce(pelikon::ContactBook& book, int expected) {
    const auto start = Clock::now();
    if (!book.locate(groupId)) fail("no group");
    std::optional<pelikon::Recipients> recipients =
        pelikon::recipientsOfCurrentRow(book, pelikon::StopList(book.file()).numbers());
    if (!recipients || recipients->count != expected) fail("wrong recipients");
    benchmark::DoNotOptimize(recipients);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<double> ratios;

// The two preparations take turns, each pair in both orders, so that both meet the same load: a
// shared machine's speed varies far more from second to second than between the two.
void BM_PrepareBesideNoList(benchmark::State& state) {
    pelikon::ContactBook with, without;
    with.open(withList);
    without.open(withoutList);
    bool withFirst = false;
    for (auto _ : state) {
        withFirst = !withFirst;
        double withSeconds = 0, withoutSeconds = 0;
        if (withFirst) withSeconds = prepareOnce(with, kGroupSize - kStopped);
        withoutSeconds = prepareOnce(without, kGroupSize);
        if (!withFirst) withSeconds = prepareOnce(with, kGroupSize - kStopped);
        ratios.push_back(withSeconds / withoutSeconds);
        state.SetIterationTime(withSeconds);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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
    benchmark::RegisterBenchmark("PrepareBesideNoList", BM_PrepareBesideNoList)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(3.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!ratios.empty())
        std::printf(
            "preparing a group of %d with %d stopped / without a stop list, median of %zu "
            "pairs: %.2f (target <= 1.2)\n",
            kGroupSize, kStopped, ratios.size(), median(ratios));
    return 0;
}
