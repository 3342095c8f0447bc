#include "base/dead_lock_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace pelikon {

bool removeDeadLockFile(const QString& path, std::chrono::milliseconds minimumAge) {
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    if (!info.exists()) return false;
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    if (age < minimumAge.count()) return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Not a lock of the book: closing this descriptor costs no one a lock it relies on.
    const bool dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(name.constData()) == 0;
    ::close(fd);
    return dead;
#else
    Q_UNUSED(path);
    Q_UNUSED(minimumAge);
    return false;
#endif
}

}  // namespace pelikon
