#pragma once

#include <functional>
#include <memory>

#include "app/main_window.h"
#include "base/clock.h"
#include "base/program_objects.h"
#include "base/program_profile.h"
#include "base/settings_store.h"

namespace pelikon {

class ContactBook;
class GatewayClient;
class ScheduledSending;
class SenderList;
class ValuesInEffect;

// The program's process-wide objects and all ten windows, created once at start in their fixed
// order and kept until the program ends: the contact book is opened first, then the settings
// store; then the main window and the dialogs, each receiving the objects.
class ProgramWindows {
  public:
    struct Options {
        QString databasePath;  // empty: the per-user default book
        SettingsStore::Options settings;
        TForm1::Options main;
        // Where the desktop has no tray, shows the main window as soon as it is made, before
        // the dialogs and the keyring read: the program appears while the rest is made. The
        // program sets it; made without it, the windows show nothing until start().
        bool mainWindowFirst = false;
        ProgramProfile profile;
        // Runs once the objects exist and before any window is made, so what it stores is what
        // the windows read (the demo seeds its profile here). An Error it raises ends the
        // construction like a book that cannot be opened.
        std::function<void(const ProgramObjects&)> prepare;
        // The time the outbox goes by; tests hand in their own.
        Clock clock;
    };

    // Creates the objects and the windows; a contact book that cannot be opened raises
    // BookError (its text names the file).
    explicit ProgramWindows(Options options);
    ~ProgramWindows();

    TForm1& main() { return *form1_; }
    const ProgramDialogs& dialogs() const { return dialogs_; }
    // The process-wide objects every window receives.
    const ProgramObjects& objects() const { return *objects_; }

    // The running state: the tray icon, the main window only where there is no tray, the
    // start-up timer whose first tick signs in, and the outbox's sending.
    void start();
    ScheduledSending& scheduledSending() { return *scheduled_; }

  private:
    ProgramProfile profile_;
    std::unique_ptr<ContactBook> book_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<ValuesInEffect> values_;
    std::unique_ptr<GatewayClient> gateway_;
    std::unique_ptr<SenderList> senders_;
    std::unique_ptr<ProgramObjects> objects_;
    std::unique_ptr<ScheduledSending> scheduled_;  // made with the windows, kept after them
    // Last, so the windows go before the objects they use.
    std::unique_ptr<TForm1> form1_;
    ProgramDialogs dialogs_;
};

}  // namespace pelikon
