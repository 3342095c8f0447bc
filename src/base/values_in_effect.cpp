#include "base/values_in_effect.h"

#include "base/settings_store.h"
#include "pelikon/build_config.h"

namespace pelikon {

ValuesInEffect::ValuesInEffect(QObject* parent)
    : QObject(parent), gatewayAddress_(QString::fromUtf8(build::kServiceUrl)) {}

void ValuesInEffect::load(const SettingsStore& store) {
    const QString section = settingsSection();
    setGatewayAddress(
        store.ReadString(section, QStringLiteral("web"), QString::fromUtf8(build::kServiceUrl)));
    setLogin(store.ReadString(section, QStringLiteral("login"), QString()));
    setPassword(store.ReadString(section, QStringLiteral("pasw"), QString()));
}

void ValuesInEffect::setGatewayAddress(const QString& value) {
    if (value == gatewayAddress_) return;
    gatewayAddress_ = value;
    Q_EMIT gatewayAddressChanged(value);
}

void ValuesInEffect::setLogin(const QString& value) {
    if (value == login_) return;
    login_ = value;
    Q_EMIT loginChanged(value);
}

void ValuesInEffect::setPassword(const QString& value) {
    if (value == password_) return;
    password_ = value;
    Q_EMIT passwordChanged(value);
}

}  // namespace pelikon
