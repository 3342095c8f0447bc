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

// `inserted` as it goes between `before` and `after` in the text being written, so that it is
// not glued to the words around it: a space (a line break for a text of several lines) is put
// where it would touch the text before it or a word after it. Nothing is added at the text's
// start or end, beside a blank, or before the punctuation that follows.
QString SeparatedInsertion(const QString& before, const QString& inserted, const QString& after);

}  // namespace pelikon
