#pragma once

#include <QDateTime>
#include <QDialog>
#include <optional>

#include "base/clock.h"
#include "messaging/core/send_time.h"

class QDateTimeEdit;

namespace pelikon {

// The date and time field of the windows that put a message off: the user's clock, to the
// minute, with a calendar, nothing before today. `initial` invalid: defaultSendTime().
QDateTimeEdit* makeSendTimeEdit(const Clock& clock, const QDateTime& initial, QWidget* parent);
// The field's time on the user's clock, or why it cannot be used.
SendTime sendTimeOf(const QDateTimeEdit& edit, const Clock& clock);

// "Отправить позже": asks when a message should go. A time that has passed, or that the clocks
// skip that night, is explained and the dialog stays open.
class SendTimeDialog : public QDialog {
    Q_OBJECT
  public:
    SendTimeDialog(Clock clock, const QDateTime& initial, QWidget* parent = nullptr);

    // The time chosen, once accepted.
    const QDateTime& chosen() const { return chosen_; }

    void accept() override;

    // Shows the dialog modally: the time chosen, or none when the user cancelled.
    static std::optional<QDateTime> askSendTime(QWidget* parent, const Clock& clock,
                                                const QDateTime& initial = {});

  private:
    Clock clock_;
    QDateTimeEdit* When = nullptr;
    QDateTime chosen_;
};

}  // namespace pelikon
