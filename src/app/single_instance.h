#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#ifdef Q_OS_UNIX
class QSocketNotifier;
#else
#include <QLocalServer>
#endif

namespace pelikon {

// One running program per user: the first start holds a lock file and listens on a local
// socket; a later start finds the lock taken, asks the running one to bring its main window
// forward, and ends without creating anything.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `directory` holds the lock and the socket; it must be private to the user.
    explicit SingleInstance(const QString& directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder (XDG_RUNTIME_DIR on Linux).
    static QString defaultDirectory();

    // True when this process is now the running instance. False when another one runs; it has
    // been asked to come forward.
    bool claim();

  Q_SIGNALS:
    // A later start asked this instance to show itself.
    void activationRequested();

  private:
    bool listen();
    void notifyRunningInstance();
    void acceptConnections();

    QString serverName_;
    QLockFile lock_;
#ifdef Q_OS_UNIX
    // A Unix socket of our own rather than QLocalServer: Qt's network module brings Kerberos
    // and libproxy into the program, about a megabyte, for one line from a later start.
    int listener_ = -1;
    QSocketNotifier* incoming_ = nullptr;
#else
    QLocalServer server_;
#endif
};

}  // namespace pelikon
