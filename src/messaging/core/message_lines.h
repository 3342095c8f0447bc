#pragma once

#include <QString>
#include <QStringList>

namespace pelikon {

// The editor's text as its lines. CR LF, a lone CR, LF and the Unicode line and paragraph
// separators each end one line, so a pasted Windows line break counts once. Display wrapping
// is not a line break. An empty text has no lines.
QStringList SplitLines(const QString& text);

// The one-line message text: the lines in order, a space in front of each line except while
// nothing has been written yet. So each line break becomes one space, empty lines at the start
// vanish, and an empty line in the middle or at the end leaves its space.
QString JoinLines(const QStringList& lines);

}  // namespace pelikon
