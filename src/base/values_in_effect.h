#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace pelikon {

class SettingsStore;

// The gateway address, login and password the running program uses. They are loaded from the
// store once per run and may then differ from what is stored: the settings dialog edits them
// directly (an edit takes effect at once, OK or not) and a successful manual sign-in sets them.
class ValuesInEffect : public QObject {
    Q_OBJECT
  public:
    explicit ValuesInEffect(QObject* parent = nullptr);

    // Reads the gateway address, login and password from the store, each on its own: a value
    // the store cannot read keeps what is in effect and its error's text is returned, in the
    // order of the values, so one unreadable value costs only itself.
    QStringList load(const SettingsStore& store);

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

}  // namespace pelikon
