#include "contacts/ui/contact_dialog.h"

#include "widgets/window_shell.h"

namespace pelikon {

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm3"), QStringLiteral("Новый контакт"));
}

}  // namespace pelikon
