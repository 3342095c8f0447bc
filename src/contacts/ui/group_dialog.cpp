#include "contacts/ui/group_dialog.h"

#include "widgets/window_shell.h"

namespace pelikon {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm2"),
                          QStringLiteral("Создание группы контактов"));
}

}  // namespace pelikon
