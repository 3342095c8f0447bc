#pragma once

#include <QString>

#include "base/store_error.h"

namespace pelikon {

// The per-user entry that starts the program with the user's desktop. Windows: the value
// "pelko" of HKCU\...\CurrentVersion\Run, the quoted program path when on, empty data when off.
// Elsewhere: the XDG autostart entry "pelko.desktop", kept with Hidden=true when off. Either
// way the entry is never removed, only switched off.
class Autostart {
  public:
    // `programPath`: the program to start; empty means this executable. `entryDir`: folder of
    // the XDG entry; empty means the user's <XDG config>/autostart. Unused on Windows.
    Autostart(QString programPath, QString entryDir);

    bool isOn() const;
    // Raises StoreError naming the entry when it cannot be written.
    void set(bool on);

  private:
    QString programPath_;
    QString entryDir_;
};

}  // namespace pelikon
