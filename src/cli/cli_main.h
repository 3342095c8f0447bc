#pragma once

#include <QStringList>

namespace pelikon::cli {

// Whether the arguments (the program's name first) name a command: then the command line
// runs instead of the windows.
bool isCommand(const QStringList& arguments);

// Whether the first argument is a word that names no command (a typing error, not a window).
bool namesUnknownCommand(const QStringList& arguments);

// The commands' part of `pelikon --help`.
QString commandsHelp();

// Runs the command the arguments name, without a display, beside a running Pelikon, and
// returns the exit status.
int runCommand(int argc, char* argv[]);

}  // namespace pelikon::cli
