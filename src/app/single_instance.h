#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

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
    void notifyRunningInstance();
    void acceptConnections();

    QString serverName_;
    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace pelikon
