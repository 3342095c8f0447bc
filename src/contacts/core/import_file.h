#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace pelikon {

// The one way an import source is read, for the windows and the command line alike: never more
// than kImportFileLimit + 1 bytes, whatever size the source claims (a file of /proc reports 0,
// a file may grow while it is read), so that nothing fills the memory.

// The bytes of the regular file at `path`. Throws Error, naming the path in words a user
// understands, when the file is one of the book's own (`bookPath`: checked without opening
// it), is missing or unreadable, is larger than the limit, or is no regular file at all: a
// folder, a device (/dev/zero never ends), a pipe (which would wait for a writer) or a socket
// is refused before anything is read.
QByteArray readImportFile(const QString& path, const QString& bookPath);

// The bytes of a stream already open (standard input), up to its end. Throws Error, naming the
// stream as `name` ("Стандартный ввод"), when it holds more than the limit or cannot be read.
QByteArray readImportStream(QIODevice& stream, const QString& name);

}  // namespace pelikon
