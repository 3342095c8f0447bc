#pragma once

#include <QString>
#include <chrono>

namespace pelikon {

// Removes the lock file `path` that QLockFile (QSettings' save among its users) left behind
// when its process was killed, if no live process holds it. A process killed between making
// the file and writing its name into it leaves it empty, and QLockFile then waits its whole
// stale time (30 s) before it dares to take it: every save of the settings would hang that long.
//
// QLockFile's holder keeps a flock() on the file, taken right after making it; a file nobody
// holds that way and at least `minimumAge` old is dead. A younger one is left to its maker for
// that long (this waits, at most `minimumAge`), then looked at again: a save right after a
// crash waits a moment, not 30 s. True when it was removed. Elsewhere than on Unix QLockFile
// manages without help: always false there.
bool removeDeadLockFile(const QString& path,
                        std::chrono::milliseconds minimumAge = std::chrono::milliseconds(200));

}  // namespace pelikon
