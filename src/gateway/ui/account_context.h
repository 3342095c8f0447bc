#pragma once

#include <QString>
#include <functional>

namespace pelikon {

class GatewayClient;
class SenderList;
class SettingsStore;
class ValuesInEffect;

// The process-wide objects the account windows work with, owned by the main window, and the
// way they show a signed-in account there.
struct AccountContext {
    GatewayClient& gateway;
    SettingsStore& settings;
    ValuesInEffect& values;
    SenderList& senders;
    // Shows the login and the balance line in the main window and the tray hint.
    std::function<void(const QString& login, const QString& balanceText)> showAccount;
};

}  // namespace pelikon
