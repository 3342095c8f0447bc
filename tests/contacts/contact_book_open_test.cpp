#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "book_fixture.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"

namespace pelikon {
namespace {

using test::DiskProbe;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a SQLite file through its own connection, so the book meets it as a stranger.
void makeDatabase(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& sql : statements)
            ASSERT_TRUE(QSqlQuery(db).exec(sql)) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
}

TEST(ContactBookOpen, CreatesAMissingBookOwnerOnlyWithBothTablesAndTheGeneralGroup) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/pelikon/pelko.lst"));
    ContactBook book;
    int reopened = 0, moved = 0;
    QObject::connect(&book, &ContactBook::contactsReopened, [&] { ++reopened; });
    QObject::connect(&book, &ContactBook::currentChanged, [&] { ++moved; });

    // With no umask the file would come out world-readable unless its mode is set on purpose.
    const mode_t oldMask = ::umask(0);
    book.open(path);
    ::umask(oldMask);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(book.isOpen());
    EXPECT_EQ(book.path(), path);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(moved, 1);

    ASSERT_EQ(book.recordCount(), 1);
    const auto general = book.current();
    ASSERT_TRUE(general.has_value());
    EXPECT_NE(general->id, 0);
    EXPECT_EQ(general->kod, 0);
    EXPECT_EQ(general->name, QStringLiteral("Общая"));
    EXPECT_TRUE(general->tel.isNull());

    DiskProbe disk(path);
    const auto rows = disk.select(QStringLiteral("SELECT id, kod, name, tel FROM kontakt"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("Общая"));
    EXPECT_TRUE(rows[0][3].isNull());
    EXPECT_TRUE(
        disk.select(QStringLiteral("SELECT id, dates, times, komu, txt FROM report")).empty());
}

// A book at `path` with the group "Друзья" after "Общая".
void makeBookWithFriends(const QString& path) {
    ContactBook book;
    book.open(path);
    book.execute(QStringLiteral("INSERT INTO kontakt (kod, name) VALUES (?, ?)"),
                 {0, QStringLiteral("Друзья")});
}

TEST(ContactBookOpen, OpeningAnExistingBookKeepsItsRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelko.lst"));
    makeBookWithFriends(path);
    ContactBook again;
    again.open(path);

    QStringList names;
    for (const ContactRow& row : again.snapshot()->rows()) names << row.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Общая"), QStringLiteral("Друзья")}));
    EXPECT_EQ(again.current()->name, QStringLiteral("Общая"));
}

// Another program that takes itself for the book's last user removes the log on closing; a
// program still writing would then write into a deleted file and lose it all without a word.
// The next write (and read) fails instead, saying why, and the book opened anew works again.
TEST(ContactBookOpen, ALogRemovedUnderTheOpenBookStopsItsWritesWithTheReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelko.lst"));
    makeBookWithFriends(path);
    ContactBook book;
    book.open(path);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    book.addGroup(QStringLiteral("Соседи"));

    ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
    try {
        book.addGroup(QStringLiteral("Коллеги"));
        ADD_FAILURE() << "a write went into a removed log";
    } catch (const BookError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("изменила другая программа")))
            << error.text().toStdString();
    }
    EXPECT_THROW(book.readHistory({}), BookError);

    book.open(path);
    book.addGroup(QStringLiteral("Коллеги"));
    EXPECT_TRUE(DiskProbe(path).names().contains(QStringLiteral("Коллеги")));
}

TEST(ContactBookOpen, ABookOpenedOnAnotherThreadServesThisOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelko.lst"));
    makeBookWithFriends(path);
    ContactBook book;
    int reopened = 0, moved = 0;
    QObject::connect(&book, &ContactBook::contactsReopened, [&] { ++reopened; });
    QObject::connect(&book, &ContactBook::currentChanged, [&] { ++moved; });

    book.startOpening(path);
    book.finishOpening();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(moved, 1);
    ASSERT_TRUE(book.isOpen());
    EXPECT_EQ(book.path(), path);
    EXPECT_EQ(book.recordCount(), 2);
    EXPECT_EQ(book.current()->name, QStringLiteral("Общая"));

    // Writes and the history go through the connection made on the other thread.
    book.execute(QStringLiteral("INSERT INTO kontakt (kod, name) VALUES (?, ?)"),
                 {0, QStringLiteral("Соседи")});
    book.appendHistory(QStringLiteral("+79001234567"), QStringLiteral("Привет"), {});
    DiskProbe disk(path);
    EXPECT_EQ(disk.select(QStringLiteral("SELECT name FROM kontakt")).size(), 3u);
    EXPECT_EQ(disk.select(QStringLiteral("SELECT komu FROM report")).size(), 1u);
    book.reopenHistory();
    EXPECT_EQ(book.history()->rowCount(), 1);
}

TEST(ContactBookOpen, ABookGoneWhileItOpensLeavesNoConnection) {
    QTemporaryDir dir;
    const QStringList before = QSqlDatabase::connectionNames();
    {
        ContactBook book;
        book.startOpening(dir.filePath(QStringLiteral("pelko.lst")));
    }
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    ContactBook again;  // the file it made is a whole book
    again.open(dir.filePath(QStringLiteral("pelko.lst")));
    EXPECT_EQ(again.recordCount(), 1);
}

struct ForeignFile {
    const char* what;
    std::function<void(const QString& path)> make;
    const char* engineSays;  // a fragment of the engine's own complaint
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ForeignFile& file, std::ostream* os) {
    *os << file.what;
}

class ContactBookForeignFile : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ContactBookForeignFile, IsReportedWithItsPathAndLeftUntouched) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelko.lst"));
    GetParam().make(path);
    // An old mtime shows any write, even one that puts back the same bytes.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray before = readAll(path);

    // At once, and on the opening's own thread.
    const std::function<void(ContactBook&)> ways[] = {[&](ContactBook& book) { book.open(path); },
                                                      [&](ContactBook& book) {
                                                          book.startOpening(path);
                                                          book.finishOpening();
                                                      }};
    for (const auto& openIt : ways) {
        ContactBook book;
        EXPECT_THAT(
            [&] { openIt(book); },
            ThrowsMessage<BookError>(AllOf(HasSubstr(QDir::toNativeSeparators(path).toStdString()),
                                           HasSubstr(GetParam().engineSays))));
        EXPECT_FALSE(book.isOpen());
        EXPECT_FALSE(book.current().has_value());
        EXPECT_NO_THROW(book.finishOpening());  // reported once
    }
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pelko.lst")});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ContactBookForeignFile,
    ::testing::Values(
        ForeignFile{"junk",
                    [](const QString& path) {
                        QFile file(path);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        QByteArray junk;
                        for (int i = 0; i < 4096; ++i) junk.append(char((i * 37 + 11) % 251));
                        file.write(junk);
                    },
                    "file is not a database"},
        ForeignFile{"other database",
                    [](const QString& path) {
                        makeDatabase(path, {QStringLiteral("CREATE TABLE notes (x TEXT)"),
                                            QStringLiteral("INSERT INTO notes VALUES ('keep')")});
                    },
                    "no such table: kontakt"},
        ForeignFile{"kontakt without tel",
                    [](const QString& path) {
                        makeDatabase(path,
                                     {QStringLiteral("CREATE TABLE kontakt (id INTEGER PRIMARY "
                                                     "KEY, kod INTEGER, name TEXT)"),
                                      QStringLiteral("CREATE TABLE report (id INTEGER, dates "
                                                     "DATE, times TIME, komu TEXT, txt TEXT)")});
                    },
                    "no such column: tel"},
        ForeignFile{"no report",
                    [](const QString& path) {
                        makeDatabase(path,
                                     {QStringLiteral("CREATE TABLE kontakt (id INTEGER PRIMARY "
                                                     "KEY, kod INTEGER, name TEXT, tel TEXT)")});
                    },
                    "no such table: report"}),
    [](const auto& info) {
        QString name = QString::fromUtf8(info.param.what);
        return name.replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

void makeEmptyFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The rollback journal of a transaction that a crash cut short, made on a database that was
// empty before it: played back into any database, it cuts that database down to nothing.
void makeHotJournal(const QString& journal) {
    QTemporaryDir dir;
    const QString donor = dir.filePath(QStringLiteral("donor"));
    makeEmptyFile(donor);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("donor"));
        db.setDatabaseName(donor);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // A tiny page cache makes SQLite write pages mid-transaction, with its journal ready.
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA cache_size = 2")));
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (x BLOB)")));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO t VALUES (randomblob(4000))")));
        ASSERT_GT(QFileInfo(donor).size(), 0);
        ASSERT_TRUE(QFile::copy(donor + QStringLiteral("-journal"), journal));
        db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("donor"));
}

struct Leftover {
    const char* what;
    std::function<void(const QString& path)> make;  // puts the debris beside or at `path`
};

void PrintTo(const Leftover& leftover, std::ostream* os) {
    *os << leftover.what;
}

class ContactBookLeftover : public ::testing::TestWithParam<Leftover> {};

// What a crash during the first start left does not stop the next one: it gets a whole book,
// owner-only, that later starts open again, and the debris is gone.
TEST_P(ContactBookLeftover, GivesWayToAWholeBook) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelko.lst"));
    GetParam().make(path);

    {
        ContactBook book;
        book.open(path);
        ASSERT_EQ(book.recordCount(), 1);
        EXPECT_EQ(book.current()->name, QStringLiteral("Общая"));
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pelko.lst")});

    ContactBook again;
    again.open(path);
    EXPECT_EQ(again.recordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, ContactBookLeftover,
    ::testing::Values(
        Leftover{"half-made temporary",
                 [](const QString& path) {
                     const QString temporary = path + QStringLiteral(".new");
                     makeDatabase(temporary, {QStringLiteral("CREATE TABLE kontakt (id INTEGER "
                                                             "PRIMARY KEY, kod INTEGER)")});
                     makeHotJournal(temporary + QStringLiteral("-journal"));
                 }},
        // Before books were made whole under a name of their own, a crash left the book's file
        // created empty. It holds nothing, so it is replaced rather than reported.
        Leftover{"empty book file", makeEmptyFile},
        Leftover{"empty book file with the journal of its first transaction",
                 [](const QString& path) {
                     makeEmptyFile(path);
                     makeHotJournal(path + QStringLiteral("-journal"));
                 }}),
    [](const auto& info) { return "leftover" + std::to_string(info.index); });

TEST(ContactBookOpen, AFailedOpenNamesTheFileAndLeavesTheBookClosed) {
    QTemporaryDir dir;
    // The folder cannot be made: a plain file stands where it should be.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unreachable = dir.filePath(QStringLiteral("blocker/pelko.lst"));

    ContactBook book;
    book.open(dir.filePath(QStringLiteral("pelko.lst")));
    int reopened = 0;
    QObject::connect(&book, &ContactBook::contactsReopened, [&] { ++reopened; });

    EXPECT_THAT(
        [&] { book.open(unreachable); },
        ThrowsMessage<BookError>(HasSubstr(QDir::toNativeSeparators(unreachable).toStdString())));
    // The previous book is closed, and the tree was told so it can empty itself.
    EXPECT_FALSE(book.isOpen());
    EXPECT_EQ(book.recordCount(), 0);
    EXPECT_FALSE(book.current().has_value());
    EXPECT_EQ(reopened, 1);
    EXPECT_THROW(book.execute(QStringLiteral("DELETE FROM kontakt"), {}), BookError);
}

}  // namespace
}  // namespace pelikon
