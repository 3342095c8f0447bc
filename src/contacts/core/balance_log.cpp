/*
 * Keeps a history of balances per account, storing a row only when the value differs from the last
 * one. Both methods ask the shared BookFile for its connection at each call, so a closed book
 * raises BookError before any SQL runs. Times are stored as milliseconds since the epoch and come
 * back in UTC.
 */
#include "contacts/core/balance_log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"

namespace pelikon {

bool BalanceLog::record(const QString& account, int balance, const QDateTime& at) {
    QSqlDatabase db = file_.connection();
    bool written = false;
    // One transaction: two programs refreshing at once write one change, not two.
    inTransaction(db, [&] {
        // The subquery is NULL for an account without rows, and IS NOT counts NULL as different,
        // so a first balance is stored where <> would skip it. After 100, another 100 inserts
        // nothing and the result is false.
        written = changedRows(db,
                              QStringLiteral("INSERT INTO balance_log (at_utc, account, balance)"
                                             " SELECT ?, ?, ? WHERE (SELECT balance"
                                             " FROM balance_log WHERE account = ?"
                                             " ORDER BY at_utc DESC, id DESC LIMIT 1) IS NOT ?"),
                              {at.toMSecsSinceEpoch(), account, balance, account, balance}) == 1;
    });
    return written;
}

std::vector<BalancePoint> BalanceLog::read(const QString& account, const QDateTime& from,
                                           const QDateTime& until) const {
    QSqlQuery query(file_.connection());
    query.setForwardOnly(true);
    // With rows at 10, 20 and 30, a read from 25 to 40 begins at 20; with no row before 25,
    // coalesce falls back to 25 itself.
    if (!query.prepare(QStringLiteral(
            "SELECT at_utc, balance FROM balance_log WHERE account = ? AND at_utc <= ?"
            " AND at_utc >= coalesce((SELECT max(at_utc) FROM balance_log"
            " WHERE account = ? AND at_utc < ?), ?) ORDER BY at_utc, id")))
        throw BookError(engineText(query.lastError()));
    const qint64 start = from.toMSecsSinceEpoch();
    // Bound in the order of the question marks; the start goes in twice, for the subquery and for
    // its fallback.
    for (const QVariant& value : {QVariant(account), QVariant(until.toMSecsSinceEpoch()),
                                  QVariant(account), QVariant(start), QVariant(start)})
        query.addBindValue(value);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    std::vector<BalancePoint> points;
    while (query.next())
        points.push_back({QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC),
                          account, query.value(1).toInt()});
    // next() returns false at the end and on an error alike; unchecked, a failed read would pass
    // for a short history.
    if (query.lastError().isValid()) throw BookError(engineText(query.lastError()));
    return points;
}

}  // namespace pelikon
