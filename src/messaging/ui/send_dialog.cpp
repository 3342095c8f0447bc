#include "messaging/ui/send_dialog.h"

#include "widgets/window_shell.h"

namespace pelikon {

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm5"), QStringLiteral("Отправка SMS"));
}

}  // namespace pelikon
