#include "app/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "app/app_log.h"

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

}  // namespace

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent),
      serverName_(serverNameFor(directory)),
      lock_(QDir(directory).filePath(QStringLiteral("pelikon.lock"))) {
    QDir().mkpath(directory);
    // Only a lock whose process has gone counts as stale, never an old but live one.
    lock_.setStaleLockTime(0);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() {
    server_.close();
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
    // A socket left by a crashed instance would make listen() fail.
    QLocalServer::removeServer(serverName_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(serverName_))
        qCInfo(lcApp).noquote() << "single instance: not listening:" << server_.errorString();
    return true;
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

}  // namespace pelikon
