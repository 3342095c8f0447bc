#pragma once

#include <functional>
#include <memory>

#include "app/main_window.h"
#include "base/clock.h"
#include "base/program_objects.h"
#include "base/program_profile.h"
#include "base/settings_store.h"
#include "program/program_core.h"

namespace pelikon {

class ScheduledSending;

// The program core and all ten windows on it, created once at start in their fixed order and
// kept until the program ends: the core's objects first (the book read meanwhile on a thread),
// then the main window and the dialogs, each receiving the objects.
class ProgramWindows {
  public:
    // The core's options (the book, the settings, the profile, its preparation) and the
    // windows' own.
    struct Options : ProgramCore::Options {
        TForm1::Options main;
        // Where the desktop has no tray, shows the main window as soon as it is made, before
        // the dialogs and the keyring read: the program appears while the rest is made. The
        // program sets it; made without it, the windows show nothing until start().
        bool mainWindowFirst = false;
        // The time the outbox goes by; tests hand in their own.
        Clock clock;
    };

    // Creates the core and the windows; a contact book that cannot be opened raises BookError
    // (its text names the file), a failed preparation its own Error.
    explicit ProgramWindows(Options options);
    ~ProgramWindows();

    TForm1& main() { return *form1_; }
    const ProgramDialogs& dialogs() const { return dialogs_; }
    // The process-wide objects every window receives.
    const ProgramObjects& objects() const { return core_->objects(); }

    // The running state: the tray icon, the main window only where there is no tray, the
    // start-up timer whose first tick signs in, and the outbox's sending.
    void start();
    ScheduledSending& scheduledSending() { return *scheduled_; }

  private:
    std::unique_ptr<ProgramCore> core_;
    std::unique_ptr<ScheduledSending> scheduled_;  // made with the windows, kept after them
    // Last, so the windows go before the objects they use.
    std::unique_ptr<TForm1> form1_;
    ProgramDialogs dialogs_;
};

}  // namespace pelikon
