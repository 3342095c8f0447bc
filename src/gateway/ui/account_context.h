#pragma once

#include <functional>

namespace pelikon {

// What the account window does to the main window.
struct AccountContext {
    // Disables or enables the tray commands that must wait while the account dialog is up.
    std::function<void(bool enabled)> setTrayCommandsEnabled;
    // Ends the program, as "Завершить работу" does.
    std::function<void()> endProgram;
};

}  // namespace pelikon
