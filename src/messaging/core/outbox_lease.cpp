#include "messaging/core/outbox_lease.h"

#include <QFile>

#include "messaging/core/messaging_log.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#else
#include <QLockFile>
#endif

namespace pelikon {

#ifdef Q_OS_UNIX
struct LockBesideBook::Private {
    QString file;
    int fd = -1;

    bool lock(int operation) {
        if (fd >= 0) return true;
        const QByteArray name = QFile::encodeName(file);
        const int opened = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (opened < 0) {
            qCWarning(lcMessaging) << "lock file not opened:" << std::strerror(errno);
            return false;
        }
        int result = 0;
        do {
            result = ::flock(opened, operation);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            if (errno != EWOULDBLOCK)
                qCWarning(lcMessaging) << "lock not taken:" << std::strerror(errno);
            ::close(opened);
            return false;
        }
        fd = opened;
        return true;
    }
};

bool LockBesideBook::tryExclusive() {
    return d->lock(LOCK_EX | LOCK_NB);
}

bool LockBesideBook::shared() {
    return d->lock(LOCK_SH);
}

void LockBesideBook::release() {
    if (d->fd < 0) return;
    // The file stays: removing it could let one program lock the old file while another makes
    // a new one, and both would go on.
    ::flock(d->fd, LOCK_UN);
    ::close(d->fd);
    d->fd = -1;
}

bool LockBesideBook::held() const {
    return d->fd >= 0;
}
#else
// Elsewhere a lock file that names its process; one whose process has gone counts as free.
// It has no shared mode: there a send made now is not guarded against another program's
// recovery, which relies on the outbox's lease alone.
struct LockBesideBook::Private {
    QString file;
    std::unique_ptr<QLockFile> lock;
};

bool LockBesideBook::tryExclusive() {
    if (d->lock) return true;
    auto lock = std::make_unique<QLockFile>(d->file);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    d->lock = std::move(lock);
    return true;
}

bool LockBesideBook::shared() {
    return false;
}

void LockBesideBook::release() {
    d->lock.reset();
}

bool LockBesideBook::held() const {
    return d->lock != nullptr;
}
#endif

LockBesideBook::LockBesideBook(const QString& bookPath, const QString& suffix)
    : d(std::make_unique<Private>()) {
    d->file = bookPath + suffix;
}

LockBesideBook::~LockBesideBook() {
    release();
}

}  // namespace pelikon
