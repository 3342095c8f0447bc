#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QShowEvent;

namespace pelikon {

// The contact book's small dialogs (a new group, a new contact, the search): a fixed size, the
// windows' font, a place at the screen's right edge above the main window, and fields made
// ready (FormShow) whenever the program shows the dialog.
class ContactBookDialog : public QDialog {
    Q_OBJECT
  protected:
    // A tool window: thin caption with a close box.
    static constexpr Qt::WindowFlags kToolWindow =
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

    ContactBookDialog(const QString& objectName, const QString& title, QSize size,
                      Qt::WindowFlags flags, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    virtual void FormShow() = 0;
};

}  // namespace pelikon
