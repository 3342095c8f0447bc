/*
 * Puts a message into the outbox instead of sending it, and settles what happens to a mailing that
 * falls into quiet hours. Both entry points meet in putOff(): called without a time it asks for
 * one through askTime(), while askInQuietHours() hands it the end of the quiet hours directly. The
 * message is planned before any time is asked for, and the outbox is touched only once a time is
 * settled. Each way out before that leaves the outbox as it was.
 */
#include "messaging/ui/send_later.h"

#include "messaging/core/outbox.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/core/send_time.h"
#include "messaging/ui/send_time_dialog.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

// The end is converted to the clock's zone before formatting: 05:00 UTC reads "08:00" in a zone
// three hours ahead. The date is left out to keep the button captions short; the question beside
// them gives the end through sendTimeText().
QString endText(const QDateTime& end, const Clock& clock) {
    return end.toTimeZone(clock.zone).toString(QStringLiteral("HH:mm"));
}

// The time the user picks; one inside quiet hours is offered their end, or picked again.
std::optional<QDateTime> askTime(QWidget* window, int recipients, const Clock& clock,
                                 const QuietHours& quiet) {
    for (;;) {
        const std::optional<QDateTime> due = SendTimeDialog::askSendTime(window, clock);
        // A cancelled time dialog leaves here too, as an empty result, so `due` is dereferenced
        // only when it holds a time.
        if (!due || !heldByQuietHours(quiet, recipients, *due, clock)) return due;
        const QDateTime end = quiet.endAfter(*due, clock);
        const BoxAnswer answer = askTwoWaysOrCancel(
            window,
            QStringLiteral("Время %1 попадает в тихие часы (%2): рассылка в это время не "
                           "отправляется. Отправить её в %3?")
                .arg(sendTimeText(*due, clock), quiet.text(), sendTimeText(end, clock)),
            QStringLiteral("Отправить в %1").arg(endText(end, clock)),
            QStringLiteral("Выбрать другое время"));
        // Yes stands for the first button and No for the second. No goes round the loop to a fresh
        // time dialog; anything else gives up the whole operation.
        if (answer == BoxAnswer::Yes) return end;
        if (answer != BoxAnswer::No) return std::nullopt;
    }
}

}  // namespace

// `order` is taken by value, so clearing the password below leaves the caller's order fit for an
// immediate send.
bool putOff(QWidget* window, ContactBook& book, SendOrder order, const Clock& clock,
            const QuietHours& quiet, std::optional<QDateTime> at) {
    // This case has its own explanation, so it is told apart before planning. An order with no
    // recipients and none stopped goes on to scheduleMessage().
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
    // A time given in `at` is taken as it is, without the time dialog or the quiet hours question.
    const std::optional<QDateTime> due =
        at ? at : askTime(window, order.recipients.count, clock, quiet);
    if (!due) return false;
    // Replaces the default time that was only needed for planning.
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

QuietChoice askInQuietHours(QWidget* window, ContactBook& book, const SendOrder& order,
                            const Clock& clock, const QuietHours& quiet) {
    // Read once, so that the check and the end offered refer to the same moment.
    const QDateTime now = clock.now();
    if (!heldByQuietHours(quiet, order.recipients.count, now, clock)) return QuietChoice::SendNow;
    const QDateTime end = quiet.endAfter(now, clock);
    const BoxAnswer answer =
        askTwoWaysOrCancel(window,
                           quietHoursNowText(quiet) +
                               QStringLiteral("\nОтправить рассылку сейчас или отложить её до %1?")
                                   .arg(sendTimeText(end, clock)),
                           QStringLiteral("Отправить сейчас"),
                           QStringLiteral("Отложить до %1").arg(endText(end, clock)));
    if (answer == BoxAnswer::Yes) return QuietChoice::SendNow;
    // putOff() can still return false here, for instance when the message cannot be scheduled.
    // That counts as cancelled, so the caller does not take it for permission to send now.
    if (answer == BoxAnswer::No && putOff(window, book, order, clock, quiet, end))
        return QuietChoice::PutOff;
    return QuietChoice::Cancelled;
}

}  // namespace pelikon
