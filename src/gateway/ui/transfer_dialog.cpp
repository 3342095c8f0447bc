#include "gateway/ui/transfer_dialog.h"

#include "widgets/window_shell.h"

namespace pelikon {

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm8"), QStringLiteral("Перевод SMS"));
}

}  // namespace pelikon
