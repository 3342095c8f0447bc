#include "gateway/ui/transfer_dialog.h"

#include "app/seams/window_shell.h"

namespace pelikon {

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm8"), QStringLiteral("Перевод SMS"));
}

}  // namespace pelikon
