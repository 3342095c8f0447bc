#pragma once

#include <memory>

#include "app/main_window.h"
#include "base/program_objects.h"

namespace pelikon {

// All ten windows of the program, created once at start in their fixed order and kept until
// the program ends: the main window first (it opens the contact book and the settings store
// that the others read at their creation), then the dialogs.
class ProgramWindows {
  public:
    // Creates the windows; a contact book that cannot be opened raises BookError.
    explicit ProgramWindows(TForm1::Options options);
    ~ProgramWindows();

    TForm1& main() { return *form1_; }
    // The process-wide objects every window receives.
    const ProgramObjects& objects() const { return *objects_; }
    const ProgramDialogs& dialogs() const { return dialogs_; }

    // The running state right after creation: the tray icon, and the main window only where
    // there is no tray.
    void showAtStart();

  private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<ProgramObjects> objects_;
    ProgramDialogs dialogs_;
};

}  // namespace pelikon
