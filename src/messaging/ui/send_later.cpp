#include "messaging/ui/send_later.h"

#include "messaging/core/outbox.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/core/send_time.h"
#include "messaging/ui/send_time_dialog.h"
#include "widgets/message_box.h"

namespace pelikon {

bool putOff(QWidget* window, ContactBook& book, SendOrder order, const Clock& clock) {
    if (order.recipients.count == 0 && order.recipients.stopped > 0) {
        showWarning(window, allStoppedText());
        return false;
    }
    // No password kept with a message put off: the one in effect at the hour is used.
    order.password.clear();
    // Planned once, before the time is asked: what could not go later is told first, and the
    // time changes nothing else of the message.
    ScheduledMessage message = scheduleMessage(order, defaultSendTime(clock));
    if (!message.entry) {
        showWarning(window, message.problem);
        return false;
    }
    const std::optional<QDateTime> due = SendTimeDialog::askSendTime(window, clock);
    if (!due) return false;
    message.entry->due = *due;
    Outbox(book).add(*message.entry);
    showInformation(window,
                    QStringLiteral("Сообщение запланировано на %1: %2, SMS: %3.\n"
                                   "Pelikon отправит его в это время, если будет "
                                   "запущен. Список — в «Запланированные сообщения».")
                        .arg(sendTimeText(message.entry->due, clock), message.entry->caption,
                             QString::number(message.entry->smsTotal)));
    return true;
}

}  // namespace pelikon
