/*
 * Keeps messages and their requests in two tables of the contact book, outbox and outbox_parts,
 * and moves both through their states as requests go out. The state column decides who may act: a
 * guarded UPDATE or DELETE names the states it accepts, and the count of changed rows tells the
 * caller whether it succeeded. A scheduled message goes from add() through beginPart() to a part
 * method that settles the request and its message in one transaction. Between two requests the
 * message stays 'sending', and recoverInterrupted() sorts out what a program that ended in the
 * middle left behind.
 */
#include "messaging/core/outbox.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <optional>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contact_book.h"
#include "messaging/core/messaging_log.h"

namespace pelikon {
namespace {

// A null QString is bound as NULL, which the NOT NULL columns refuse: a message to one typed
// number (no name), from an account without sender names, or to an empty group (which the
// designed send still hands to the gateway) could not be kept.
QString textOrEmpty(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Names travel in one column; a contact's name never holds a line break (the book's windows
// take one line), and an empty name stays empty.
QString joinNames(const QStringList& names) {
    return textOrEmpty(names.join(u'\n'));
}
// Pads or cuts the list to `count`, so that names[i] exists for every number i. With three numbers
// and an empty column, split gives one empty name and resize adds two more; with no numbers, that
// single empty name is dropped.
QStringList splitNames(const QString& joined, qsizetype count) {
    QStringList names = joined.split(u'\n');
    names.resize(count);
    return names;
}

QDateTime readDue(const QString& text, qint64 utc) {
    // The text keeps the offset the user's clock had for that day; should it not read back
    // (edited by hand), the moment itself still does.
    const QDateTime due = QDateTime::fromString(text, Qt::ISODateWithMs);
    return due.isValid() ? due : QDateTime::fromMSecsSinceEpoch(utc, QTimeZone::systemTimeZone());
}

// Orders by seq first, so the requests come back in the order insertParts() was given them,
// whatever their row ids.
std::vector<OutboxPart> readParts(QSqlDatabase& db, int entryId) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT id, caption, numbers, message, sms_count, state"
                                      " FROM outbox_parts WHERE entry = ? ORDER BY seq, id")))
        throw BookError(engineText(query.lastError()));
    query.addBindValue(entryId);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    std::vector<OutboxPart> parts;
    while (query.next())
        parts.push_back({query.value(0).toInt(), query.value(1).toString(),
                         query.value(2).toString(), query.value(3).toString(),
                         query.value(4).toLongLong(), outboxStateNamed(query.value(5).toString())});
    return parts;
}

// `where` is pasted into the SQL, so it must be fixed text with a ? for each value in `params`.
// Sorting uses due_utc because the local texts do not sort by moment: 10:00+03:00 (07:00 UTC)
// comes before 09:00+01:00 (08:00 UTC), yet its text sorts after it. The value() indexes below
// follow the column list, so a new column belongs at the end or shifts them.
std::vector<OutboxEntry> readEntries(QSqlDatabase& db, const QString& where,
                                     const QVariantList& params) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT id, due, due_utc, caption, grp, numbers, names,"
                                      " typed, translit, sender, sms_total, state, reason,"
                                      " retries, retry_utc FROM outbox ") +
                       where + QStringLiteral(" ORDER BY due_utc, id")))
        throw BookError(engineText(query.lastError()));
    for (const QVariant& value : params) query.addBindValue(value);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    std::vector<OutboxEntry> entries;
    while (query.next()) {
        OutboxEntry entry;
        entry.id = query.value(0).toInt();
        entry.due = readDue(query.value(1).toString(), query.value(2).toLongLong());
        entry.caption = query.value(3).toString();
        entry.group = query.value(4).toBool();
        // The column ends with a comma, which would otherwise give an empty last number.
        entry.numbers = query.value(5).toString().split(u',', Qt::SkipEmptyParts);
        // Needs entry.numbers filled in already: its size sets how many names there are.
        entry.names = splitNames(query.value(6).toString(), entry.numbers.size());
        entry.typed = query.value(7).toString();
        entry.translit = query.value(8).toBool();
        entry.sender = query.value(9).toString();
        entry.smsTotal = query.value(10).toLongLong();
        entry.state = outboxStateNamed(query.value(11).toString());
        entry.reason = query.value(12).toString();
        entry.retries = query.value(13).toInt();
        // NULL means no repeat is planned and leaves retryAt empty; a plain toLongLong() would
        // turn it into a moment in 1970.
        if (!query.value(14).isNull())
            entry.retryAt = QDateTime::fromMSecsSinceEpoch(query.value(14).toLongLong(), Qt::UTC);
        entries.push_back(std::move(entry));
    }
    // Runs once the loop above has used up its query, so the two reads do not interleave; it costs
    // one more query per message.
    for (OutboxEntry& entry : entries) entry.parts = readParts(db, entry.id);
    return entries;
}

// Numbers the requests from 0 in vector order and stores each as 'waiting', whatever id and state
// the part carries. Callers run it inside their own transaction, so a message is not left with
// half its requests.
void insertParts(QSqlDatabase& db, int entryId, const std::vector<OutboxPart>& parts) {
    int seq = 0;
    for (const OutboxPart& part : parts)
        run(db,
            QStringLiteral("INSERT INTO outbox_parts (entry, seq, caption, numbers, message,"
                           " sms_count, state) VALUES (?, ?, ?, ?, ?, ?, 'waiting')"),
            {entryId, seq++, textOrEmpty(part.caption), textOrEmpty(part.numbers),
             textOrEmpty(part.message), part.smsCount});
}

}  // namespace

// A request finished by partSkipped() counts too, since it is stored as sent although nothing
// left.
bool OutboxEntry::anySent() const {
    for (const OutboxPart& part : parts)
        if (part.state == OutboxState::Sent) return true;
    return false;
}

// Keeps only a reference, so the book must outlive the outbox.
Outbox::Outbox(ContactBook& book) : book_(book) {}

// Defined here because the header only forward-declares PreparedStatements, and unique_ptr needs
// the complete type to delete it.
Outbox::~Outbox() = default;

PreparedStatements& Outbox::statements() {
    if (!statements_) statements_ = std::make_unique<PreparedStatements>();
    return *statements_;
}

int Outbox::add(const OutboxEntry& entry) {
    return insert(entry, false);
}

int Outbox::addImmediate(const OutboxEntry& entry) {
    return insert(entry, true);
}

// The stored state comes from `immediate` alone; the entry's own id, state, reason and retry
// fields are not read. A message without requests is refused, as no request could ever settle it:
// partDone() moves a message on only through one of its parts.
int Outbox::insert(const OutboxEntry& entry, bool immediate) {
    if (entry.parts.empty()) throw BookError(QStringLiteral("Сообщение без получателей."));
    QSqlDatabase db = book_.file().connection();
    // Declared outside the transaction so that it is still in force when inTransaction() commits.
    // A scheduled message goes without it and gets an ordinary commit.
    std::optional<FlushEachCommit> flushed;
    if (immediate) flushed.emplace(db);
    int id = 0;
    inTransaction(db, [&] {
        // The new row's id, needed by insertParts() below. The numbers get a closing comma, so two
        // are stored as "a,b,"; an empty list becomes "," and reads back as an empty list.
        id =
            run(db,
                QStringLiteral("INSERT INTO outbox (due, due_utc, caption, grp, numbers, names,"
                               " typed, translit, sender, sms_total, state, immediate)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {outboxDueText(entry.due), entry.due.toMSecsSinceEpoch(),
                 textOrEmpty(entry.caption), int(entry.group), entry.numbers.join(u',') + u',',
                 joinNames(entry.names), textOrEmpty(entry.typed), int(entry.translit),
                 textOrEmpty(entry.sender), entry.smsTotal,
                 immediate ? QStringLiteral("sending") : QStringLiteral("waiting"), int(immediate)})
                .toInt();
        insertParts(db, id, entry.parts);
    });
    qCDebug(lcMessaging) << "outbox: message" << id << "added with" << entry.parts.size()
                         << "requests" << (immediate ? "to send now" : "");
    return id;
}

// Leaves out only messages sent whole: one that is partly sent, on its way or waiting for the user
// is still listed.
std::vector<OutboxEntry> Outbox::entries(bool withSent) const {
    QSqlDatabase db = book_.file().connection();
    return withSent ? readEntries(db, {}, {})
                    : readEntries(db, QStringLiteral("WHERE state <> 'sent'"), {});
}

std::optional<OutboxEntry> Outbox::entry(int id) const {
    QSqlDatabase db = book_.file().connection();
    std::vector<OutboxEntry> found = readEntries(db, QStringLiteral("WHERE id = ?"), {id});
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

// The check and the removal are one statement, so no sender can claim a request between them. A
// message with some requests sent can still be cancelled if it is, say, refused; its history rows
// are not touched.
bool Outbox::cancel(int id) {
    QSqlDatabase db = book_.file().connection();
    bool removed = false;
    inTransaction(db, [&] {
        removed =
            changedRows(db,
                        QStringLiteral(
                            "DELETE FROM outbox WHERE id = ? AND state NOT IN ('sending', 'sent')"
                            " AND NOT EXISTS (SELECT 1 FROM outbox_parts WHERE"
                            " entry = outbox.id AND state = 'sending')"),
                        {id}) == 1;
        // Only after the message row is gone: otherwise a refused cancel would strip a message in
        // the middle of sending of its requests.
        if (removed) run(db, QStringLiteral("DELETE FROM outbox_parts WHERE entry = ?"), {id});
    });
    return removed;
}

// Every request must still be 'waiting', so one whose outcome is unknown blocks the change just as
// a sent one does. Recipients, names, caption and sender stay as stored; only the time, text,
// translit flag, SMS total and requests are taken from `entry`.
bool Outbox::replace(const OutboxEntry& entry) {
    if (entry.parts.empty()) throw BookError(QStringLiteral("Сообщение без получателей."));
    QSqlDatabase db = book_.file().connection();
    bool replaced = false;
    inTransaction(db, [&] {
        replaced =
            changedRows(db,
                        QStringLiteral("UPDATE outbox SET due = ?, due_utc = ?, typed = ?,"
                                       " translit = ?, sms_total = ?, state = 'waiting',"
                                       " reason = '', retries = 0, retry_utc = NULL"
                                       " WHERE id = ? AND state <> 'sending' AND state <> 'sent'"
                                       " AND NOT EXISTS (SELECT 1 FROM outbox_parts WHERE"
                                       " entry = outbox.id AND state <> 'waiting')"),
                        {outboxDueText(entry.due), entry.due.toMSecsSinceEpoch(), entry.typed,
                         int(entry.translit), entry.smsTotal, entry.id}) == 1;
        // Leaves the lambda only; the transaction then ends with nothing changed.
        if (!replaced) return;
        // The requests are written anew, since an edited text may need a different number of them.
        // Part ids read before this are no longer valid.
        run(db, QStringLiteral("DELETE FROM outbox_parts WHERE entry = ?"), {entry.id});
        insertParts(db, entry.id, entry.parts);
    });
    return replaced;
}

// Moves due to `now` as well, so the message does not look late or early afterwards. Requests
// already sent keep their mark: one with sent, unknown and waiting requests becomes sent, waiting,
// waiting, and only the last two go. A refused request needs no step here, as partRefused() has
// already set it back to 'waiting'.
bool Outbox::release(int id, const QDateTime& now) {
    QSqlDatabase db = book_.file().connection();
    bool released = false;
    inTransaction(db, [&] {
        // The user has decided: the message goes now, and a request whose outcome was unknown
        // goes again. One still waiting for its time goes now too.
        released = changedRows(db,
                               QStringLiteral("UPDATE outbox SET due = ?, due_utc = ?,"
                                              " state = 'waiting', reason = '', retries = 0,"
                                              " retry_utc = NULL WHERE id = ? AND state IN"
                                              " ('waiting', 'unknown', 'refused', 'overdue')"),
                               {outboxDueText(now), now.toMSecsSinceEpoch(), id}) == 1;
        if (released)
            run(db,
                QStringLiteral("UPDATE outbox_parts SET state = 'waiting'"
                               " WHERE entry = ? AND state = 'unknown'"),
                {id});
    });
    return released;
}

// A single statement, so it needs no transaction of its own. It drops a planned repeat but keeps
// the count of retries, which release() and replace() reset to 0.
bool Outbox::postpone(int id, const QDateTime& due, const QString& reason) {
    QSqlDatabase db = book_.file().connection();
    // Only a message that still waits and has nothing on its way: one a sender took meanwhile
    // goes as it is.
    return changedRows(db,
                       QStringLiteral("UPDATE outbox SET due = ?, due_utc = ?, reason = ?,"
                                      " retry_utc = NULL WHERE id = ? AND state = 'waiting'"
                                      " AND NOT EXISTS (SELECT 1 FROM outbox_parts WHERE"
                                      " entry = outbox.id AND state = 'sending')"),
                       {outboxDueText(due), due.toMSecsSinceEpoch(), reason, id}) == 1;
}

// Does nothing if the message has left 'waiting' meanwhile, so a send that has just begun is not
// relabelled.
void Outbox::markOverdue(int id) {
    QSqlDatabase db = book_.file().connection();
    run(db,
        QStringLiteral("UPDATE outbox SET state = 'overdue' WHERE id = ? AND state = 'waiting'"),
        {id});
}

// Claims the message and the request together. 'sending' is accepted for the message because
// partDone() leaves it so between two requests; the request itself must be 'waiting', so of two
// senders claiming it only one gets true.
bool Outbox::beginPart(int entryId, int partId) {
    QSqlDatabase db = book_.file().connection();
    // Thrown to make inTransaction() roll back, then turned into false below. It matters when the
    // message matches but the request does not, for instance because it was already sent: the
    // first UPDATE has by then set the message to 'sending', and a plain return would commit that.
    struct NotBegun {};
    // The mark must outlive even a power cut: the request leaves right after it.
    const FlushEachCommit flushed(db);
    try {
        inTransaction(db, [&] {
            const bool begun =
                statements().changedRows(
                    db,
                    QStringLiteral("UPDATE outbox SET state = 'sending'"
                                   " WHERE id = ? AND state IN ('waiting', 'sending')"),
                    {entryId}) == 1 &&
                statements().changedRows(
                    db,
                    QStringLiteral("UPDATE outbox_parts SET state = 'sending'"
                                   " WHERE id = ? AND entry = ? AND state = 'waiting'"),
                    {partId, entryId}) == 1;
            // Nothing of a refused claim may stay: the message is as it was.
            if (!begun) throw NotBegun{};
        });
    } catch (const NotBegun&) {
        return false;
    }
    return true;
}

void Outbox::partSent(int entryId, int partId, const HistoryCost& cost) {
    partDone(entryId, partId, &cost);
}

void Outbox::partSkipped(int entryId, int partId) {
    partDone(entryId, partId, nullptr);
}

// Settles an accepted or skipped request. The sent mark and the history row share one transaction,
// so neither can exist without the other; a null `cost` writes no history.
void Outbox::partDone(int entryId, int partId, const HistoryCost* cost) {
    QSqlDatabase db = book_.file().connection();
    inTransaction(db, [&] {
        QSqlQuery& part = statements().select(
            db,
            QStringLiteral("SELECT caption, message FROM outbox_parts WHERE id = ? AND entry = ?"),
            {partId, entryId});
        if (!part.next()) throw BookError(QStringLiteral("Запланированное сообщение удалено."));
        // Copied out before finish(), which ends the read and frees the prepared statement for the
        // next request; the values cannot be read from the query after that.
        const QString caption = part.value(0).toString();
        const QString message = part.value(1).toString();
        part.finish();
        // Must come before the UPDATE of the message, whose EXISTS looks at this row. With two
        // requests, the first one done leaves the other 'waiting' and the message 'sending'; the
        // second done leaves none and the message becomes 'sent'. In the opposite order the last
        // request would still count as open.
        statements().changedRows(
            db, QStringLiteral("UPDATE outbox_parts SET state = 'sent' WHERE id = ?"), {partId});
        if (cost) insertHistoryRow(statements(), db, caption, message, *cost);
        statements().changedRows(
            db,
            QStringLiteral("UPDATE outbox SET state = CASE WHEN EXISTS (SELECT 1 FROM"
                           " outbox_parts WHERE entry = outbox.id"
                           " AND state IN ('waiting', 'sending', 'unknown'))"
                           " THEN 'sending' ELSE 'sent' END WHERE id = ?"),
            {entryId});
    });
}

// Setting the request back to 'waiting' lets release() send it again without special treatment.
// The message's 'refused' state is what holds it until then, as beginPart() does not accept it.
void Outbox::partRefused(int entryId, int partId, const QString& reason) {
    QSqlDatabase db = book_.file().connection();
    inTransaction(db, [&] {
        run(db, QStringLiteral("UPDATE outbox_parts SET state = 'waiting' WHERE id = ?"), {partId});
        run(db, QStringLiteral("UPDATE outbox SET state = 'refused', reason = ? WHERE id = ?"),
            {reason, entryId});
    });
}

// With the message 'waiting' again, cancel() and postpone() work on it during the pause. The count
// is raised in SQL, from the stored value, so a stale entry in the caller's hands cannot set it
// back; `due` keeps the time the user chose.
void Outbox::partRetryLater(int entryId, int partId, const QDateTime& retryAt,
                            const QString& reason) {
    QSqlDatabase db = book_.file().connection();
    inTransaction(db, [&] {
        run(db, QStringLiteral("UPDATE outbox_parts SET state = 'waiting' WHERE id = ?"), {partId});
        run(db,
            QStringLiteral("UPDATE outbox SET state = 'waiting', reason = ?,"
                           " retries = retries + 1, retry_utc = ? WHERE id = ?"),
            {reason, retryAt.toMSecsSinceEpoch(), entryId});
    });
}

// An 'unknown' request cannot be claimed by beginPart(), so it is not repeated until the user
// calls release().
void Outbox::partUnknown(int entryId, int partId, const QString& reason) {
    QSqlDatabase db = book_.file().connection();
    inTransaction(db, [&] {
        run(db, QStringLiteral("UPDATE outbox_parts SET state = 'unknown' WHERE id = ?"), {partId});
        run(db, QStringLiteral("UPDATE outbox SET state = 'unknown', reason = ? WHERE id = ?"),
            {reason, entryId});
    });
}

// Sorts messages left 'sending' by taking them out of that state group by group, so the order of
// the updates matters. With two requests: sent and sending gives unknown; both sent gives sent;
// sent and waiting gives refused if it was sent now, or waiting if scheduled. A second call finds
// nothing 'sending' and returns an empty list.
std::vector<int> Outbox::recoverInterrupted() {
    QSqlDatabase db = book_.file().connection();
    std::vector<int> ids;
    inTransaction(db, [&] {
        // Collected before the marks are changed: afterwards these requests could not be told from
        // those that were unknown earlier.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT DISTINCT entry FROM outbox_parts"
                                       " WHERE state = 'sending' ORDER BY entry")))
            throw BookError(engineText(query.lastError()));
        while (query.next()) ids.push_back(query.value(0).toInt());
        query.finish();
        run(db,
            QStringLiteral("UPDATE outbox_parts SET state = 'unknown' WHERE state = 'sending'"));
        // One with a request on its way cannot know. A scheduled message between two of its
        // requests (the last accepted, the next not yet marked) lost nothing: it waits again.
        // One the user sent now is not resumed behind their back: it waits for them.
        run(db,
            QStringLiteral("UPDATE outbox SET state = 'unknown', reason = ? WHERE state ="
                           " 'sending' AND EXISTS (SELECT 1 FROM outbox_parts WHERE"
                           " entry = outbox.id AND state = 'unknown')"),
            {QStringLiteral(
                "Программа завершилась во время отправки: неизвестно, принял ли "
                "шлюз сообщение. Проверьте баланс и решите, отправлять ли его снова.")});
        // Every request of it accepted, and only its settling cut off.
        run(db,
            QStringLiteral("UPDATE outbox SET state = 'sent' WHERE state = 'sending' AND NOT EXISTS"
                           " (SELECT 1 FROM outbox_parts WHERE entry = outbox.id"
                           " AND state <> 'sent')"));
        // Must follow the step for fully sent messages, or a finished one would be shown as
        // refused.
        run(db,
            QStringLiteral("UPDATE outbox SET state = 'refused', reason = ?"
                           " WHERE state = 'sending' AND immediate = 1"),
            {QStringLiteral("Программа завершилась во время отправки: не все сообщения "
                            "отправлены. Проверьте баланс и решите, отправлять ли остальные.")});
        // What is still 'sending' here is scheduled, with no unknown request and at least one not
        // sent.
        run(db, QStringLiteral("UPDATE outbox SET state = 'waiting' WHERE state = 'sending'"));
    });
    if (!ids.empty()) qCInfo(lcMessaging) << "outbox:" << ids.size() << "interrupted messages";
    return ids;
}

}  // namespace pelikon
