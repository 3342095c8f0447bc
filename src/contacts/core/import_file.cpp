#include "contacts/core/import_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "base/error.h"
#include "contacts/core/book_files.h"
#include "contacts/core/import_source.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pelikon {
namespace {

// How much one read asks for: the memory grows with what arrives, not with what is claimed.
constexpr qint64 kChunk = 64 * 1024;

QString quoted(const QString& path) {
    return QStringLiteral("«%1»").arg(path);
}

QString onlyFiles() {
    return QStringLiteral(
        ": импортировать можно только обычный файл (таблицу CSV или TXT, книгу .xlsx "
        "или .ods, карточки vCard).");
}

QString folderProblem(const QString& path) {
    return QStringLiteral("%1 — папка, а не файл: укажите файл с контактами в ней.")
        .arg(quoted(path));
}

QString missingProblem(const QString& path) {
    return QStringLiteral("Файла %1 нет.").arg(quoted(path));
}

// `subject` as a sentence starts it ("Файл «a.csv»", "Стандартный ввод").
QString tooLarge(const QString& subject) {
    return subject + QStringLiteral(" больше 50 МБ: это не похоже на список контактов.");
}

// Reads `source` to its end, but never more than one byte past the limit: that byte tells the
// source is too large, however large it turns out to be. `claimed` is the size the source
// reports, or 0 when it reports none.
QByteArray readBounded(QIODevice& source, qint64 claimed, const QString& subject) {
    if (claimed > kImportFileLimit) throw Error(tooLarge(subject));  // nothing is read
    QByteArray bytes;
    bytes.reserve(qsizetype(claimed) + 1);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    while (bytes.size() <= kImportFileLimit) {
        const qint64 wanted = std::min<qint64>(kChunk, kImportFileLimit + 1 - bytes.size());
        const qint64 got = source.read(chunk.data(), wanted);
        if (got < 0)
            throw Error(QStringLiteral("Не удалось прочитать %1: %2")
                            .arg(subject.front().toLower() + subject.mid(1), source.errorString()));
        if (got == 0) break;
        bytes.append(chunk.constData(), qsizetype(got));
    }
    if (bytes.size() > kImportFileLimit) throw Error(tooLarge(subject));
    return bytes;
}

#ifdef Q_OS_UNIX

// Why the file system entry of `mode` is no file to import, or nothing.
QString kindProblem(const QString& path, mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return folderProblem(path);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return quoted(path) + QStringLiteral(" — не файл, а устройство") + onlyFiles();
    if (S_ISFIFO(mode))
        return quoted(path) + QStringLiteral(" — не файл, а именованный канал") + onlyFiles();
    return quoted(path) + QStringLiteral(" — не обычный файл") + onlyFiles();
}

QString openProblem(const QString& path, int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return missingProblem(path);
        case EACCES:
        case EPERM:
            return QStringLiteral("Нет прав на чтение файла %1.").arg(quoted(path));
        default:
            return QStringLiteral("Не удалось открыть файл %1: %2")
                .arg(quoted(path), qt_error_string(error));
    }
}

// Opens the regular file at `path` for reading; what is not one is refused before it is
// opened, so a device is never opened and a pipe never waited on.
int openRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) throw Error(openProblem(path, errno));
    if (const QString problem = kindProblem(path, status.st_mode); !problem.isEmpty())
        throw Error(problem);
    // Without waiting, and checked again once open: a pipe put under the name since then
    // neither blocks the open nor is read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw Error(openProblem(path, errno));
    const int error = ::fstat(fd, &status) != 0 ? errno : 0;
    const QString problem = error ? openProblem(path, error) : kindProblem(path, status.st_mode);
    if (!problem.isEmpty()) {
        ::close(fd);
        throw Error(problem);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

#endif

}  // namespace

QByteArray readImportFile(const QString& path, const QString& bookPath) {
    // Checked before the file is opened: opening and closing one of the book's files would drop
    // this process's locks on it.
    if (const QString problem = bookFileImportProblem(path, bookPath); !problem.isEmpty())
        throw Error(problem);
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = openRegularFile(path);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error(
            QStringLiteral("Не удалось открыть файл %1: %2").arg(quoted(path), file.errorString()));
    }
#else
    const QFileInfo info(path);
    if (!info.exists()) throw Error(missingProblem(path));
    if (info.isDir()) throw Error(folderProblem(path));
    if (!info.isFile())
        throw Error(quoted(path) + QStringLiteral(" — не обычный файл") + onlyFiles());
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(
            QStringLiteral("Не удалось открыть файл %1: %2").arg(quoted(path), file.errorString()));
#endif
    return readBounded(file, file.size(), QStringLiteral("Файл ") + quoted(path));
}

QByteArray readImportStream(QIODevice& stream, const QString& name) {
    return readBounded(stream, 0, name);
}

}  // namespace pelikon
