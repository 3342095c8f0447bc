/*
 * Tells whether a path leads to the book or to a file SQLite keeps beside it, and words the
 * refusals for export and import. Both refusals rest on one test, which tries each of the book's
 * file names by absolute path, by resolved links, then by device and inode. A target that does not
 * exist yet gets a last comparison through its folder.
 */
#include "contacts/core/book_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pelikon {
namespace {

#ifdef Q_OS_UNIX
// A failed stat(), as for a missing file, gives false, so two missing paths never count as one
// file. The device is compared as well because inode numbers repeat across file systems.
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
#else
bool sameFile(const QString&, const QString&) {
    return false;
}
#endif

}  // namespace

QStringList bookFiles(const QString& bookPath) {
    return {bookPath, bookPath + QStringLiteral("-wal"), bookPath + QStringLiteral("-shm"),
            bookPath + QStringLiteral("-journal")};
}

bool isBookFile(const QString& path, const QString& bookPath) {
    // An empty book path would otherwise turn bare suffixes such as "-wal" into book files of the
    // current folder.
    if (path.isEmpty() || bookPath.isEmpty()) return false;
    const QFileInfo target(path);
    const QString absolute = QDir::cleanPath(target.absoluteFilePath());
    const QString canonical = target.canonicalFilePath();
    for (const QString& file : bookFiles(bookPath)) {
        const QFileInfo info(file);
        if (QDir::cleanPath(info.absoluteFilePath()) == absolute) return true;
        // canonicalFilePath() is empty for a missing file, so without the first condition two
        // missing files would match each other.
        if (!canonical.isEmpty() && info.canonicalFilePath() == canonical) return true;
        if (sameFile(path, file)) return true;
    }
    // A folder reached through a link: the book's own name under the link's resolved folder.
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    // Only the folder of a missing file can be resolved, so the name is put back onto it. If /link
    // points to /data, then /link/book.db-wal becomes /data/book.db-wal and matches the log before
    // SQLite has created it.
    if (!folder.isEmpty() && !target.exists()) {
        const QString resolved = QDir(folder).filePath(target.fileName());
        for (const QString& file : bookFiles(bookPath)) {
            const QFileInfo info(file);
            const QString bookFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
            if (!bookFolder.isEmpty() && QDir(bookFolder).filePath(info.fileName()) == resolved)
                return true;
        }
    }
    return false;
}

QString bookFileExportProblem(const QString& path, const QString& bookPath) {
    if (!isBookFile(path, bookPath)) return {};
    return QStringLiteral(
               "%1 — это файл книги контактов Pelikon: экспорт в него стёр бы все "
               "контакты и историю. Выберите другое имя файла.")
        .arg(QDir::toNativeSeparators(path));
}

QString bookFileImportProblem(const QString& path, const QString& bookPath) {
    if (!isBookFile(path, bookPath)) return {};
    return QStringLiteral(
               "%1 — это файл книги контактов Pelikon, а не список контактов: "
               "импортировать из него нельзя.")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace pelikon
