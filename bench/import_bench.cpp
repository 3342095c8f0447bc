// Importing a customer list of 100,000 rows: reading the CSV (decode, parse, normalise,
// de-duplicate) and writing it into the book in one transaction, beside the floor of any such
// import, sqlite3's own insert of the same rows, ready made, in one transaction. Also the time
// from the file's bytes to the preview's verdicts, and the memory the import takes at its peak.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/import_file.h"
#include "contacts/core/import_plan.h"
#include "contacts/core/import_source.h"
#include "summary_reporter.h"

namespace {

using namespace pelikon;

constexpr int kRows = 100000;
constexpr int kFileGroups = 20;

QTemporaryDir* workDir = nullptr;
QString csvPath;
QByteArray csvBytes;
std::vector<PlannedRow> readyRows;  // the floor's rows: what the import stores

// The numbers in the forms people write them, every group named in the file.
QByteArray makeCsv() {
    QString text = QStringLiteral("\uFEFFФИО;Мобильный;Группа\r\n");
    text.reserve(kRows * 48);
    for (int i = 0; i < kRows; ++i) {
        const QString national = QStringLiteral("9%1").arg(i, 9, 10, QChar(u'0'));
        QString phone;
        switch (i % 4) {
            case 0:
                phone = u'8' + national;
                break;
            case 1:
                phone = QStringLiteral("+7 (%1) %2-%3-%4")
                            .arg(national.left(3), national.mid(3, 3), national.mid(6, 2),
                                 national.mid(8));
                break;
            case 2:
                phone = national;
                break;
            default:
                phone = QStringLiteral("8 %1 %2-%3")
                            .arg(national.left(3), national.mid(3, 3), national.mid(6));
        }
        text +=
            QStringLiteral("Покупатель %1;%2;Группа %3\r\n").arg(i).arg(phone).arg(i % kFileGroups);
    }
    return text.toUtf8();
}

QString freshBookPath() {
    static int count = 0;
    return workDir->filePath(QStringLiteral("book-%1.lst").arg(++count));
}

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

ImportPlan readAndPlan(const QByteArray& bytes, const ContactBook& book) {
    const ImportSource source = readImportSource(bytes, csvPath);
    if (!source.problem.isEmpty()) fail(qPrintable(source.problem));
    return planImport(source.records, {0, QStringLiteral("Импорт"), true}, book.snapshot()->rows());
}

// The whole import as the command line does it, from the file on disk through the import's own
// reader: the file's bytes are gone once its people are read, and the plan takes the people
// over as it goes.
int importFile(ContactBook& book) {
    ImportSource source = readImportSource(readImportFile(csvPath, book.path()), csvPath);
    if (!source.problem.isEmpty()) fail(qPrintable(source.problem));
    const ImportPlan plan = planImport(
        std::move(source.records), {0, QStringLiteral("Импорт"), true}, book.snapshot()->rows());
    return book.importContacts(plan);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The whole import into a fresh book, the book's making aside.
double timeImport() {
    ContactBook book;
    book.open(freshBookPath());
    const auto start = Clock::now();
    if (importFile(book) != kRows) fail("not every row was imported");
    return secondsSince(start);
}

// sqlite3 alone: the same rows, the same table, one prepared statement, one transaction.
double timeFloor() {
    const QString path = freshBookPath();
    {
        ContactBook made;
        made.open(path);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) fail("sqlite3_open");
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<sqlite3_int64> groups;
    sqlite3_stmt* group = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kontakt (kod, name) VALUES (0, ?)", -1, &group, nullptr);
    for (int g = 0; g < kFileGroups; ++g) {
        const std::string name = "Группа " + std::to_string(g);
        sqlite3_bind_text(group, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(group) != SQLITE_DONE) fail("group insert");
        sqlite3_reset(group);
        groups.push_back(sqlite3_last_insert_rowid(db));
    }
    sqlite3_finalize(group);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kontakt (kod, name, tel) VALUES (?, ?, ?)", -1, &insert,
                       nullptr);
    int index = 0;
    for (const PlannedRow& row : readyRows) {
        const QByteArray name = row.name.toUtf8();
        const QByteArray tel = row.tel().toUtf8();
        sqlite3_bind_int64(insert, 1, groups[std::size_t(index++ % kFileGroups)]);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, tel.constData(), int(tel.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) fail("contact insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = secondsSince(start);
    sqlite3_close(db);
    return seconds;
}

double floorSeconds = 0;
double importSeconds = 0;

// The import and its floor take turns, so that both meet the same disk and the same load: a
// shared machine's commits vary far more from minute to minute than between the two.
void BM_ImportBesideFloor(benchmark::State& state) {
    for (auto _ : state) {
        const double floor = timeFloor();
        const double import = timeImport();
        floorSeconds += floor;
        importSeconds += import;
        state.SetIterationTime(import);
    }
}

// What the preview waits for: the file's bytes to every row's verdict.
void BM_Preview(benchmark::State& state) {
    ContactBook book;
    book.open(freshBookPath());
    for (auto _ : state) benchmark::DoNotOptimize(readAndPlan(csvBytes, book).newCount);
}

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// The import's peak above the resident size it started from, once, outside the timed runs.
void reportMemory() {
    ContactBook book;
    book.open(freshBookPath());
    // Writing 5 to clear_refs starts the peak (VmHWM) afresh from the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long idle = statusKiB("VmRSS");
    if (importFile(book) != kRows) fail("not every row was imported");
    const long peak = statusKiB("VmHWM");
    const double fileKiB = double(csvBytes.size()) / 1024.0;
    std::printf(
        "import peak memory above idle: %.1f MiB for a %.1f MiB file: %.2f x the file "
        "(target <= 3)\n",
        double(peak - idle) / 1024.0, fileKiB / 1024.0, double(peak - idle) / fileKiB);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    csvPath = dir.filePath(QStringLiteral("Покупатели.csv"));
    csvBytes = makeCsv();
    {
        QFile file(csvPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(csvBytes) != csvBytes.size())
            fail("cannot write the CSV");
    }
    {
        ContactBook book;
        book.open(freshBookPath());
        readyRows = readAndPlan(csvBytes, book).rows;
        if (readyRows.size() != std::size_t(kRows)) fail("the plan lost rows");
    }
    reportMemory();

    // Several runs: a single import takes a good part of a second, and the first one also pays
    // for the allocator growing the heap.
    benchmark::RegisterBenchmark("ImportBesideFloor", BM_ImportBesideFloor)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(4.0);
    benchmark::RegisterBenchmark("Preview", BM_Preview)->Unit(benchmark::kMillisecond);
    pelikon::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double preview = reporter.seconds("Preview");
    if (floorSeconds > 0 && importSeconds > 0)
        std::printf("import / sqlite3 insert ratio: %.2f (target <= 2)\n",
                    importSeconds / floorSeconds);
    if (preview > 0)
        std::printf("preview of %d rows: %.0f ms (target < 1000)\n", kRows, preview * 1e3);
    return 0;
}
