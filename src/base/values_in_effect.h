#pragma once

#include <QObject>
#include <QString>

namespace pelikon {

class SettingsStore;

// The gateway address, login and password the running program uses. They are loaded from the
// store once per run and may then differ from what is stored: the settings dialog edits them
// directly (an edit takes effect at once, OK or not) and a successful manual sign-in sets them.
class ValuesInEffect : public QObject {
    Q_OBJECT
  public:
    explicit ValuesInEffect(QObject* parent = nullptr);

    // Reads `web` (default: the service's address), `login` and `pasw` from section "pelko".
    void load(const SettingsStore& store);

    const QString& gatewayAddress() const { return gatewayAddress_; }
    const QString& login() const { return login_; }
    const QString& password() const { return password_; }

    void setGatewayAddress(const QString& value);
    void setLogin(const QString& value);
    void setPassword(const QString& value);

  Q_SIGNALS:
    void gatewayAddressChanged(const QString& value);
    void loginChanged(const QString& value);
    void passwordChanged(const QString& value);

  private:
    QString gatewayAddress_;
    QString login_;
    QString password_;
};

// Name of the settings section the program uses.
inline constexpr char kSection[] = "pelko";
inline QString settingsSection() {
    return QString::fromLatin1(kSection);
}

}  // namespace pelikon
