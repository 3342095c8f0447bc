#include "contacts/core/history_store.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contacts_log.h"
#include "contacts/core/history_time.h"

namespace pelikon {
namespace {

// How many rows `Report` reads at a time, as the grid scrolls to them.
constexpr int kBatch = 256;

// `Report`: the history newest first, with the date as a date and the time as the system
// writes a long time, without a zone. The stored values are ISO text, which is what SQLite's
// defaults produce. Rows are read a batch at a time, each batch by a query of its own that is
// finished at once: a statement left open (as QSqlQueryModel leaves one over a long history)
// would hold a read snapshot of the book for as long as the window lives, and once another
// program (a script, cron) had written, every write of this program would fail at once with
// "database is locked".
class HistoryModel : public QAbstractTableModel {
  public:
    explicit HistoryModel(BookFile& file) : file_(file) {}

    void reload() {
        beginResetModel();
        rows_.clear();
        more_ = true;
        try {
            readBatch();
        } catch (...) {
            more_ = false;
            endResetModel();
            throw;
        }
        endResetModel();
    }
    void clear() {
        beginResetModel();
        rows_.clear();
        more_ = false;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 4;
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && more_;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid() || !more_) return;
        // Asked by the view as it scrolls: no exception may reach the event loop.
        try {
            readBatch();
        } catch (const BookError& error) {
            more_ = false;
            qCWarning(lcContacts).noquote() << "history not read further:" << error.text();
        }
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= 4) return {};
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        const QVariant value = rows_[std::size_t(index.row())].cells[index.column()];
        if (role != Qt::DisplayRole || value.isNull()) return value;
        if (index.column() == 0) {
            const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
            return date.isValid() ? QVariant(date) : value;
        }
        if (index.column() == 1) {
            const QTime time = QTime::fromString(value.toString(), Qt::ISODate);
            return time.isValid() ? QVariant(historyTime(time, QLocale::system())) : value;
        }
        return value;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QString titles[] = {QStringLiteral("Дата"), QStringLiteral("Время"),
                                         QStringLiteral("Телефон"), QStringLiteral("SMS")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return titles[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

  private:
    struct Row {
        qint64 id = 0;
        QVariant cells[4];  // dates, times, komu, txt as stored
    };

    // The next rows, older than those read so far.
    void readBatch() {
        QSqlQuery query(file_.connection());
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT id, dates, times, komu, txt FROM report"
                                          " WHERE ? IS NULL OR id < ? ORDER BY id DESC LIMIT ?")))
            throw BookError(engineText(query.lastError()));
        const QVariant after =
            rows_.empty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(rows_.back().id);
        query.addBindValue(after);
        query.addBindValue(after);
        query.addBindValue(kBatch);
        if (!query.exec()) throw BookError(engineText(query.lastError()));
        std::vector<Row> batch;
        while (query.next())
            batch.push_back({query.value(0).toLongLong(),
                             {query.value(1), query.value(2), query.value(3), query.value(4)}});
        if (query.lastError().isValid()) throw BookError(engineText(query.lastError()));
        query.finish();
        more_ = batch.size() == std::size_t(kBatch);
        if (batch.empty()) return;
        const int first = rowCount();
        beginInsertRows({}, first, first + int(batch.size()) - 1);
        rows_.insert(rows_.end(), batch.begin(), batch.end());
        endInsertRows();
    }

    BookFile& file_;
    std::vector<Row> rows_;
    bool more_ = false;
};

}  // namespace

struct HistoryStore::Private {
    explicit Private(BookFile& file) : file(file), model(file) {}
    BookFile& file;
    HistoryModel model;
    // A message per recipient is a history row each: the statements are prepared once per open.
    std::optional<PreparedStatements> statements;
};

HistoryStore::HistoryStore(BookFile& file) : d(std::make_unique<Private>(file)) {}

HistoryStore::~HistoryStore() = default;

QAbstractItemModel* HistoryStore::model() const {
    return &d->model;
}

void HistoryStore::reopen() {
    d->model.reload();
}

void HistoryStore::close() {
    d->statements.reset();  // before its connection goes
    d->model.clear();
}

std::vector<HistoryEntry> HistoryStore::read(const HistoryFilter& filter) const {
    QSqlQuery query(d->file.connection());
    query.setForwardOnly(true);
    // Dates are stored as ISO text, so they compare as text. The search is made here: SQLite's
    // own lower() knows only Latin letters.
    if (!query.prepare(
            QStringLiteral("SELECT dates, times, komu, txt, c.report, c.sms, c.recipients,"
                           " c.sender, c.account, c.grp"
                           " FROM report LEFT JOIN report_cost c ON c.report = report.id"
                           " WHERE (? IS NULL OR dates >= ?) AND (? IS NULL OR dates <= ?)"
                           " ORDER BY id")))
        throw BookError(engineText(query.lastError()));
    const QVariant none{QMetaType(QMetaType::QString)};
    const QVariant since = filter.since ? QVariant(filter.since->toString(Qt::ISODate)) : none;
    const QVariant until = filter.until ? QVariant(filter.until->toString(Qt::ISODate)) : none;
    for (const QVariant& value : {since, since, until, until}) query.addBindValue(value);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    std::vector<HistoryEntry> entries;
    while (query.next()) {
        HistoryEntry entry{QDate::fromString(query.value(0).toString(), Qt::ISODate),
                           QTime::fromString(query.value(1).toString(), Qt::ISODate),
                           query.value(2).toString(), query.value(3).toString(), std::nullopt};
        if (!query.value(4).isNull())
            entry.cost = HistoryCost{query.value(5).toLongLong(), query.value(6).toInt(),
                                     query.value(7).toString(), query.value(8).toString(),
                                     query.value(9).toString()};
        if (!filter.search.isEmpty() &&
            std::none_of(filter.search.begin(), filter.search.end(), [&](const QString& text) {
                return entry.recipients.contains(text, Qt::CaseInsensitive) ||
                       entry.text.contains(text, Qt::CaseInsensitive);
            }))
            continue;
        entries.push_back(std::move(entry));
    }
    if (query.lastError().isValid()) throw BookError(engineText(query.lastError()));
    return entries;
}

void HistoryStore::append(const QString& recipients, const QString& text, const HistoryCost& cost) {
    QSqlDatabase db = d->file.connection();
    if (!d->statements) d->statements.emplace();
    PreparedStatements& statements = *d->statements;
    // A savepoint, not a transaction of its own: a caller may write many rows in one. Its first
    // statement writes, so it waits for the book's write lock as a write transaction does.
    statements.changedRows(db, QStringLiteral("SAVEPOINT history_row"), {});
    try {
        insertHistoryRow(statements, db, recipients, text, cost);
    } catch (...) {
        QSqlQuery undo(db);
        undo.exec(QStringLiteral("ROLLBACK TO history_row"));
        undo.exec(QStringLiteral("RELEASE history_row"));
        throw;
    }
    statements.changedRows(db, QStringLiteral("RELEASE history_row"), {});
}

}  // namespace pelikon
