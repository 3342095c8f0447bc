/*
 * Keeps message templates in one SQL table; each call runs a single statement on the book file's
 * connection and nothing is cached here, so list() reads the table afresh.
 */
#include "contacts/core/template_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_sql.h"

namespace pelikon {

std::vector<MessageTemplate> TemplateStore::list() const {
    QSqlQuery query(file_.connection());
    query.setForwardOnly(true);
    // The column order matters: values are read by position and fill MessageTemplate's id, name
    // and text in turn.
    if (!query.exec(QStringLiteral("SELECT id, name, body FROM templates ORDER BY name, id")))
        throw BookError(engineText(query.lastError()));
    std::vector<MessageTemplate> found;
    while (query.next())
        found.push_back(
            {query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return found;
}

// The upsert relies on a unique constraint on name; an updated row keeps its id, so ids from an
// earlier list() still match.
void TemplateStore::save(const QString& name, const QString& text) {
    QSqlDatabase db = file_.connection();
    // A name already in use gets the new text: saving again under the same name updates it.
    run(db,
        QStringLiteral("INSERT INTO templates (name, body) VALUES (?, ?)"
                       " ON CONFLICT(name) DO UPDATE SET body = excluded.body"),
        {name, text});
}

void TemplateStore::rename(int id, const QString& name) {
    QSqlDatabase db = file_.connection();
    run(db, QStringLiteral("UPDATE templates SET name = ? WHERE id = ?"), {name, id});
}

// An id that no row has deletes nothing, which SQL does not count as an error.
void TemplateStore::remove(int id) {
    QSqlDatabase db = file_.connection();
    run(db, QStringLiteral("DELETE FROM templates WHERE id = ?"), {id});
}

}  // namespace pelikon
