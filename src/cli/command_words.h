#pragma once

#include <QStringList>

namespace pelikon::cli {

// The words of a command line that are neither options nor an option's value, in order, the
// program's name left out: "pelikon --database x.lst contacts --json list" has the words
// "contacts" and "list". Options may stand anywhere, as in git or apt; a word after one that
// takes a value ("--database PATH", a window option such as "-platform NAME") is that value.
QStringList commandWords(const QStringList& arguments);

}  // namespace pelikon::cli
