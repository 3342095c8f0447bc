#pragma once

#include <QString>
#include <QStringList>

namespace pelikon {

struct StartupOptions {
    // The contact book to open; empty means the per-user default.
    QString databasePath;
};

// Reads the program's command line: --help and --version print and end the process, --database
// PATH names the contact book. An unknown option is reported and ends the process too.
StartupOptions parseStartupOptions(const QStringList& arguments);

}  // namespace pelikon
