#include "gateway/ui/sign_in_dialog.h"

#include "app/seams/window_shell.h"

namespace pelikon {

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm6"), QStringLiteral("Авторизация"));
}

}  // namespace pelikon
