// The contact book at the size of a large user: 100,000 contacts in 1,000 groups. Opening the
// book and showing the tree's roots should cost little more than reading the table at all, and
// the loaded book should stay small.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/contact_tree_model.h"
#include "summary_reporter.h"

namespace {

using pelikon::ContactBook;
using pelikon::ContactRow;
using pelikon::ContactTreeModel;

constexpr int kGroups = 1000;
constexpr int kContacts = 100000;

QString bookPath;
QIcon folderIcon;
QIcon cardIcon;

void check(bool ok, const QSqlQuery& query) {
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        std::exit(1);
    }
}

// The groups first, then the contacts dealt round the groups, so each group's contacts are
// spread over the whole table the way years of additions would leave them.
void generateBook(const QString& path) {
    {
        ContactBook book;
        book.open(path);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "generate");
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        check(insert.prepare(QStringLiteral("INSERT INTO kontakt (id, kod, name, tel) "
                                            "VALUES (?, ?, ?, ?)")),
              insert);
        const int firstGroup = 2;  // the general group holds id 1
        for (int g = 0; g < kGroups; ++g) {
            insert.bindValue(0, firstGroup + g);
            insert.bindValue(1, 0);
            insert.bindValue(2, QStringLiteral("Группа %1").arg(g + 1));
            insert.bindValue(3, QVariant());
            check(insert.exec(), insert);
        }
        for (int c = 0; c < kContacts; ++c) {
            insert.bindValue(0, firstGroup + kGroups + c);
            insert.bindValue(1, firstGroup + c % kGroups);
            insert.bindValue(2, QStringLiteral("Контакт %1").arg(c + 1));
            insert.bindValue(3, QStringLiteral("79%1").arg(c, 9, 10, QLatin1Char('0')));
            check(insert.exec(), insert);
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("generate"));
}

// What the tree costs to show at first: its roots with their captions and pictures.
int showRoots(ContactTreeModel& model) {
    int shown = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex index = model.index(r, 0);
        shown += model.data(index).toString().size();
        shown += !qvariant_cast<QIcon>(model.data(index, Qt::DecorationRole)).isNull();
    }
    return shown;
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "plain");
            db.setDatabaseName(bookPath);
            db.open();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            check(query.prepare(QStringLiteral("SELECT id, kod, name, tel FROM kontakt")) &&
                      query.exec(),
                  query);
            std::vector<ContactRow> rows;
            while (query.next()) {
                rows.push_back({query.value(0).toInt(), query.value(1).toInt(),
                                query.value(2).toString(), query.value(3).toString()});
            }
            benchmark::DoNotOptimize(rows.data());
            state.PauseTiming();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
        state.ResumeTiming();
    }
}

void BM_OpenAndRoots(benchmark::State& state) {
    for (auto _ : state) {
        auto book = std::make_unique<ContactBook>();
        book->open(bookPath);
        auto model = std::make_unique<ContactTreeModel>(*book);
        model->setIcons(folderIcon, cardIcon);
        benchmark::DoNotOptimize(showRoots(*model));
        state.PauseTiming();
        model.reset();
        book.reset();
        state.ResumeTiming();
    }
}

void BM_MoveDeepWithTree(benchmark::State& state) {
    ContactBook book;
    book.open(bookPath);
    const auto snapshot = book.snapshot();
    // The table ends with one contact of each group: every move lands deep in the table, in a
    // group the tree has not loaded yet. The tree is rebuilt, untimed, when they run out.
    std::vector<int> targets;
    for (int r = snapshot->size() - 1; r >= snapshot->size() - kGroups; --r)
        targets.push_back(snapshot->at(r).id);
    std::unique_ptr<ContactTreeModel> model;
    int placed = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        if (next % targets.size() == 0) {
            state.PauseTiming();
            model = std::make_unique<ContactTreeModel>(book);
            QObject::connect(model.get(), &ContactTreeModel::currentNodeChanged,
                             [&](const QModelIndex& index) { placed += index.isValid(); });
            state.ResumeTiming();
        }
        book.locate(targets[next++ % targets.size()]);
    }
    if (placed != state.iterations()) state.SkipWithError("the tree did not follow the cursor");
}

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

// The loaded book with its tree's roots, measured once outside the timed runs.
void reportMemory() {
    malloc_trim(0);
    const std::size_t heapBefore = heapInUse();
    const std::size_t rssBefore = residentBytes();
    {
        ContactBook book;
        book.open(bookPath);
        ContactTreeModel model(book);
        model.setIcons(folderIcon, cardIcon);
        benchmark::DoNotOptimize(showRoots(model));
        const std::size_t heap = heapInUse() - heapBefore;
        const std::size_t rss = residentBytes() - rssBefore;
        std::printf("memory per contact: %zu bytes (target < 300)\n", heap / kContacts);
        std::printf("  resident growth per contact: %zu bytes; book loaded: %.1f MiB heap\n",
                    rss / kContacts, double(heap) / (1024.0 * 1024.0));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the tree hands out icons
    benchmark::Initialize(&argc, argv);

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::yellow);
    folderIcon = QIcon(pixmap);
    pixmap.fill(Qt::blue);
    cardIcon = QIcon(pixmap);

    QTemporaryDir dir;
    bookPath = dir.filePath(QStringLiteral("pelko.lst"));
    generateBook(bookPath);
    reportMemory();

    // A longer run for the two reads: the machine is shared and a single read takes ~0.1 s.
    benchmark::RegisterBenchmark("PlainRead", BM_PlainRead)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("OpenAndRoots", BM_OpenAndRoots)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("MoveDeepWithTree", BM_MoveDeepWithTree)
        ->Unit(benchmark::kMicrosecond);
    pelikon::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double plain = reporter.seconds("PlainRead");
    const double open = reporter.seconds("OpenAndRoots");
    const double move = reporter.seconds("MoveDeepWithTree");
    if (plain > 0 && open > 0)
        std::printf("open+roots / plain read ratio: %.2f (target <= 2)\n", open / plain);
    if (move > 0)
        std::printf("move to a deep contact with the tree following: %.1f us\n", move * 1e6);
    return 0;
}
