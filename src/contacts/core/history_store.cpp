#include "contacts/core/history_store.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/history_time.h"

namespace pelikon {
namespace {

// `Report`: the history newest first, with the date as a date and the time as the system
// writes a long time, without a zone. The stored values are ISO text, which is what SQLite's
// defaults produce.
class HistoryModel : public QSqlQueryModel {
  public:
    using QSqlQueryModel::QSqlQueryModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant value = QSqlQueryModel::data(index, role);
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
        return QSqlQueryModel::headerData(section, orientation, role);
    }
};

}  // namespace

struct HistoryStore::Private {
    explicit Private(BookFile& file) : file(file) {}
    BookFile& file;
    HistoryModel model;
    // A message per recipient is a history row each: the statement is prepared once per open.
    std::optional<QSqlQuery> insert;
};

HistoryStore::HistoryStore(BookFile& file) : d(std::make_unique<Private>(file)) {}

HistoryStore::~HistoryStore() = default;

QAbstractItemModel* HistoryStore::model() const {
    return &d->model;
}

void HistoryStore::reopen() {
    QSqlQuery query(d->file.connection());
    if (!query.prepare(
            QStringLiteral("SELECT dates, times, komu, txt FROM report ORDER BY id DESC")) ||
        !query.exec())
        throw BookError(engineText(query.lastError()));
    d->model.setQuery(std::move(query));
}

void HistoryStore::close() {
    d->insert.reset();  // before its connection goes
    // QSqlQueryModel::clear() leaves a query made by the connection's driver, which dies with
    // the connection; a query with no driver at all is safe to keep and to clear later.
    d->model.setQuery(QSqlQuery(static_cast<QSqlResult*>(nullptr)));
}

std::vector<HistoryEntry> HistoryStore::read(const HistoryFilter& filter) const {
    QSqlQuery query(d->file.connection());
    query.setForwardOnly(true);
    // Dates are stored as ISO text, so they compare as text. The search is made here: SQLite's
    // own lower() knows only Latin letters.
    if (!query.prepare(
            QStringLiteral("SELECT dates, times, komu, txt FROM report"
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
                           query.value(2).toString(), query.value(3).toString()};
        if (!filter.search.isEmpty() &&
            !entry.recipients.contains(filter.search, Qt::CaseInsensitive) &&
            !entry.text.contains(filter.search, Qt::CaseInsensitive))
            continue;
        entries.push_back(std::move(entry));
    }
    if (query.lastError().isValid()) throw BookError(engineText(query.lastError()));
    return entries;
}

void HistoryStore::append(const QString& recipients, const QString& text) {
    QSqlDatabase db = d->file.connection();
    if (!d->insert) {
        QSqlQuery insert(db);
        if (!insert.prepare(kInsertHistoryRow)) throw BookError(engineText(insert.lastError()));
        d->insert = std::move(insert);
    }
    QSqlQuery& insert = *d->insert;
    for (const QVariant& value : historyRowValues(recipients, text)) insert.addBindValue(value);
    if (!insert.exec()) throw BookError(engineText(insert.lastError()));
    insert.finish();
}

}  // namespace pelikon
