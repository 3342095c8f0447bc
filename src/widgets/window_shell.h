#pragma once

#include <QString>

class QDialog;

namespace pelikon {

// Gives a window that does not do its work yet its name, caption and a note saying so, with a
// button to close it, so the commands that open it already lead somewhere.
void setUpUnfinishedWindow(QDialog& window, const QString& objectName, const QString& caption);

}  // namespace pelikon
