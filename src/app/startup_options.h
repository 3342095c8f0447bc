#pragma once

#include <QString>
#include <QStringList>

namespace pelikon {

struct StartupOptions {
    // The contact book to open; empty means the per-user default.
    QString databasePath;
    // Every Pelikon logging category on (see QT_LOGGING_RULES for finer choices).
    bool verbose = false;
    // The demo: its own profile and a gateway emulator inside the process.
    bool demo = false;
    // With demo: the demo profile is removed and seeded again.
    bool reset = false;
    // With demo: a run without windows on screen that signs in, sends to the demo group, finds
    // the message in the history and ends with the verdict as its exit status.
    bool selfCheck = false;
};

// What the program's command line asks for.
struct CommandLine {
    enum class Request {
        Run,      // start with `options`
        Help,     // print `text` (the usage) on stdout and end
        Version,  // print `text` on stdout and end
        Wrong,    // an unknown option or a missing value: print `text` on stderr and end
    };
    Request request = Request::Run;
    StartupOptions options;
    QString text;
};

// Reads a command line: --help (-h), --version (-v), --database PATH, --verbose, --demo with
// --reset and --self-check. Needs no
// application object, so help and version can be answered before the window system is reached;
// --help and
// --version win over anything else on the line, as the window system's own options (-platform
// and the like) are still on a raw command line and read as unknown here.
CommandLine readCommandLine(const QStringList& arguments);

}  // namespace pelikon
