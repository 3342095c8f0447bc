#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

#include "contacts/core/book_error.h"

class QSqlDatabase;
class QThread;

namespace pelikon {

// The book's file and its one connection, which the stores of the book (contacts, history,
// templates, the outbox) share: making a new book whole, opening, checking that a file is a
// book, bringing its tables up to date, the write-ahead log.
//
// Several programs share a book: the windows, the command line, cron. SQLite coordinates them
// with POSIX locks, and closing any descriptor of a file drops every POSIX lock the process
// holds on it. So nothing in the program opens the book's files outside SQLite (see
// book_files.h); and should another program still remove the log under an open book (which
// SQLite does when it takes itself for the book's last user), connection() notices it and
// refuses to go on rather than write into a deleted file.
class BookFile {
  public:
    BookFile();
    ~BookFile();
    BookFile(const BookFile&) = delete;
    BookFile& operator=(const BookFile&) = delete;

    // Makes the book at `path` when the file does not exist or is empty (owner-only, both
    // tables and the group "Общая"; it appears whole or not at all), opens the connection,
    // checks the file is a book and upgrades its tables. A file that is not a valid book is
    // reported (BookError naming the file) and left untouched; no connection is left then.
    // May run on a worker thread: moveToThread() then hands the connection to the book's.
    void open(const QString& path);
    void moveToThread(QThread* thread);
    // Closes and forgets the connection, on the thread it belongs to.
    void close();
    bool isOpen() const;
    QString path() const;

    // The connection, for the stores. BookError when the book is not open, or when its log was
    // removed or replaced since it was opened: writing on would lose every later write.
    QSqlDatabase connection() const;

    // What tells a read of the book still true: equal stamps mean nothing was written since,
    // by this connection or any other (SQLite's data_version and total_changes), on the same
    // opening of the book. For a read made at every send, such as the stop list's.
    struct Stamp {
        quint64 opening = 0;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp stamp() const;

    // A book's file as messages name it, and an opening's failure naming it.
    static QString shownName(const QString& path);
    static BookError notOpened(const QString& path, const QString& why);

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace pelikon
