#pragma once

#include <QString>
#include <QStringList>

namespace pelikon {

// The files SQLite keeps for the book at `bookPath`: the book, its write-ahead log and shared
// memory, its rollback journal.
QStringList bookFiles(const QString& bookPath);

// Whether `path` names one of bookFiles(bookPath): by its absolute path, by the path with links
// resolved, or as the same file on the same device under another name (a hard link). Asks the
// file system only for names and stat(), never opens a file: opening and closing a book file
// in a process that has the book open drops SQLite's locks there. A file that does not exist
// yet matches only by its path.
bool isBookFile(const QString& path, const QString& bookPath);

// Why a file cannot be imported from or exported to, when it is one of the book's files; empty
// otherwise. Exporting onto the book would replace every contact and the history with the
// export; reading its log would drop this process's locks on it.
QString bookFileExportProblem(const QString& path, const QString& bookPath);
QString bookFileImportProblem(const QString& path, const QString& bookPath);

}  // namespace pelikon
