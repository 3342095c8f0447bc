#include "contacts/ui/search_dialog.h"

#include "widgets/window_shell.h"

namespace pelikon {

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm7"), QStringLiteral("Поиск контакта"));
}

}  // namespace pelikon
