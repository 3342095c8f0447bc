/*
 * Keeps the stop list as one row per number in the book's `stoplist` table and answers which
 * numbers a send must leave out. Single and bulk adds share one insert that passes over a number
 * already there, so the count of changed rows tells new from old. Reading the bare numbers goes
 * through a process-wide cache, shared by all StopList objects and checked against the book's
 * stamp. Planning an import only judges numbers and writes nothing.
 */
#include "contacts/core/stop_list.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/import_source.h"
#include "contacts/core/phone_number.h"

namespace pelikon {
namespace {

// No note is an empty one: a null string would be bound as NULL, which the column refuses.
QString noteValue(const QString& note) {
    return note.isNull() ? QStringLiteral("") : note;
}

}  // namespace

std::vector<StopEntry> StopList::entries() const {
    QSqlQuery query(file_.connection());
    // Rows are read once in order, so the driver need not keep those already passed.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT tel, added, note FROM stoplist ORDER BY tel")))
        throw BookError(engineText(query.lastError()));
    std::vector<StopEntry> found;
    while (query.next())
        found.push_back({query.value(0).toString(),
                         QDateTime::fromString(query.value(1).toString(), Qt::ISODate),
                         query.value(2).toString()});
    return found;
}

QSet<QString> StopList::numbers() const {
    // Every send reads the list: read again only once the book has changed since, here or in
    // another program, so a large list costs a send next to nothing.
    struct Kept {
        QMutex mutex;
        BookFile::Stamp stamp;
        QSet<QString> numbers;
    };
    static Kept kept;
    // Taken before the query: a change landing between the two leaves the set filed under the
    // older stamp, so the next call reads again instead of trusting a stale set.
    const BookFile::Stamp stamp = file_.stamp();
    {
        const QMutexLocker lock(&kept.mutex);
        if (kept.stamp == stamp) return kept.numbers;
    }
    // The query runs outside the lock, so two threads may both read the table; whichever stores
    // last wins.
    QSqlQuery query(file_.connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT tel FROM stoplist")))
        throw BookError(engineText(query.lastError()));
    QSet<QString> found;
    while (query.next()) found.insert(query.value(0).toString());
    const QMutexLocker lock(&kept.mutex);
    kept.stamp = stamp;
    kept.numbers = found;
    return found;
}

// The time is stored as UTC text to the second: 12:00 at +03:00 becomes 09:00 with a "Z", which
// entries() parses back as UTC.
bool StopList::add(const QString& number, const QString& note, const QDateTime& when) {
    QSqlDatabase db = file_.connection();
    return changedRows(db,
                       QStringLiteral("INSERT INTO stoplist (tel, added, note) VALUES (?, ?, ?)"
                                      " ON CONFLICT(tel) DO NOTHING"),
                       {number, when.toUTC().toString(Qt::ISODate), noteValue(note)}) > 0;
}

// Matches the stored text exactly, so a number with "+" or spaces finds nothing.
bool StopList::remove(const QString& number) {
    QSqlDatabase db = file_.connection();
    return changedRows(db, QStringLiteral("DELETE FROM stoplist WHERE tel = ?"), {number}) > 0;
}

// A number repeated within `numbers` counts once, as its second insert meets the first.
int StopList::addAll(const QStringList& numbers, const QString& note, const QDateTime& when) {
    QSqlDatabase db = file_.connection();
    int added = 0;
    inTransaction(db, [&] {
        PreparedStatements statements;
        for (const QString& number : numbers)
            added += statements.changedRows(
                db,
                QStringLiteral("INSERT INTO stoplist (tel, added, note) VALUES (?, ?, ?)"
                               " ON CONFLICT(tel) DO NOTHING"),
                {number, when.toUTC().toString(Qt::ISODate), noteValue(note)});
    });
    return added;
}

std::vector<StopImportRow> planStopImport(const ImportSource& source, const QSet<QString>& listed) {
    std::vector<StopImportRow> rows;
    QSet<QString> seen;
    for (const ImportRecord& record : source.records) {
        for (const QString& written : record.phones) {
            StopImportRow row{record.line, written, {}, {}};
            const PhoneNumber phone = normalisePhone(written);
            if (!phone.ok()) {
                row.verdict = phoneProblemText(phone.problem);
            } else {
                row.number = phone.digits;
                // The list is checked first, so a listed number that also repeats is reported as
                // listed each time.
                row.verdict = listed.contains(phone.digits) ? QStringLiteral("уже в стоп-листе")
                              : seen.contains(phone.digits) ? QStringLiteral("повтор в файле")
                                                            : QStringLiteral("новый");
                // Added after the verdict, or a number's first appearance would count as a repeat.
                seen.insert(phone.digits);
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace pelikon
