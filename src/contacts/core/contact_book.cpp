#include "contacts/core/contact_book.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <future>
#include <vector>

#include "contacts/core/book_error.h"
#include "contacts/core/book_file.h"
#include "contacts/core/book_schema.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/contacts_log.h"
#include "contacts/core/import_writer.h"

namespace pelikon {
namespace {

std::shared_ptr<const ContactSnapshot> readSnapshot(QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT id, kod, name, tel FROM kontakt")) || !query.exec())
        throw BookError(engineText(query.lastError()));
    std::vector<ContactRow> rows;
    while (query.next()) {
        rows.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString(),
                        query.value(3).toString()});
    }
    if (query.lastError().isValid()) throw BookError(engineText(query.lastError()));
    rows.shrink_to_fit();
    return std::make_shared<const ContactSnapshot>(std::move(rows));
}

}  // namespace

struct ContactBook::Private {
    // The stores keep queries on the file's connection: they are made after it and go first.
    BookFile file;
    HistoryStore history{file};
    TemplateStore templates{file};
    std::shared_ptr<const ContactSnapshot> snapshot = std::make_shared<const ContactSnapshot>();
    std::optional<int> filterKod;
    int position = -1;  // in the cursor's view: the whole table or the filtered rows
    // startOpening()'s worker, and whether a book was open before it started.
    std::future<void> opening;
    QString openingPath;
    bool wasOpenBeforeOpening = false;

    // The row numbers the cursor walks: all rows, or those under the filter's kod.
    int viewSize() const {
        return filterKod ? int(snapshot->rowsUnder(*filterKod).size()) : snapshot->size();
    }
    int rowAt(int position) const {
        return filterKod ? snapshot->rowsUnder(*filterKod)[position] : position;
    }
    int currentRow() const { return position < 0 ? -1 : rowAt(position); }

    void close() {
        history.close();
        snapshot = std::make_shared<const ContactSnapshot>();
        filterKod.reset();
        position = -1;
        file.close();
    }

    // What opening does without touching an object of the book's thread: opens the file and
    // reads the contacts. On failure it leaves no connection behind.
    void openConnection(const QString& filePath) {
        file.open(filePath);
        try {
            QSqlDatabase db = file.connection();
            snapshot = readSnapshot(db);
        } catch (const BookError& e) {
            snapshot = std::make_shared<const ContactSnapshot>();
            file.close();
            throw BookFile::notOpened(filePath, e.text());
        }
    }
    // The rest, on the book's thread.
    void completeOpen(const QString& filePath) {
        try {
            history.reopen();
        } catch (const BookError& e) {
            close();
            throw BookFile::notOpened(filePath, e.text());
        }
        position = snapshot->size() > 0 ? 0 : -1;
    }
};

ContactBook::ContactBook(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

ContactBook::~ContactBook() {
    // An opening still under way ends first: its connection is then this thread's to close.
    if (d->opening.valid()) d->opening.wait();
    d->close();
}

int ContactBook::schemaVersion() {
    return bookSchemaVersion();
}

QString ContactBook::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("pelko.lst"));
}

void ContactBook::open(const QString& path) {
    finishOpening();
    const bool wasOpen = d->file.isOpen();
    d->close();
    settleOpening(wasOpen, [&] {
        d->openConnection(path);
        d->completeOpen(path);
    });
}

void ContactBook::startOpening(const QString& path) {
    finishOpening();
    d->wasOpenBeforeOpening = d->file.isOpen();
    d->close();
    d->openingPath = path;
    QThread* home = thread();
    d->opening = std::async(std::launch::async, [d = d.get(), path, home] {
        d->openConnection(path);
        // A connection serves only the thread its driver belongs to: the book's.
        d->file.moveToThread(home);
    });
}

void ContactBook::finishOpening() {
    if (!d->opening.valid()) return;
    settleOpening(d->wasOpenBeforeOpening, [&] {
        d->opening.get();
        d->completeOpen(d->openingPath);
    });
}

void ContactBook::settleOpening(bool wasOpen, const std::function<void()>& opening) {
    // The previous book is gone either way: let the tree empty itself.
    const auto previousGone = [&] {
        if (!wasOpen) return;
        Q_EMIT contactsReopened();
        Q_EMIT currentChanged();
    };
    try {
        opening();
    } catch (const BookError& error) {
        qCInfo(lcContacts).noquote() << "book not opened:" << error.text();
        previousGone();
        throw;
    } catch (...) {
        previousGone();
        throw;
    }
    qCDebug(lcContacts).noquote() << "book opened:" << d->file.path() << d->snapshot->size()
                                  << "rows";
    Q_EMIT contactsReopened();
    Q_EMIT currentChanged();
}

bool ContactBook::isOpen() const {
    return d->file.isOpen();
}

QString ContactBook::path() const {
    return d->file.path();
}

BookFile& ContactBook::file() {
    return d->file;
}

std::optional<ContactRow> ContactBook::current() const {
    const int row = d->currentRow();
    if (row < 0) return std::nullopt;
    return d->snapshot->at(row);
}

int ContactBook::recordCount() const {
    return d->viewSize();
}

void ContactBook::moveTo(int n) {
    // A record number outside 1..recordCount() leaves the cursor where it is.
    if (n < 1 || n > d->viewSize()) return;
    d->position = n - 1;
    Q_EMIT currentChanged();
}

bool ContactBook::locate(int id) {
    const int row = d->snapshot->rowOfId(id);
    if (row < 0) return false;
    int position = row;
    if (d->filterKod) {
        const auto rows = d->snapshot->rowsUnder(*d->filterKod);
        const auto it = std::lower_bound(rows.begin(), rows.end(), row);
        if (it == rows.end() || *it != row) return false;
        position = int(it - rows.begin());
    }
    // Selecting a node locates its row; the tree answers a move by selecting the node again, so
    // staying on the same row must stay silent or the two would echo each other.
    if (position == d->position) return true;
    d->position = position;
    Q_EMIT currentChanged();
    return true;
}

void ContactBook::setGroupFilter(int groupId) {
    d->filterKod = groupId;
    d->position = d->viewSize() > 0 ? 0 : -1;
    Q_EMIT currentChanged();
}

void ContactBook::clearFilter() {
    if (!d->filterKod) return;
    // The row reached while filtering stays current, as the cursor sees the same row unfiltered.
    const int row = d->currentRow();
    d->filterKod.reset();
    d->position = row >= 0 ? row : (d->snapshot->size() > 0 ? 0 : -1);
    Q_EMIT currentChanged();
}

QString ContactBook::filter() const {
    return d->filterKod ? QStringLiteral("kod = %1").arg(*d->filterKod) : QString();
}

QStringList ContactBook::collectGroupNumbers(int groupId) {
    setGroupFilter(groupId);
    QStringList numbers;
    const int count = recordCount();
    for (int n = 1; n <= count; ++n) {
        moveTo(n);
        numbers << current()->tel;
    }
    clearFilter();
    return numbers;
}

std::shared_ptr<const ContactSnapshot> ContactBook::snapshot() const {
    return d->snapshot;
}

void ContactBook::execute(const QString& statement, const QVariantList& params) {
    QSqlDatabase db = d->file.connection();
    run(db, statement, params);
}

int ContactBook::addGroup(const QString& name) {
    QSqlDatabase db = d->file.connection();
    return run(db, QStringLiteral("INSERT INTO kontakt (kod, name) VALUES (0, ?)"), {name}).toInt();
}

void ContactBook::addContact(int groupId, const QString& name, const QString& tel) {
    execute(QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES (?, ?, ?)"),
            {groupId, name, tel});
}

int ContactBook::importContacts(const ImportPlan& plan,
                                const std::function<bool(int, int)>& progress) {
    QSqlDatabase db = d->file.connection();
    return writeImport(db, plan, progress);
}

std::vector<MessageTemplate> ContactBook::templates() const {
    return d->templates.list();
}

void ContactBook::saveTemplate(const QString& name, const QString& text) {
    d->templates.save(name, text);
}

void ContactBook::renameTemplate(int id, const QString& name) {
    d->templates.rename(id, name);
}

void ContactBook::deleteTemplate(int id) {
    d->templates.remove(id);
}

std::vector<HistoryEntry> ContactBook::readHistory(const HistoryFilter& filter) const {
    return d->history.read(filter);
}

void ContactBook::appendHistory(const QString& recipients, const QString& text,
                                const HistoryCost& cost) {
    d->history.append(recipients, text, cost);
}

void ContactBook::reopenContacts() {
    QSqlDatabase db = d->file.connection();
    auto snapshot = readSnapshot(db);
    d->snapshot = std::move(snapshot);
    d->filterKod.reset();
    d->position = d->snapshot->size() > 0 ? 0 : -1;
    Q_EMIT contactsReopened();
    Q_EMIT currentChanged();
}

void ContactBook::reopenHistory() {
    d->history.reopen();
}

QAbstractItemModel* ContactBook::history() const {
    return d->history.model();
}

namespace {

// What deleting a group takes: the group and every row below it by kod links, except that a
// row named "Общая" is never removed. Such a row stays with the rows under it, and so do the
// rows that lead up to it from the group, the group included: the tree must still reach it, or
// it would report the table as broken. A kod of 0 marks a group, never a row below another,
// even in a hand-edited file that has a row with id 0; and UNION (not UNION ALL) visits each
// row once, so the recursion ends whatever the links hold.
// Parameters: the group's id, then "Общая" twice.
const QString kGroupRemoval = QStringLiteral(
    "WITH RECURSIVE"
    " sub(id) AS (SELECT ? UNION"
    "  SELECT k.id FROM kontakt k JOIN sub ON k.kod = sub.id"
    "  WHERE k.kod <> 0 AND k.name IS NOT ?),"
    " kept(id) AS (SELECT k.kod FROM kontakt k WHERE k.name = ? AND k.kod <> 0 AND k.kod IN sub"
    "  UNION SELECT k.kod FROM kontakt k JOIN kept ON k.id = kept.id"
    "  WHERE k.kod <> 0 AND k.kod IN sub),"
    " gone(id) AS (SELECT id FROM sub EXCEPT SELECT id FROM kept) ");

}  // namespace

DeletePlan ContactBook::planDeleteCurrent() const {
    DeletePlan plan;
    const auto row = current();
    if (!row) return plan;
    plan.isGroup = row->kod == 0;
    plan.protectedRow = row->name == kGeneralGroup;
    if (plan.protectedRow || !plan.isGroup) return plan;

    QSqlQuery query(d->file.connection());
    if (!query.prepare(kGroupRemoval + QStringLiteral("SELECT count(*) FROM gone WHERE id <> ?")))
        throw BookError(engineText(query.lastError()));
    for (const QVariant& value :
         {QVariant(row->id), QVariant(kGeneralGroup), QVariant(kGeneralGroup), QVariant(row->id)})
        query.addBindValue(value);
    if (!query.exec() || !query.next()) throw BookError(engineText(query.lastError()));
    plan.contactCount = query.value(0).toInt();
    return plan;
}

void ContactBook::deleteCurrent() {
    QSqlDatabase db = d->file.connection();
    const auto row = current();
    if (row && row->name != kGeneralGroup) {
        if (row->kod == 0) {
            run(db, kGroupRemoval + QStringLiteral("DELETE FROM kontakt WHERE id IN gone"),
                {row->id, kGeneralGroup, kGeneralGroup});
        } else {
            // A contact is one row. Rows that a hand-made book hangs under it stay as they are,
            // with their kod; the tree can no longer place them and says so when it meets one.
            run(db, QStringLiteral("DELETE FROM kontakt WHERE id = ?"), {row->id});
        }
    }
    reopenContacts();
}

}  // namespace pelikon
