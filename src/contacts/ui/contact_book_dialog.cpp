#include "contacts/ui/contact_book_dialog.h"

#include <QShowEvent>

#include "widgets/edge_placement.h"
#include "widgets/look.h"

namespace pelikon {
namespace {

// Room left under the dialog: it stands above the main window in the bottom right corner.
constexpr int kBottomGap = 300;

}  // namespace

ContactBookDialog::ContactBookDialog(const QString& objectName, const QString& title, QSize size,
                                     Qt::WindowFlags flags, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    // Given after the dialog is made, not to QDialog's constructor: made a tool window from the
    // start, it would lack Qt::WA_QuitOnClose, which the dialogs have always had.
    setWindowFlags(flags);
    setFixedSize(size);
    setFont(windowFont());
    placeAtRightEdge(*this, kBottomGap);
}

void ContactBookDialog::showEvent(QShowEvent* event) {
    // Only the program's own showing readies the fields, not the desktop restoring the window.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

}  // namespace pelikon
