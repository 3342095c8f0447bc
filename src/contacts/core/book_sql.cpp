/*
 * Turns the book's SQL into Qt queries and reports their failures as BookError in the engine's
 * words. The free functions prepare a statement anew on each call, while PreparedStatements keeps
 * queries by statement text for as long as the connection's driver stays the same. Both kinds of
 * transaction begin with an immediate write lock and roll back when the body or the commit throws.
 */
#include "contacts/core/book_sql.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "contacts/core/book_error.h"
#include "contacts/core/history_store.h"

namespace pelikon {

QString engineText(const QSqlError& error) {
    const QString text = error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

namespace {

QSqlQuery executed(QSqlDatabase& db, const QString& statement, const QVariantList& params) {
    QSqlQuery query(db);
    if (!query.prepare(statement)) throw BookError(engineText(query.lastError()));
    for (const QVariant& value : params) query.addBindValue(value);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    return query;
}

}  // namespace

QVariant run(QSqlDatabase& db, const QString& statement, const QVariantList& params) {
    // The id is read while the temporary query still lives; its end then releases the statement.
    return executed(db, statement, params).lastInsertId();
}

int changedRows(QSqlDatabase& db, const QString& statement, const QVariantList& params) {
    return executed(db, statement, params).numRowsAffected();
}

struct PreparedStatements::Private {
    // Compared only, to notice that the cached queries belong to another connection.
    const QSqlDriver* driver = nullptr;
    QHash<QString, QSqlQuery> queries;
};

PreparedStatements::PreparedStatements() : d(std::make_unique<Private>()) {}

PreparedStatements::~PreparedStatements() = default;

// The reference points into the hash: a later call with a new statement or another connection may
// invalidate it. A statement that fails to prepare is not cached.
QSqlQuery& PreparedStatements::prepared(QSqlDatabase& db, const QString& statement) {
    if (db.driver() != d->driver) {
        d->queries.clear();
        d->driver = db.driver();
    }
    auto found = d->queries.find(statement);
    if (found == d->queries.end()) {
        QSqlQuery query(db);
        if (!query.prepare(statement)) throw BookError(engineText(query.lastError()));
        found = d->queries.insert(statement, query);
    }
    return *found;
}

int PreparedStatements::changedRows(QSqlDatabase& db, const QString& statement,
                                    const QVariantList& params) {
    QSqlQuery& query = prepared(db, statement);
    for (int i = 0; i < params.size(); ++i) query.bindValue(i, params[i]);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    // Read before finish(), after which the query is inactive and Qt answers -1. finish() resets
    // the statement but keeps it prepared for the next run.
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

QSqlQuery& PreparedStatements::select(QSqlDatabase& db, const QString& statement,
                                      const QVariantList& params) {
    QSqlQuery& query = prepared(db, statement);
    for (int i = 0; i < params.size(); ++i) query.bindValue(i, params[i]);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    return query;
}

void PreparedStatements::inTransaction(QSqlDatabase& db, const std::function<void()>& body) {
    // Stands outside the try: when BEGIN fails there is no transaction of ours to roll back.
    // SQLite does not nest BEGIN, so `body` must not start another transaction.
    changedRows(db, QStringLiteral("BEGIN IMMEDIATE"), {});
    try {
        body();
        changedRows(db, QStringLiteral("COMMIT"), {});
    } catch (...) {
        db.rollback();
        throw;
    }
}

QString cutAtCharacter(const QString& text, int limit) {
    if (text.size() <= limit) return text;
    QString cut = text.left(limit);
    // With limit 3, "ab" and an emoji (4 units) is first cut to "ab" plus a high surrogate, which
    // is then dropped, leaving 2 units.
    if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    return cut;
}

void insertHistoryRow(PreparedStatements& statements, QSqlDatabase& db, const QString& recipients,
                      const QString& text, const HistoryCost& cost) {
    // No other INSERT may come between this statement and the next, which finds its row through
    // last_insert_rowid().
    statements.changedRows(db, QStringLiteral("INSERT INTO report (komu, txt) VALUES (?, ?)"),
                           {cutAtCharacter(recipients, kHistoryRecipientLength),
                            cutAtCharacter(text, kHistoryTextLength)});
    // The same connection, inside the same transaction: the row just written. A name not
    // given (no sender chosen) is empty, not unknown.
    statements.changedRows(db,
                           QStringLiteral("INSERT INTO report_cost (report, sms, recipients,"
                                          " sender, account, grp)"
                                          " VALUES (last_insert_rowid(), ?, ?, coalesce(?, ''),"
                                          " coalesce(?, ''), coalesce(?, ''))"),
                           {cost.sms, cost.recipients, cost.sender, cost.account, cost.group});
}

void beginWrite(QSqlDatabase& db) {
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
}

void inTransaction(QSqlDatabase& db, const std::function<void()>& body) {
    beginWrite(db);
    try {
        body();
        // Thrown inside the try, so a refused commit is rolled back too; its error text is taken
        // before the rollback.
        if (!db.commit()) throw BookError(engineText(db.lastError()));
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Create it outside a transaction, since SQLite refuses to change this setting within one. `db` is
// kept by reference and must outlive the object.
FlushEachCommit::FlushEachCommit(QSqlDatabase& db) : db_(db) {
    run(db_, QStringLiteral("PRAGMA synchronous = FULL"));
}

FlushEachCommit::~FlushEachCommit() {
    // Bypasses run(), whose BookError must not leave a destructor. The level becomes NORMAL
    // whatever it was before, so with two such objects on one connection the first to end stops
    // the flushing for both.
    QSqlQuery query(db_);
    query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

}  // namespace pelikon
