#pragma once

#include <QString>
#include <functional>

namespace pelikon {

// What the account window does to the main window.
struct AccountContext {
    // Shows the login and the balance in the main window and the tray hint.
    std::function<void(const QString& login, int balance)> showAccount;
    // Disables or enables the tray commands that must wait while the account dialog is up.
    std::function<void(bool enabled)> setTrayCommandsEnabled;
    // Ends the program, as "Завершить работу" does.
    std::function<void()> endProgram;
};

}  // namespace pelikon
