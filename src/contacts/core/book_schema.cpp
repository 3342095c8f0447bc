#include "contacts/core/book_schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

#include "contacts/core/book_error.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contacts_log.h"

namespace pelikon {
namespace {

// What each schema version adds to the one before; version 0 is the two designed tables that
// every book has had from the start. Upgrades only ever add: a book stays readable by the
// windows of every version that knows its tables.
const std::vector<std::vector<QString>>& schemaUpgrades() {
    static const std::vector<std::vector<QString>> upgrades = {
        // 1: saved message texts, each under a name of its own.
        {QStringLiteral("CREATE TABLE templates (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " name TEXT NOT NULL UNIQUE CHECK(length(name) BETWEEN 1 AND 255),"
                        " body TEXT NOT NULL)")},
        // 2: messages to send later. A message is one request to the gateway, or one per
        // recipient when its text is filled per person; each request keeps its own state, so
        // what was sent is never sent again. `due` is the local time the user chose with its
        // UTC offset, `due_utc` the same moment for comparing.
        {QStringLiteral("CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " due TEXT NOT NULL, due_utc INTEGER NOT NULL,"
                        " caption TEXT NOT NULL, grp INTEGER NOT NULL,"
                        " numbers TEXT NOT NULL, names TEXT NOT NULL,"
                        " typed TEXT NOT NULL, translit INTEGER NOT NULL, sender TEXT NOT NULL,"
                        " sms_total INTEGER NOT NULL, state TEXT NOT NULL,"
                        " reason TEXT NOT NULL DEFAULT '', retries INTEGER NOT NULL DEFAULT 0,"
                        " retry_utc INTEGER)"),
         QStringLiteral("CREATE TABLE outbox_parts (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " entry INTEGER NOT NULL, seq INTEGER NOT NULL,"
                        " caption TEXT NOT NULL, numbers TEXT NOT NULL, message TEXT NOT NULL,"
                        " sms_count INTEGER NOT NULL, state TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX outbox_parts_entry ON outbox_parts (entry, seq)")},
        // 3: a send made now goes through the outbox too, marked on its way before it leaves;
        // such a message is never resumed by itself after a crash, only by the user.
        {QStringLiteral("ALTER TABLE outbox ADD COLUMN immediate INTEGER NOT NULL DEFAULT 0")},
        // 4: the numbers that asked not to be written to, in the book's form, with when they
        // were added (UTC, ISO 8601) and the user's note; every send leaves them out.
        {QStringLiteral("CREATE TABLE stoplist (tel TEXT PRIMARY KEY NOT NULL,"
                        " added TEXT NOT NULL, note TEXT NOT NULL DEFAULT '')")},
        // 5: what each sent message cost, beside its history row (`report` keeps its designed
        // columns; a row from before has none: unknown), and the balance each time a sign-in
        // found it changed (`at_utc` in milliseconds since the epoch).
        {QStringLiteral("CREATE TABLE report_cost (report INTEGER PRIMARY KEY NOT NULL,"
                        " sms INTEGER NOT NULL, recipients INTEGER NOT NULL,"
                        " sender TEXT NOT NULL, account TEXT NOT NULL,"
                        " grp TEXT NOT NULL DEFAULT '')"),
         QStringLiteral("CREATE TABLE balance_log (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " at_utc INTEGER NOT NULL, account TEXT NOT NULL,"
                        " balance INTEGER NOT NULL)"),
         QStringLiteral("CREATE INDEX balance_log_account ON balance_log (account, at_utc)"),
         // The history's sums per local day and group, kept by the engine as rows come and go
         // (whoever writes them): the spend of a year reads a few thousand of these rather than
         // a million rows. `known` 0 holds the rows without a cost, under no group.
         QStringLiteral("CREATE TABLE report_day (dates TEXT NOT NULL, known INTEGER NOT NULL,"
                        " grp TEXT NOT NULL, messages INTEGER NOT NULL DEFAULT 0,"
                        " sms INTEGER NOT NULL DEFAULT 0, recipients INTEGER NOT NULL DEFAULT 0,"
                        " PRIMARY KEY (dates, known, grp)) WITHOUT ROWID"),
         QStringLiteral("INSERT INTO report_day (dates, known, grp, messages)"
                        " SELECT dates, 0, '', count(*) FROM report GROUP BY dates"),
         QStringLiteral("CREATE TRIGGER report_day_row AFTER INSERT ON report BEGIN"
                        " INSERT INTO report_day (dates, known, grp, messages)"
                        " VALUES (NEW.dates, 0, '', 1) ON CONFLICT (dates, known, grp)"
                        " DO UPDATE SET messages = messages + 1; END"),
         QStringLiteral("CREATE TRIGGER report_day_cost AFTER INSERT ON report_cost BEGIN"
                        " UPDATE report_day SET messages = messages - 1"
                        " WHERE known = 0 AND grp = ''"
                        " AND dates = (SELECT dates FROM report WHERE id = NEW.report);"
                        " INSERT INTO report_day (dates, known, grp, messages, sms, recipients)"
                        " SELECT dates, 1, NEW.grp, 1, NEW.sms, NEW.recipients FROM report"
                        " WHERE id = NEW.report ON CONFLICT (dates, known, grp)"
                        " DO UPDATE SET messages = messages + 1, sms = sms + excluded.sms,"
                        " recipients = recipients + excluded.recipients; END"),
         QStringLiteral("CREATE TRIGGER report_day_gone AFTER DELETE ON report BEGIN"
                        " UPDATE report_day SET messages = messages - 1,"
                        " sms = sms - coalesce((SELECT sms FROM report_cost"
                        " WHERE report = OLD.id), 0),"
                        " recipients = recipients - coalesce((SELECT recipients FROM report_cost"
                        " WHERE report = OLD.id), 0)"
                        " WHERE dates = OLD.dates"
                        " AND known = EXISTS (SELECT 1 FROM report_cost WHERE report = OLD.id)"
                        " AND grp = coalesce((SELECT grp FROM report_cost"
                        " WHERE report = OLD.id), '');"
                        " DELETE FROM report_cost WHERE report = OLD.id; END")},
    };
    return upgrades;
}

int schemaVersionOf(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        throw BookError(engineText(query.lastError()));
    return query.value(0).toInt();
}

}  // namespace

int bookSchemaVersion() {
    return int(schemaUpgrades().size());
}

void upgradeBookSchema(QSqlDatabase& db, const QString& file) {
    const int current = bookSchemaVersion();
    const int found = schemaVersionOf(db);
    // A book from a newer Pelikon may hold what this one would not keep: it is left as it is.
    if (found > current)
        throw BookError(QStringLiteral("Файл %1 записан более новой версией Pelikon (версия книги "
                                       "%2, эта программа знает версии до %3). Книга не изменена; "
                                       "откройте её в новой версии программы.")
                            .arg(file)
                            .arg(found)
                            .arg(current));
    if (found == current) return;
    // Every step or none: a book is never left between two versions.
    beginWrite(db);
    try {
        // Another program may have upgraded the book while this one waited for the lock.
        const int now = schemaVersionOf(db);
        for (int version = now; version < current; ++version)
            for (const QString& statement : schemaUpgrades()[std::size_t(version)])
                run(db, statement);
        // The version is a number of this program's own, never outside input.
        run(db, QStringLiteral("PRAGMA user_version = %1").arg(current));
        if (!db.commit()) throw BookError(engineText(db.lastError()));
    } catch (const BookError& error) {
        db.rollback();
        throw BookError(
            QStringLiteral("Не удалось обновить книгу контактов %1: %2").arg(file, error.text()));
    }
    qCInfo(lcContacts) << "book upgraded from schema" << found << "to" << current;
}

void createBookTables(QSqlDatabase& db) {
    beginWrite(db);
    // tel has no default: a group is inserted without one and must read as Null. AUTOINCREMENT
    // keeps ids from ever being 0 or reused, so a stale kod never lands on a newer row.
    run(db, QStringLiteral("CREATE TABLE kontakt (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " kod INTEGER NOT NULL DEFAULT 0,"
                           " name TEXT CHECK(length(name) <= 255),"
                           " tel TEXT CHECK(length(tel) <= 255))"));
    run(db, QStringLiteral("CREATE TABLE report (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " dates DATE NOT NULL DEFAULT (date('now','localtime')),"
                           " times TIME NOT NULL DEFAULT (time('now','localtime')),"
                           " komu TEXT CHECK(length(komu) <= 255),"
                           " txt TEXT CHECK(length(txt) <= 255))"));
    run(db, QStringLiteral("INSERT INTO kontakt (kod, name) VALUES (0, ?)"), {kGeneralGroup});
    if (!db.commit()) throw BookError(engineText(db.lastError()));
}

}  // namespace pelikon
