#pragma once

#include <QDialog>

#include "base/clock.h"
#include "messaging/core/outbox.h"

class QCheckBox;
class QDateTimeEdit;
class QPlainTextEdit;

namespace pelikon {

// "Изменение сообщения": a message of the outbox, nothing of which has gone yet, with a new time,
// text or transliteration for the same recipients. The text is checked as the send dialog
// would check it; a problem is explained and the dialog stays open.
class OutboxEditDialog : public QDialog {
    Q_OBJECT
  public:
    OutboxEditDialog(const OutboxEntry& entry, Clock clock, QWidget* parent = nullptr);

    // The message as edited, with its requests made anew, once accepted.
    const OutboxEntry& edited() const { return edited_; }

    void accept() override;

  private:
    void buildLayout();

    Clock clock_;
    OutboxEntry original_;
    OutboxEntry edited_;
    QDateTimeEdit* When = nullptr;
    QPlainTextEdit* Text = nullptr;
    QCheckBox* Translit = nullptr;
};

}  // namespace pelikon
