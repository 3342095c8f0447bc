#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace pelikon {

struct HistoryCost;

// The book's statement helpers, shared by the stores that keep their rows in the book: this
// library's, and the outbox beside its runner (messaging/core). Nothing else runs SQL.

// The engine's own words when it has them; Qt's wording otherwise (driver missing and the like).
QString engineText(const QSqlError& error);

// Runs a statement that returns no rows; values only ever travel as parameters.
// Returns the id of the row an INSERT made (invalid for other statements).
QVariant run(QSqlDatabase& db, const QString& statement, const QVariantList& params = {});
// The same, returning how many rows it changed.
int changedRows(QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

// Statements prepared once and run many times: a send of a thousand requests runs the same few
// statements a thousand times, and preparing is most of their cost. Keep an object no longer
// than the book stays open; a connection made anew meanwhile gets its statements anew.
class PreparedStatements {
  public:
    PreparedStatements();
    ~PreparedStatements();
    // Runs `statement` (no rows returned) with `params`; returns the rows it changed.
    int changedRows(QSqlDatabase& db, const QString& statement, const QVariantList& params);
    // Runs a statement that returns rows: the query, its result not yet read. Finish it before
    // the next write of the connection.
    QSqlQuery& select(QSqlDatabase& db, const QString& statement, const QVariantList& params);
    // inTransaction() with its own statements prepared once too.
    void inTransaction(QSqlDatabase& db, const std::function<void()>& body);

  private:
    QSqlQuery& prepared(QSqlDatabase& db, const QString& statement);
    struct Private;
    std::unique_ptr<Private> d;
};

// At most `limit` UTF-16 units of `text`, never half a character: a surrogate pair that the
// limit would split goes whole, or the engine would store a broken character (an emoji in a
// group's name lands in the recipient label).
QString cutAtCharacter(const QString& text, int limit);

// A history row with what it cost, the one way every writer of the history adds one: the
// recipient label and text cut to what the history keeps (the engine stamps the date and
// time), and the cost beside it under the row's id. Run inside the caller's transaction, so
// the row never stands without its cost.
void insertHistoryRow(PreparedStatements& statements, QSqlDatabase& db, const QString& recipients,
                      const QString& text, const HistoryCost& cost);

// Begins a transaction that will write, taking the book's write lock at once (BEGIN IMMEDIATE),
// waiting while another program holds it. A transaction begun as a reader and turned writer
// later fails at once, whatever the wait, should another program have written meanwhile
// ("database is locked"): several programs write to one book.
void beginWrite(QSqlDatabase& db);

// Runs `body` in one write transaction (beginWrite): committed when it returns, rolled back
// when it throws (the exception goes on). Engine failures raise BookError.
void inTransaction(QSqlDatabase& db, const std::function<void()>& body);

// While it lives, every commit of `db` waits until it is on the disk, power cut included; the
// book's other commits only survive the program's end.
class FlushEachCommit {
  public:
    explicit FlushEachCommit(QSqlDatabase& db);
    ~FlushEachCommit();
    FlushEachCommit(const FlushEachCommit&) = delete;
    FlushEachCommit& operator=(const FlushEachCommit&) = delete;

  private:
    QSqlDatabase& db_;
};

}  // namespace pelikon
