#pragma once

#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

namespace pelikon {

// Passwords kept in the system keyring (Secret Service, Credential Manager, Keychain) through
// QtKeychain. Each call waits for the keyring, but never longer than the time limit: a keyring
// that does not answer counts as absent, so the program cannot hang on it.
class PasswordVault {
  public:
    enum class Status {
        Ok,
        NotFound,  // the keyring answered and holds no such entry
        Failed,    // the keyring refused or is not there
        TimedOut,  // no answer within the time limit
    };

    struct Result {
        Status status = Status::Failed;
        QString password;  // what a successful read found
        QString reason;    // the keyring's own explanation of a failure
        bool ok() const { return status == Status::Ok; }
    };

    // `readDirectly`: a read asks the Secret Service first, over Qt's D-Bus connection
    // (secret_service.h), and QtKeychain only when that gives no plain answer.
    PasswordVault(QString service, std::chrono::milliseconds timeout, bool readDirectly = false);

    Result read(const QString& key) const;
    // A write that runs out of time may still land when the keyring answers later; the entry
    // then holds the new password. A write that fails leaves the entry as it was.
    Result write(const QString& key, const QString& password);
    Result remove(const QString& key);

  private:
    QString service_;
    std::chrono::milliseconds timeout_;
    bool readDirectly_ = false;
};

// Passwords kept by this process alone, in memory and never on disk, gone when it ends. For a
// profile whose password the program made itself and makes anew when it is gone (the demo's):
// where no keyring answers, it still signs in by itself for the rest of the run.
class PasswordMemory {
  public:
    std::optional<QString> find(const QString& key) const;
    void keep(const QString& key, const QString& password);
    void forget(const QString& key);

  private:
    QHash<QString, QString> passwords_;
};

}  // namespace pelikon
