/*
 * Keeps the gateway address, login and password in use; load() fills them from the store through
 * the same setters that announce changes by signal.
 */
#include "base/values_in_effect.h"

#include "base/settings_store.h"

namespace pelikon {

ValuesInEffect::ValuesInEffect(QObject* parent)
    : QObject(parent), gatewayAddress_(settings::kWeb.defaultValue()) {}

QStringList ValuesInEffect::load(const SettingsStore& store) {
    QStringList errors;
    // Each read has its own try: a setting that raises StoreError keeps its current value, and the
    // rest still load.
    const auto read = [&](const auto& setting, void (ValuesInEffect::*set)(const QString&)) {
        try {
            (this->*set)(store.Read(setting));
        } catch (const StoreError& error) {
            errors << error.text();
        }
    };
    read(settings::kWeb, &ValuesInEffect::setGatewayAddress);
    read(settings::kLogin, &ValuesInEffect::setLogin);
    // A keyring that gives no password yields an empty string here, not an error.
    read(settings::kPassword, &ValuesInEffect::setPassword);
    return errors;
}

void ValuesInEffect::setGatewayAddress(const QString& value) {
    if (value == gatewayAddress_) return;
    // Stored before the signal, so a directly connected slot already finds the new value.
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
