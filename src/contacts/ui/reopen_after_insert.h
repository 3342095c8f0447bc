#pragma once

#include <QString>

class QWidget;

namespace pelikon {

class ContactBook;

// Reopens the contact cursor after a dialog has added a row. The row is in the book whatever
// happens here, so the dialog closes all the same (or "ОК" would add the row again); a failure
// is told in the standard error box as exactly that: `added` (what went in, "Группа добавлена")
// and that the list could not be reloaded, with the engine's text.
void reopenAfterInsert(QWidget* parent, ContactBook& book, const QString& added);

}  // namespace pelikon
