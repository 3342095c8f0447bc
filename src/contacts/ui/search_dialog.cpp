#include "contacts/ui/search_dialog.h"

#include "app/seams/window_shell.h"

namespace pelikon {

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm7"), QStringLiteral("Поиск контакта"));
}

}  // namespace pelikon
