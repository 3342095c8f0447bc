#include "contacts/ui/history_window.h"

#include "widgets/window_shell.h"

namespace pelikon {

TForm9::TForm9(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm9"), QStringLiteral("История сообщений"));
}

}  // namespace pelikon
