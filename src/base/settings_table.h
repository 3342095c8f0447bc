#pragma once

#include <QLatin1String>
#include <QString>

#include "pelikon/build_config.h"

namespace pelikon {

// A value in the program's settings section: its name there and the default a missing or
// unreadable value gives. Every reader and writer goes through these entries, so a name or a
// default is written once, here.
struct TextSetting {
    QLatin1String name;
    const char* def;  // UTF-8
    QString defaultValue() const { return QString::fromUtf8(def); }
};
struct IntegerSetting {
    QLatin1String name;
    int def;
};
struct BoolSetting {
    QLatin1String name;
    bool def;
};
// A value kept in the system keyring, the settings file holding only a marker in its place.
// A type of its own so that the store's overload for it, not the name, picks the keyring. A
// missing value reads as empty.
struct SecretSetting {
    QLatin1String name;
};

namespace settings {

// The section under the organisation that holds every value below.
inline constexpr QLatin1String kSection{"pelko"};

// The gateway address in effect at the next start.
inline constexpr TextSetting kWeb{QLatin1String("web"), build::kServiceUrl};
inline constexpr TextSetting kLogin{QLatin1String("login"), ""};
inline constexpr SecretSetting kPassword{QLatin1String("pasw")};
// Ask for the password at every start instead of signing in with the stored one.
inline constexpr BoolSetting kAskPassword{QLatin1String("enter"), false};
// Kept and shown, with no effect of its own.
inline constexpr BoolSetting kUpdate{QLatin1String("update"), true};
// The position of the selected sender name, counted from 1.
inline constexpr IntegerSetting kSender{QLatin1String("ot"), 1};
// Warn once the balance falls below this many messages; 0 never warns.
inline constexpr IntegerSetting kLowBalance{QLatin1String("lowBalance"), 50};
// Sends to more than one recipient wait from `quietFrom` until `quietUntil` on the user's clock
// ("HH:mm"); off until the user turns it on.
inline constexpr BoolSetting kQuietHours{QLatin1String("quietHours"), false};
inline constexpr TextSetting kQuietFrom{QLatin1String("quietFrom"), "21:00"};
inline constexpr TextSetting kQuietUntil{QLatin1String("quietUntil"), "09:00"};
// The main window's size; the defaults are also its minimum.
inline constexpr IntegerSetting kWidth{QLatin1String("Width"), 322};
inline constexpr IntegerSetting kHeight{QLatin1String("Height"), 248};

// The demo profile only: its settings and contact book have been seeded.
inline constexpr BoolSetting kDemoSeeded{QLatin1String("seeded"), false};

}  // namespace settings
}  // namespace pelikon
