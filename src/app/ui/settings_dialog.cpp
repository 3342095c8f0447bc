/*
 * Hands the new dialog to setUpUnfinishedWindow with a name and a title.
 */
#include "app/ui/settings_dialog.h"

#include "app/seams/window_shell.h"

namespace pelikon {

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm4"), QStringLiteral("Настройки"));
}

}  // namespace pelikon
