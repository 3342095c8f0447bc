#pragma once

#include <QTemporaryDir>

#include "app/program_windows.h"
#include "support/temp_env.h"

namespace pelikon::test {

// The program's windows as a test starts them: the contact book in `data`, a keyring service
// of the test's own, and a tray to hide in.
inline ProgramWindows::Options windowOptionsIn(const QTemporaryDir& data) {
    ProgramWindows::Options options;
    options.databasePath = data.filePath(QStringLiteral("pelko.lst"));
    options.settings.keyringService = uniqueKeyringService();
    options.main.trayAvailable = true;
    return options;
}

}  // namespace pelikon::test
