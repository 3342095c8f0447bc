#include "contacts/core/book_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <optional>

#include "contacts/core/book_schema.h"
#include "contacts/core/book_sql.h"
#include "contacts/core/contacts_log.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pelikon {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString newConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("pelikon-contact-book-%1").arg(++counter);
}

bool isEmptyFile(const QString& filePath) {
    const QFileInfo info(filePath);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
}

// A new book at `filePath`, replacing nothing but an empty file.
void createBook(const QString& filePath, const QString& connection) {
    const QFileInfo info(filePath);
    const QString file = BookFile::shownName(filePath);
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
                createBookTables(db);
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

// Whether the book now keeps a write-ahead log.
bool useWriteAheadLog(QSqlDatabase& db) {
    QSqlQuery query(db);
    // A folder the program may not write to keeps the rollback journal: the book still works.
    const bool wal =
        query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && query.next() &&
        query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (!wal) qCInfo(lcContacts) << "book keeps its rollback journal";
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        throw BookError(engineText(query.lastError()));
    return wal;
}

// Which file the log is, by device and inode: stat() only, never a descriptor of its own.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino)};
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

}  // namespace

struct BookFile::Private {
    QString connection = newConnectionName();
    QString path;
    bool open = false;
    quint64 opening = 0;  // this opening among all of the process, never 0
    // The log as it was when the book was opened; none when the book keeps a rollback journal
    // (a folder the program may not write to) or the platform does not tell.
    std::optional<FileIdentity> log;

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
};

BookFile::BookFile() : d(std::make_unique<Private>()) {}

BookFile::~BookFile() {
    close();
}

QString BookFile::shownName(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

BookError BookFile::notOpened(const QString& path, const QString& why) {
    return BookError(QStringLiteral("Не удалось открыть файл %1: %2").arg(shownName(path), why));
}

void BookFile::open(const QString& filePath) {
    close();
    const QString file = shownName(filePath);
    if (!QFileInfo::exists(filePath) || isEmptyFile(filePath)) createBook(filePath, d->connection);

    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connection);
        db.setDatabaseName(filePath);
        if (!db.open()) throw notOpened(filePath, engineText(db.lastError()));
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
        upgradeBookSchema(db, file);
        // Only now that the file is known to be a book may its header change. Write-ahead
        // logging: a commit appends to the log, so a program killed at any moment leaves the
        // book as of its last commit, and readers never wait for a writer. With synchronous
        // NORMAL a commit does not wait for the disk, which a message per recipient needs; a
        // power cut may then lose the last commits, never the book. The outbox's marks that
        // guard against sending twice wait for the disk (FlushEachCommit).
        if (useWriteAheadLog(db)) d->log = identityOf(filePath + QStringLiteral("-wal"));
    } catch (...) {
        close();
        throw;
    }
    static std::atomic<quint64> openings{0};
    d->opening = ++openings;
    d->path = filePath;
    d->open = true;
}

BookFile::Stamp BookFile::stamp() const {
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT total_changes(), data_version FROM pragma_data_version")) ||
        !query.next())
        throw BookError(engineText(query.lastError()));
    return {d->opening, query.value(0).toLongLong(), query.value(1).toLongLong()};
}

bool BookFile::isOpen() const {
    return d->open;
}

QString BookFile::path() const {
    return d->path;
}

void BookFile::moveToThread(QThread* thread) {
    d->db().driver()->moveToThread(thread);
}

void BookFile::close() {
    d->open = false;
    d->log.reset();
    if (!QSqlDatabase::contains(d->connection)) return;
    d->db().close();
    QSqlDatabase::removeDatabase(d->connection);
}

QSqlDatabase BookFile::connection() const {
    if (!d->open) throw BookError(QStringLiteral("Книга контактов не открыта."));
    if (d->log && identityOf(d->path + QStringLiteral("-wal")) != d->log) {
        qCWarning(lcContacts) << "the book's log was removed under it";
        throw BookError(
            QStringLiteral("Книгу контактов %1 изменила другая программа, пока она была открыта "
                           "здесь: её журнал удалён. Изменения с этого момента не сохранятся. "
                           "Закройте Pelikon и запустите снова, чтобы открыть книгу заново.")
                .arg(shownName(d->path)));
    }
    return d->db();
}

}  // namespace pelikon
