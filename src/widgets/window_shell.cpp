/*
 * Fills the caller's dialog with a wrapped note above a single close button; the widgets become
 * children of the dialog through Qt's parent ownership, so they are deleted with it.
 */
#include "widgets/window_shell.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelikon {

void setUpUnfinishedWindow(QDialog& window, const QString& objectName, const QString& caption) {
    window.setObjectName(objectName);
    window.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&window);
    auto* note = new QLabel(QStringLiteral("Этот раздел появится в следующей версии программы."));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(&window);
    QPushButton* close =
        buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    // The reject role makes the box emit rejected(), so the button ends the dialog just as Escape
    // does.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace pelikon
