#include "gateway/ui/buy_dialog.h"

#include "widgets/window_shell.h"

namespace pelikon {

TForm10::TForm10(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm10"), QStringLiteral("Покупка SMS"));
}

}  // namespace pelikon
