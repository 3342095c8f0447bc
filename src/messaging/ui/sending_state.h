#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <optional>

#include "base/wait_cursor.h"
#include "widgets/look.h"

namespace pelikon {

class ContactBook;

// The send runs with the wait cursor and without its own button, so a second send cannot start
// while events are let through; both come back however the send ends. While it lasts, the
// progress panel is the send's (`sending`). A personal send goes without the wait cursor
// between its requests: its progress window's "Отмена" is there to be clicked.
class SendingState {
  public:
    SendingState(QPushButton& button, QLabel& progress, bool& sending, bool waitCursor = true)
        : button_(button), sending_(sending) {
        if (waitCursor) wait_.emplace();
        button_.setEnabled(false);
        sending_ = true;
        showAsWarning(progress, false);
        progress.setText(QStringLiteral("Отправка данных в SMS шлюз..."));
        QCoreApplication::processEvents();
    }
    ~SendingState() {
        sending_ = false;
        button_.setEnabled(true);
    }
    SendingState(const SendingState&) = delete;
    SendingState& operator=(const SendingState&) = delete;

  private:
    std::optional<WaitCursor> wait_;  // made first, restored last, after the button
    QPushButton& button_;
    bool& sending_;
};

// After messages were queued: a history that cannot be written, or only not shown, is reported
// as exactly that over `window`; the success is still the caller's to tell.
void reportHistory(QWidget* window, ContactBook& book, const QString& unrecorded);

}  // namespace pelikon
