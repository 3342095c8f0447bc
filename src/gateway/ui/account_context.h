#pragma once

#include <QString>
#include <functional>

namespace pelikon {

class GatewayClient;
class SenderList;
class SettingsStore;
class ValuesInEffect;

// The process-wide objects the account windows work with, owned by the main window, and what
// they do to it.
struct AccountContext {
    GatewayClient& gateway;
    SettingsStore& settings;
    ValuesInEffect& values;
    SenderList& senders;
    // Shows the login and the balance line in the main window and the tray hint.
    std::function<void(const QString& login, const QString& balanceText)> showAccount;
    // Disables or enables the tray commands that must wait while the account dialog is up.
    std::function<void(bool enabled)> setTrayCommandsEnabled;
    // Ends the program, as "Завершить работу" does.
    std::function<void()> endProgram;
};

}  // namespace pelikon
