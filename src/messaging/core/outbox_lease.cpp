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
struct OutboxLease::Private {
    QString file;
    int fd = -1;
};

bool OutboxLease::tryTake() {
    if (d->fd >= 0) return true;
    const QByteArray name = QFile::encodeName(d->file);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcMessaging) << "outbox lease file not opened:" << std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            qCWarning(lcMessaging) << "outbox lease not taken:" << std::strerror(errno);
        ::close(fd);
        return false;
    }
    d->fd = fd;
    return true;
}

void OutboxLease::release() {
    if (d->fd < 0) return;
    // The file stays: removing it could let a sender lock the old file while another makes a
    // new one, and both would send.
    ::flock(d->fd, LOCK_UN);
    ::close(d->fd);
    d->fd = -1;
}

bool OutboxLease::held() const {
    return d->fd >= 0;
}
#else
// Elsewhere a lock file that names its process; one whose process has gone counts as free.
struct OutboxLease::Private {
    QString file;
    std::unique_ptr<QLockFile> lock;
};

bool OutboxLease::tryTake() {
    if (d->lock) return true;
    auto lock = std::make_unique<QLockFile>(d->file);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    d->lock = std::move(lock);
    return true;
}

void OutboxLease::release() {
    d->lock.reset();
}

bool OutboxLease::held() const {
    return d->lock != nullptr;
}
#endif

OutboxLease::OutboxLease(const QString& bookPath) : d(std::make_unique<Private>()) {
    d->file = fileFor(bookPath);
}

OutboxLease::~OutboxLease() {
    release();
}

QString OutboxLease::fileFor(const QString& bookPath) {
    return bookPath + QStringLiteral(".sender");
}

}  // namespace pelikon
