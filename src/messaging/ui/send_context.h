#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "base/clock.h"

namespace pelikon {

// What the send dialog needs from the main window.
struct SendContext {
    // The signed-in login: the caption of the main window's login label ("не подключен" before
    // the first sign-in).
    std::function<QString()> signedInLogin;
    // Shows a successful sign-in's login and balance line in the main window and the tray hint.
    std::function<void(const QString& login, int balance)> showAccount;
    // The balance of the last successful sign-in, none before the first one.
    std::function<std::optional<int>()> knownBalance;
    // The user's clock, for a message put off.
    Clock clock;
    // A message was put off: the outbox's window and its sender look again.
    std::function<void()> scheduled;
};

}  // namespace pelikon
