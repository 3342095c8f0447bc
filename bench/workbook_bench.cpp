// Importing a customer list of 100,000 rows from an Excel workbook beside the same rows as
// CSV: the workbook costs its unzipping and XML on top of the CSV's reading, and the rest of
// the import (columns, numbers, verdicts, the book's one transaction) is the same.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/import_plan.h"
#include "contacts/core/import_source.h"
#include "summary_reporter.h"
#include "support/workbook_files.h"

namespace {

using namespace pelikon;

constexpr int kRows = 100000;
constexpr int kFileGroups = 20;

QTemporaryDir* workDir = nullptr;
QByteArray csvBytes;
QByteArray xlsxBytes;

// The same people both ways: names and groups as text, the phone as Excel keeps a number typed
// into a cell (a number, not text) and as a CSV file writes it.
void makeFiles() {
    QString csv = QStringLiteral("ФИО;Мобильный;Группа\r\n");
    QString sheet = QStringLiteral(
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v>"
        "</c><c r=\"C1\" t=\"s\"><v>2</v></c></row>");
    QString shared = QStringLiteral(
        "<si><t>ФИО</t></si><si><t>Мобильный</t></si><si><t>Группа"
        "</t></si>");
    for (int g = 0; g < kFileGroups; ++g)
        shared += QStringLiteral("<si><t>Группа %1</t></si>").arg(g);
    for (int i = 0; i < kRows; ++i) {
        const QString phone = QStringLiteral("79%1").arg(i, 9, 10, QChar(u'0'));
        const QString name = QStringLiteral("Покупатель %1").arg(i);
        csv += QStringLiteral("%1;%2;Группа %3\r\n").arg(name, phone).arg(i % kFileGroups);
        const int row = i + 2;
        sheet += QStringLiteral(
                     "<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>%2</v></c><c r=\"B%1\">"
                     "<v>%3</v></c><c r=\"C%1\" t=\"s\"><v>%4</v></c></row>")
                     .arg(row)
                     .arg(3 + kFileGroups + i)
                     .arg(phone)
                     .arg(3 + i % kFileGroups);
    }
    for (int i = 0; i < kRows; ++i)
        shared += QStringLiteral("<si><t>Покупатель %1</t></si>").arg(i);
    sheet += QStringLiteral("</sheetData>");
    csvBytes = csv.toUtf8();
    xlsxBytes = test::xlsxFile({{QStringLiteral("Покупатели"), sheet}}, shared);
}

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

using Clock = std::chrono::steady_clock;

// The whole import of `bytes` into a fresh book, the book's making aside.
double timeImport(const QByteArray& bytes, const QString& fileName) {
    static int count = 0;
    ContactBook book;
    book.open(workDir->filePath(QStringLiteral("book-%1.lst").arg(++count)));
    const auto start = Clock::now();
    const ImportSource source = readImportSource(bytes, fileName);
    if (!source.problem.isEmpty()) fail(qPrintable(source.problem));
    const ImportPlan plan =
        planImport(source.records, {0, QStringLiteral("Импорт"), true}, book.snapshot()->rows());
    if (book.importContacts(plan) != kRows) fail("not every row was imported");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double csvSeconds = 0;
double xlsxSeconds = 0;

// The two take turns, so that both meet the same disk and the same load.
void BM_WorkbookBesideCsv(benchmark::State& state) {
    for (auto _ : state) {
        const double csv = timeImport(csvBytes, QStringLiteral("Покупатели.csv"));
        const double xlsx = timeImport(xlsxBytes, QStringLiteral("Покупатели.xlsx"));
        csvSeconds += csv;
        xlsxSeconds += xlsx;
        state.SetIterationTime(xlsx);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    makeFiles();
    std::printf("%d rows: CSV %.1f MiB, xlsx %.1f MiB\n", kRows, csvBytes.size() / 1048576.0,
                xlsxBytes.size() / 1048576.0);

    benchmark::RegisterBenchmark("WorkbookBesideCsv", BM_WorkbookBesideCsv)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(4.0);
    pelikon::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (csvSeconds > 0 && xlsxSeconds > 0)
        std::printf("xlsx / csv import ratio: %.2f (target <= 3)\n", xlsxSeconds / csvSeconds);
    return 0;
}
