// The outbox's protocol for a message sent now (sendNow): lighter than a scheduled message's,
// as such a message is never resumed by itself.
#include <QSqlDatabase>

#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contact_book.h"
#include "messaging/core/outbox.h"

namespace pelikon {

// Leaves the message row alone, as addImmediate() has already stored it as 'sending'. With one row
// to change there is nothing to roll back, so beginPart()'s transaction is not needed.
bool Outbox::beginImmediatePart(int entryId, int partId) {
    QSqlDatabase db = book_.file().connection();
    return statements().changedRows(db,
                                    QStringLiteral("UPDATE outbox_parts SET state = 'sending'"
                                                   " WHERE id = ? AND entry = ? AND state ="
                                                   " 'waiting'"),
                                    {partId, entryId}) == 1;
}

// Takes the caption and message from the caller, which saves the SELECT that partDone() makes.
void Outbox::immediatePartSent(int partId, const QString& caption, const QString& message,
                               const HistoryCost& cost, std::optional<int> next) {
    QSqlDatabase db = book_.file().connection();
    statements().inTransaction(db, [&] {
        statements().changedRows(
            db, QStringLiteral("UPDATE outbox_parts SET state = 'sent' WHERE id = ?"), {partId});
        insertHistoryRow(statements(), db, caption, message, cost);
        // A run of 1000 requests takes one commit for the first claim and 1000 here, against 2000
        // with separate claims.
        if (next)
            statements().changedRows(db,
                                     QStringLiteral("UPDATE outbox_parts SET state = 'sending'"
                                                    " WHERE id = ? AND state = 'waiting'"),
                                     {*next});
    });
}

// Clearing leftover marks comes first: a message kept as 'unknown' with a request still 'sending'
// could not be cancelled.
void Outbox::endImmediate(int id) {
    QSqlDatabase db = book_.file().connection();
    inTransaction(db, [&] {
        // The run is over: a request still marked was refused, and never left.
        run(db,
            QStringLiteral("UPDATE outbox_parts SET state = 'waiting'"
                           " WHERE entry = ? AND state = 'sending'"),
            {id});
        // Skipped for a message partRefused() or partUnknown() has already moved out of 'sending'.
        run(db,
            QStringLiteral("UPDATE outbox SET state = 'sent' WHERE id = ? AND state = 'sending'"
                           " AND NOT EXISTS (SELECT 1 FROM outbox_parts WHERE entry = outbox.id"
                           " AND state <> 'sent')"),
            {id});
        // Three requests all sent leave a 'sent' message that stays; one sent and two waiting
        // leave it 'sending', so it is removed with its requests. The immediate = 1 test keeps a
        // scheduled message from being deleted here.
        if (changedRows(db,
                        QStringLiteral("DELETE FROM outbox WHERE id = ? AND immediate = 1"
                                       " AND state NOT IN ('sent', 'unknown')"),
                        {id}) == 1)
            run(db, QStringLiteral("DELETE FROM outbox_parts WHERE entry = ?"), {id});
    });
}

}  // namespace pelikon
