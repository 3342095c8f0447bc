// The demo's own profile: a settings section, a keyring entry and a folder of its own, so trying
// the program never reads or touches the user's real settings, password or contacts.
#pragma once

#include <QLatin1String>
#include <QString>
#include <vector>

#include "base/program_objects.h"
#include "base/settings_store.h"
#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::demo {

inline constexpr QLatin1String kSection{"pelko-demo"};
// On the reserved domain: no mail could ever reach a real person.
inline constexpr char kLogin[] = "demo@pelikon.example";
inline constexpr long long kBalance = 500;
inline constexpr char kColleague[] = "kollega@pelikon.example";
inline constexpr char kGroupWithEveryone[] = "Постоянные клиенты";

// Where the demo keeps its files; `base` is the per-user data folder (empty: the default).
struct Paths {
    QString folder;     // <base>/demo
    QString book;       // <folder>/pelko.lst
    QString autostart;  // <folder>/autostart: the demo's autostart entry starts nothing
    static Paths under(const QString& base = {});
};

// The settings store of the demo profile. Where no keyring answers, the demo's password is
// kept in memory for the run: the demo's service knows its accounts only as long anyway.
SettingsStore::Options storeOptions(const Paths& paths);

// The demo's service before the profile's accounts are known: a colleague's account to transfer
// to, three sender names, a price written in the user's regional format (as the real service
// writes it for the user), a commission, and no mail printed.
emulator::Config serviceConfig();

struct Prepared {
    std::vector<emulator::Account> accounts;  // the demo account first
    bool firstRun = false;                    // the profile was seeded just now
    // The demo account's password was made just now, in a profile signed in with it: nobody
    // has seen it yet.
    bool passwordMade = false;
};

// Makes a profile ready for a demo run against the gateway at `address` and returns the
// accounts that service must know. The first time (and after a reset) it seeds the settings and
// the book: the demo account, the first sender name, three groups and a dozen contacts whose
// numbers no real phone has. Every time it points the stored gateway address at `address`.
// The demo account's password is random, kept in the demo's keyring entry (or for the run only,
// where no keyring answers) and made anew when that entry is gone; its balance starts at
// kBalance each run. An account the user registered and signed in with in an earlier run is
// known again with its stored password (balance 0). Raises Error (the store's or the book's)
// when the profile cannot be read or written.
Prepared prepare(const ProgramObjects& objects, const QString& address);

// Removes the demo profile: the settings file and keyring entry of `store`, and the folder.
// Raises Error naming what stays.
void reset(SettingsStore& store, const Paths& paths);

// A fresh password for the demo account: 12 letters and digits from the system's generator.
QString newPassword();

}  // namespace pelikon::demo
