#pragma once

#include <QStringList>

namespace pelikon::cli {

// Whether the arguments (the program's name first) name a command, wherever the options stand
// ("pelikon --demo balance", "pelikon balance --demo"): then the command line runs instead of
// the windows.
bool isCommand(const QStringList& arguments);

// Whether the first word that is no option nor an option's value names no command (a typing
// error: the windows take no such word).
bool namesUnknownCommand(const QStringList& arguments);

// Says that the first word names no command, with the list of commands (and with --json the
// document), and returns the usage status.
int refuseUnknownCommand(const QStringList& arguments);

// The commands' part of `pelikon --help`.
QString commandsHelp();

// Runs the command the arguments name, without a display, beside a running Pelikon, and
// returns the exit status.
int runCommand(int argc, char* argv[]);

}  // namespace pelikon::cli
