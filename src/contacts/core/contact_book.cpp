#include "contacts/core/contact_book.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardPaths>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

#include "contacts/core/book_error.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/contacts_log.h"
#include "contacts/core/history_time.h"
#include "contacts/core/import_plan.h"

namespace pelikon {

namespace {

const QString kGeneralGroup = QStringLiteral("Общая");

// A book's file as its messages name it.
QString shownName(const QString& filePath) {
    return QDir::toNativeSeparators(QFileInfo(filePath).absoluteFilePath());
}

// An opening that failed, naming the file (as shownName() gives it) and the reason.
BookError notOpened(const QString& file, const QString& why) {
    return BookError(QStringLiteral("Не удалось открыть файл %1: %2").arg(file, why));
}
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString connectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("pelikon-contact-book-%1").arg(++counter);
}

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

// `Report`: the history newest first, with the date as a date and the time as the system
// writes a long time, without a zone. The stored values are ISO text, which is what SQLite's
// defaults produce.
class HistoryModel : public QSqlQueryModel {
  public:
    using QSqlQueryModel::QSqlQueryModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant value = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole || value.isNull()) return value;
        if (index.column() == 0) {
            const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
            return date.isValid() ? QVariant(date) : value;
        }
        if (index.column() == 1) {
            const QTime time = QTime::fromString(value.toString(), Qt::ISODate);
            return time.isValid() ? QVariant(historyTime(time, QLocale::system())) : value;
        }
        return value;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QString titles[] = {QStringLiteral("Дата"), QStringLiteral("Время"),
                                         QStringLiteral("Телефон"), QStringLiteral("SMS")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return titles[section];
        return QSqlQueryModel::headerData(section, orientation, role);
    }
};

}  // namespace

struct ContactBook::Private {
    QString connection = connectionName();
    QString path;
    bool open = false;
    std::shared_ptr<const ContactSnapshot> snapshot = std::make_shared<const ContactSnapshot>();
    std::optional<int> filterKod;
    int position = -1;  // in the cursor's view: the whole table or the filtered rows
    HistoryModel history;
    // A message per recipient is a history row each: the statement is prepared once per open.
    std::optional<QSqlQuery> historyInsert;

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    // The row numbers the cursor walks: all rows, or those under the filter's kod.
    int viewSize() const {
        return filterKod ? int(snapshot->rowsUnder(*filterKod).size()) : snapshot->size();
    }
    int rowAt(int position) const {
        return filterKod ? snapshot->rowsUnder(*filterKod)[position] : position;
    }
    int currentRow() const { return position < 0 ? -1 : rowAt(position); }

    void close() {
        historyInsert.reset();  // before its connection goes
        // QSqlQueryModel::clear() leaves a query made by the connection's driver, which dies with
        // the connection; a query with no driver at all is safe to keep and to clear later.
        history.setQuery(QSqlQuery(static_cast<QSqlResult*>(nullptr)));
        snapshot = std::make_shared<const ContactSnapshot>();
        filterKod.reset();
        position = -1;
        open = false;
        dropConnection();
    }

    // Closes and forgets the connection; on the thread its driver belongs to.
    void dropConnection() {
        if (!QSqlDatabase::contains(connection)) return;
        db().close();
        QSqlDatabase::removeDatabase(connection);
    }

    void openHistory() {
        QSqlDatabase database = db();
        QSqlQuery query(database);
        if (!query.prepare(
                QStringLiteral("SELECT dates, times, komu, txt FROM report ORDER BY id DESC")) ||
            !query.exec())
            throw BookError(engineText(query.lastError()));
        history.setQuery(std::move(query));
    }

    void openFile(const QString& filePath);
    // What opening does without touching an object of the book's thread: makes the book if
    // need be, opens the connection, checks and upgrades the tables, reads the contacts. On
    // failure it leaves no connection behind.
    void openConnection(const QString& filePath);
    // The rest, on the book's thread.
    void completeOpen(const QString& filePath);
    // startOpening()'s worker, and whether a book was open before it started.
    std::future<void> opening;
    QString openingPath;
    bool wasOpenBeforeOpening = false;
    // A new book at `filePath`, replacing nothing but an empty file.
    void createBook(const QString& filePath);
    static bool isEmptyFile(const QString& filePath);
    static void createTables(QSqlDatabase& db);
    static void upgradeSchema(QSqlDatabase& db, const QString& file);
};

namespace {

void useWriteAheadLog(QSqlDatabase& db) {
    QSqlQuery query(db);
    // A folder the program may not write to keeps the rollback journal: the book still works.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next() ||
        query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qCInfo(lcContacts) << "book keeps its rollback journal";
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        throw BookError(engineText(query.lastError()));
}

}  // namespace

void ContactBook::Private::openFile(const QString& filePath) {
    openConnection(filePath);
    completeOpen(filePath);
}

void ContactBook::Private::openConnection(const QString& filePath) {
    const QFileInfo info(filePath);
    const QString file = shownName(filePath);
    if (!info.exists() || isEmptyFile(filePath)) createBook(filePath);

    QSqlDatabase db;
    try {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(filePath);
        if (!db.open()) throw notOpened(file, engineText(db.lastError()));
        // Only reads here, so a file that is not a book is never written to.
        const QString probes[] = {
            QStringLiteral("SELECT id, kod, name, tel FROM kontakt LIMIT 0"),
            QStringLiteral("SELECT id, dates, times, komu, txt FROM report LIMIT 0")};
        for (const QString& probe : probes) {
            QSqlQuery query(db);
            if (!query.prepare(probe) || !query.exec())
                throw BookError(QStringLiteral("Файл %1 не является книгой контактов: %2")
                                    .arg(file, engineText(query.lastError())));
        }
        upgradeSchema(db, file);
        // Only now that the file is known to be a book may its header change. Write-ahead
        // logging: a commit appends to the log, so a program killed at any moment leaves the
        // book as of its last commit, and readers never wait for a writer. With synchronous
        // NORMAL a commit does not wait for the disk, which a message per recipient needs; a
        // power cut may then lose the last commits, never the book. The outbox's marks that
        // guard against sending twice wait for the disk (FlushEachCommit).
        useWriteAheadLog(db);
        try {
            snapshot = readSnapshot(db);
        } catch (const BookError& e) {
            throw notOpened(file, e.text());
        }
    } catch (...) {
        db = QSqlDatabase();
        snapshot = std::make_shared<const ContactSnapshot>();
        dropConnection();
        throw;
    }
}

void ContactBook::Private::completeOpen(const QString& filePath) {
    try {
        openHistory();
    } catch (const BookError& e) {
        close();
        throw notOpened(shownName(filePath), e.text());
    }
    path = filePath;
    open = true;
    position = snapshot->size() > 0 ? 0 : -1;
}

bool ContactBook::Private::isEmptyFile(const QString& filePath) {
    const QFileInfo info(filePath);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
}

void ContactBook::Private::createBook(const QString& filePath) {
    const QFileInfo info(filePath);
    const QString file = shownName(filePath);
    const auto failed = [&file](const QString& why) {
        return BookError(QStringLiteral("Не удалось создать файл %1: %2").arg(file, why));
    };
    // The book is made whole under a name of its own beside the final one, then moved into
    // place in one step: a crash on the way leaves no book, or a whole one, never a file
    // without its tables. What an earlier crash left under that name is debris to clear.
    const QString temporary = filePath + QStringLiteral(".new");
    const QString journals[] = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                QStringLiteral("-shm")};
    const auto removeTemporary = [&] {
        QFile::remove(temporary);
        for (const QString& suffix : journals) QFile::remove(temporary + suffix);
    };

    if (!QDir().mkpath(info.absolutePath()))
        throw failed(QStringLiteral("не удалось создать папку %1")
                         .arg(QDir::toNativeSeparators(info.absolutePath())));
    removeTemporary();
    {
        // The file holds the user's contacts and history and has no password: only the owner
        // may read it. Creating it empty ourselves sets the mode before any data lands; SQLite
        // gives its journal the mode of the database file.
        QFile blank(temporary);
        if (!blank.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            throw failed(blank.errorString());
        blank.close();
        if (!blank.setPermissions(kOwnerOnly)) {
            const QString why = blank.errorString();
            removeTemporary();
            throw failed(why);
        }
    }

    const QString maker = connection + QStringLiteral("-new");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), maker);
        db.setDatabaseName(temporary);
        if (!db.open()) {
            error = engineText(db.lastError());
        } else {
            try {
                createTables(db);
            } catch (const BookError& e) {
                error = e.text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(maker);
    if (!error.isEmpty()) {
        removeTemporary();
        throw failed(error);
    }

    // Journals under the final name belong to no book now (there is none, or an empty file):
    // SQLite would play them back into the new one and ruin it.
    for (const QString& suffix : journals) QFile::remove(filePath + suffix);
    // An empty file is what an interrupted creation left before books were made this way: it
    // holds nothing to lose. Anything else under the name stays, and the move below refuses to
    // replace it.
    if (isEmptyFile(filePath)) QFile::remove(filePath);
    QFile made(temporary);
    if (!made.rename(filePath)) {
        const QString why = made.errorString();
        removeTemporary();
        throw failed(why);
    }
}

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

int ContactBook::schemaVersion() {
    return int(schemaUpgrades().size());
}

void ContactBook::Private::upgradeSchema(QSqlDatabase& db, const QString& file) {
    const int current = ContactBook::schemaVersion();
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
    if (!db.transaction()) throw BookError(engineText(db.lastError()));
    try {
        for (int version = found; version < current; ++version)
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

void ContactBook::Private::createTables(QSqlDatabase& db) {
    if (!db.transaction()) throw BookError(engineText(db.lastError()));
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

ContactBook::ContactBook(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

ContactBook::~ContactBook() {
    // An opening still under way ends first: its connection is then this thread's to close.
    if (d->opening.valid()) d->opening.wait();
    d->close();
}

QString ContactBook::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("pelko.lst"));
}

void ContactBook::open(const QString& path) {
    finishOpening();
    const bool wasOpen = d->open;
    d->close();
    settleOpening(wasOpen, [&] { d->openFile(path); });
}

void ContactBook::startOpening(const QString& path) {
    finishOpening();
    d->wasOpenBeforeOpening = d->open;
    d->close();
    d->openingPath = path;
    QThread* home = thread();
    d->opening = std::async(std::launch::async, [d = d.get(), path, home] {
        d->openConnection(path);
        // A connection serves only the thread its driver belongs to: the book's.
        QSqlDatabase::database(d->connection, false).driver()->moveToThread(home);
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
    qCDebug(lcContacts).noquote() << "book opened:" << d->path << d->snapshot->size() << "rows";
    Q_EMIT contactsReopened();
    Q_EMIT currentChanged();
}

bool ContactBook::isOpen() const {
    return d->open;
}

QString ContactBook::path() const {
    return d->path;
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

QSqlDatabase ContactBook::database() const {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    return d->db();
}

std::shared_ptr<const ContactSnapshot> ContactBook::snapshot() const {
    return d->snapshot;
}

void ContactBook::execute(const QString& statement, const QVariantList& params) {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    QSqlDatabase db = d->db();
    run(db, statement, params);
}

int ContactBook::addGroup(const QString& name) {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    QSqlDatabase db = d->db();
    return run(db, QStringLiteral("INSERT INTO kontakt (kod, name) VALUES (0, ?)"), {name}).toInt();
}

void ContactBook::addContact(int groupId, const QString& name, const QString& tel) {
    execute(QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES (?, ?, ?)"),
            {groupId, name, tel});
}

int ContactBook::importContacts(const ImportPlan& plan,
                                const std::function<bool(int, int)>& progress) {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    QSqlDatabase db = d->db();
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
    const auto prepared = [&db](int count) {
        QString statement = QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES ");
        for (int i = 0; i < count; ++i) statement += i == 0 ? u"(?, ?, ?)" : u", (?, ?, ?)";
        auto query = std::make_unique<QSqlQuery>(db);
        if (!query->prepare(statement)) throw BookError(engineText(query->lastError()));
        return query;
    };

    if (!db.transaction()) throw BookError(engineText(db.lastError()));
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
            if (progress && written % kProgressStep == 0 && !progress(written, total)) {
                db.rollback();
                qCDebug(lcContacts) << "import cancelled after" << written << "of" << total;
                return 0;
            }
            const int count = std::min(kBatch, total - written);
            if (count < kBatch && !single) single = prepared(1);
            QSqlQuery& insert = count == kBatch ? *batch : *single;
            const int step = count == kBatch ? kBatch : 1;
            for (int i = 0; i < step; ++i) {
                const PlannedRow& row = *rows[std::size_t(written + i)];
                insert.bindValue(3 * i, row.groupId != 0 ? row.groupId : created.value(row.group));
                insert.bindValue(3 * i + 1, row.name);
                insert.bindValue(3 * i + 2, row.tel);
            }
            if (!insert.exec()) throw BookError(engineText(insert.lastError()));
            written += step;
        }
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

std::vector<MessageTemplate> ContactBook::templates() const {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, name, body FROM templates ORDER BY name, id")))
        throw BookError(engineText(query.lastError()));
    std::vector<MessageTemplate> found;
    while (query.next())
        found.push_back(
            {query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return found;
}

void ContactBook::saveTemplate(const QString& name, const QString& text) {
    // A name already in use gets the new text: saving again under the same name updates it.
    execute(QStringLiteral("INSERT INTO templates (name, body) VALUES (?, ?)"
                           " ON CONFLICT(name) DO UPDATE SET body = excluded.body"),
            {name, text});
}

void ContactBook::renameTemplate(int id, const QString& name) {
    execute(QStringLiteral("UPDATE templates SET name = ? WHERE id = ?"), {name, id});
}

void ContactBook::deleteTemplate(int id) {
    execute(QStringLiteral("DELETE FROM templates WHERE id = ?"), {id});
}

std::vector<HistoryEntry> ContactBook::readHistory(const HistoryFilter& filter) const {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    // Dates are stored as ISO text, so they compare as text. The search is made here: SQLite's
    // own lower() knows only Latin letters.
    if (!query.prepare(
            QStringLiteral("SELECT dates, times, komu, txt FROM report"
                           " WHERE (? IS NULL OR dates >= ?) AND (? IS NULL OR dates <= ?)"
                           " ORDER BY id")))
        throw BookError(engineText(query.lastError()));
    const QVariant none{QMetaType(QMetaType::QString)};
    const QVariant since = filter.since ? QVariant(filter.since->toString(Qt::ISODate)) : none;
    const QVariant until = filter.until ? QVariant(filter.until->toString(Qt::ISODate)) : none;
    for (const QVariant& value : {since, since, until, until}) query.addBindValue(value);
    if (!query.exec()) throw BookError(engineText(query.lastError()));
    std::vector<HistoryEntry> entries;
    while (query.next()) {
        HistoryEntry entry{QDate::fromString(query.value(0).toString(), Qt::ISODate),
                           QTime::fromString(query.value(1).toString(), Qt::ISODate),
                           query.value(2).toString(), query.value(3).toString()};
        if (!filter.search.isEmpty() &&
            !entry.recipients.contains(filter.search, Qt::CaseInsensitive) &&
            !entry.text.contains(filter.search, Qt::CaseInsensitive))
            continue;
        entries.push_back(std::move(entry));
    }
    if (query.lastError().isValid()) throw BookError(engineText(query.lastError()));
    return entries;
}

void ContactBook::appendHistory(const QString& recipients, const QString& text) {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    if (!d->historyInsert) {
        QSqlQuery insert(d->db());
        if (!insert.prepare(kInsertHistoryRow)) throw BookError(engineText(insert.lastError()));
        d->historyInsert = std::move(insert);
    }
    QSqlQuery& insert = *d->historyInsert;
    for (const QVariant& value : historyRowValues(recipients, text)) insert.addBindValue(value);
    if (!insert.exec()) throw BookError(engineText(insert.lastError()));
    insert.finish();
}

void ContactBook::reopenContacts() {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    QSqlDatabase db = d->db();
    auto snapshot = readSnapshot(db);
    d->snapshot = std::move(snapshot);
    d->filterKod.reset();
    d->position = d->snapshot->size() > 0 ? 0 : -1;
    Q_EMIT contactsReopened();
    Q_EMIT currentChanged();
}

void ContactBook::reopenHistory() {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    d->openHistory();
}

QAbstractItemModel* ContactBook::history() const {
    return &d->history;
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

    QSqlQuery query(d->db());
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
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    const auto row = current();
    if (row && row->name != kGeneralGroup) {
        QSqlDatabase db = d->db();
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
