/*
 * Turns an import plan into rows of `kontakt` inside one transaction. Groups go in first, because
 * each contact's `kod` takes the id its group was given; contacts follow in batches of a hundred,
 * the remainder one at a time. A false from the progress callback rolls everything back, new
 * groups included, and gives 0; an exception rolls back too and goes on to the caller.
 */
#include "contacts/core/import_writer.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <vector>

#include "contacts/core/book_error.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contacts_log.h"
#include "contacts/core/import_plan.h"

namespace pelikon {

int writeImport(QSqlDatabase& db, const ImportPlan& plan,
                const std::function<bool(int, int)>& progress) {
    std::vector<const PlannedRow*> rows;
    rows.reserve(std::size_t(plan.newCount));
    for (const PlannedRow& row : plan.rows)
        if (row.verdict == RowVerdict::New) rows.push_back(&row);
    const int total = int(rows.size());
    // Rows go in by the hundred, one statement each: a statement's own cost then counts once
    // for a hundred contacts instead of for every one.
    constexpr int kBatch = 100;
    // Asked every this many rows: often enough for a responsive cancel, rarely enough to cost
    // nothing against the inserts.
    constexpr int kProgressStep = 500;
    // prepared(2) ends in "VALUES (?, ?, ?), (?, ?, ?)"; placeholders count on through the rows,
    // so row i binds 3i to 3i + 2.
    const auto prepared = [&db](int count) {
        QString statement = QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES ");
        for (int i = 0; i < count; ++i) statement += i == 0 ? u"(?, ?, ?)" : u", (?, ?, ?)";
        auto query = std::make_unique<QSqlQuery>(db);
        if (!query->prepare(statement)) throw BookError(engineText(query->lastError()));
        return query;
    };

    beginWrite(db);
    int written = 0;
    try {
        QHash<QString, int> created;
        for (const QString& name : plan.newGroups)
            created.insert(
                name,
                run(db, QStringLiteral("INSERT INTO kontakt (kod, name) VALUES (0, ?)"), {name})
                    .toInt());
        const auto batch = prepared(kBatch);
        std::unique_ptr<QSqlQuery> single;
        while (written < total) {
            // kBatch has to divide kProgressStep: `written` then lands exactly on 0, 500, 1000,
            // while batches of 300 would step over 500.
            if (progress && written % kProgressStep == 0 && !progress(written, total)) {
                db.rollback();
                qCDebug(lcContacts) << "import cancelled after" << written << "of" << total;
                return 0;
            }
            const int count = std::min(kBatch, total - written);
            // 250 rows make two batches and 50 single inserts; a multiple of 100 never prepares
            // the single statement.
            if (count < kBatch && !single) single = prepared(1);
            QSqlQuery& insert = count == kBatch ? *batch : *single;
            const int step = count == kBatch ? kBatch : 1;
            for (int i = 0; i < step; ++i) {
                const PlannedRow& row = *rows[std::size_t(written + i)];
                // A row without a group id needs its group's name in plan.newGroups: a name not
                // found there gives 0, the `kod` that group rows carry.
                insert.bindValue(3 * i, row.groupId != 0 ? row.groupId : created.value(row.group));
                insert.bindValue(3 * i + 1, row.name);
                insert.bindValue(3 * i + 2, row.tel());
            }
            if (!insert.exec()) throw BookError(engineText(insert.lastError()));
            written += step;
        }
        // The last chance to cancel before the commit, and the only call when the plan has no new
        // contacts.
        if (progress && !progress(written, total)) {
            db.rollback();
            return 0;
        }
        if (!db.commit()) throw BookError(engineText(db.lastError()));
    } catch (...) {
        db.rollback();
        throw;
    }
    qCDebug(lcContacts) << "imported" << written << "contacts," << plan.newGroups.size()
                        << "new groups";
    return written;
}

}  // namespace pelikon
