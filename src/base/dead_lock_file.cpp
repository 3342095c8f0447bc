#include "base/dead_lock_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace pelikon {

bool removeDeadLockFile(const QString& path, std::chrono::milliseconds minimumAge) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    for (int look = 0; look < 2; ++look) {
        const QFileInfo info(path);
        if (!info.exists()) return false;
        const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        // Not a lock of the book: closing this descriptor costs no one a lock it relies on.
        const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool dead = unheld && age >= minimumAge.count() && ::unlink(name.constData()) == 0;
        ::close(fd);
        if (dead) return true;
        if (!unheld || look > 0) return false;
        // Young and unheld: its maker may be between making it and locking it.
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(minimumAge.count() - age, 0)));
    }
    return false;
#else
    Q_UNUSED(path);
    Q_UNUSED(minimumAge);
    return false;
#endif
}

}  // namespace pelikon
