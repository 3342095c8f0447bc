#pragma once

#include <QString>
#include <functional>

namespace pelikon {

// What the send dialog needs from the main window.
struct SendContext {
    // The signed-in login: the caption of the main window's login label ("не подключен" before
    // the first sign-in).
    std::function<QString()> signedInLogin;
    // Shows a successful sign-in's login and balance line in the main window and the tray hint.
    std::function<void(const QString& login, const QString& balanceText)> showAccount;
};

}  // namespace pelikon
