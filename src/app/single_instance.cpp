#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "app/app_log.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <optional>
#else
#include <QLocalSocket>
#endif

namespace pelikon {
namespace {

constexpr char kActivate[] = "activate\n";

QString serverNameFor(const QString& directory) {
#ifdef Q_OS_WIN
    // Pipe names are global on Windows: make the name the user's own.
    return QStringLiteral("pelikon-") + QString::number(qHash(QDir(directory).absolutePath()));
#else
    return QDir(directory).filePath(QStringLiteral("pelikon.socket"));
#endif
}

#ifdef Q_OS_UNIX
// The socket's address; nothing when the path does not fit one.
std::optional<sockaddr_un> addressOf(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.size() >= qsizetype(sizeof address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

}  // namespace

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent),
      serverName_(serverNameFor(directory)),
      lock_(QDir(directory).filePath(QStringLiteral("pelikon.lock"))) {
    QDir().mkpath(directory);
    // Only a lock whose process has gone counts as stale, never an old but live one.
    lock_.setStaleLockTime(0);
#ifndef Q_OS_UNIX
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
#endif
}

SingleInstance::~SingleInstance() {
#ifdef Q_OS_UNIX
    if (listener_ >= 0) {
        delete incoming_;
        ::close(listener_);
        QFile::remove(serverName_);
    }
#else
    server_.close();
#endif
    if (lock_.isLocked()) lock_.unlock();
}

QString SingleInstance::defaultDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("pelikon-") + qEnvironmentVariable("USER"));
    return dir;
}

bool SingleInstance::claim() {
    if (!lock_.tryLock(0)) {
        if (lock_.error() == QLockFile::LockFailedError) {
            notifyRunningInstance();
            return false;
        }
        // The folder is unusable (permissions, full disk): without a lock the rule cannot be
        // kept, and refusing to start would lock the user out, so this start goes on alone.
        qCInfo(lcApp).noquote() << "single instance: no lock in" << lock_.fileName() << "(error"
                                << int(lock_.error()) << "), starting alone";
        return true;
    }
    if (!listen()) qCInfo(lcApp) << "single instance: later starts cannot reach this one";
    return true;
}

#ifdef Q_OS_UNIX

bool SingleInstance::listen() {
    const std::optional<sockaddr_un> address = addressOf(serverName_);
    if (!address) {
        qCInfo(lcApp).noquote() << "single instance: socket path too long:" << serverName_;
        return false;
    }
    // A socket left by a crashed instance would make bind() fail; the lock says it is stale.
    ::unlink(address->sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        qCInfo(lcApp).noquote() << "single instance: not listening:" << lastError();
        if (fd >= 0) ::close(fd);
        return false;
    }
    listener_ = fd;
    incoming_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::notifyRunningInstance() {
    const std::optional<sockaddr_un> address = addressOf(serverName_);
    // The running instance may be between taking the lock and listening: try for a moment.
    for (int attempt = 0; address && attempt < 20; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            const bool sent = ::send(fd, kActivate, sizeof kActivate - 1, MSG_NOSIGNAL) ==
                              ssize_t(sizeof kActivate - 1);
            ::close(fd);
            if (sent) return;
        } else if (fd >= 0) {
            ::close(fd);
        }
        QThread::msleep(50);
    }
    qCInfo(lcApp) << "single instance: the running instance did not answer";
}

void SingleInstance::acceptConnections() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;  // none waiting (EAGAIN) or a failed one: the next comes anew
        // The line may still be on its way: read it as it comes, at most a line's length.
        auto* reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(reader, &QObject::destroyed, [fd] { ::close(fd); });
        connect(reader, &QSocketNotifier::activated, this,
                [this, reader, fd, line = QByteArray()]() mutable {
                    char chunk[sizeof kActivate];
                    const ssize_t got = ::read(fd, chunk, sizeof chunk);
                    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
                    if (got > 0) line.append(chunk, got);
                    if (got > 0 && line.size() < qsizetype(sizeof kActivate - 1)) return;
                    if (line == kActivate) Q_EMIT activationRequested();
                    reader->setEnabled(false);
                    reader->deleteLater();
                });
    }
}

#else

bool SingleInstance::listen() {
    // A socket left by a crashed instance would make listen() fail.
    QLocalServer::removeServer(serverName_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(serverName_)) return true;
    qCInfo(lcApp).noquote() << "single instance: not listening:" << server_.errorString();
    return false;
}

void SingleInstance::notifyRunningInstance() {
    // The running instance may be between taking the lock and listening: try for a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(250)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(50);
    }
    qCInfo(lcApp) << "single instance: the running instance did not answer";
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->canReadLine() && socket->readLine() == kActivate)
                Q_EMIT activationRequested();
        });
    }
}

#endif

}  // namespace pelikon
