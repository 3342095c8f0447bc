#pragma once

#include <QDateTime>
#include <optional>

#include "base/clock.h"
#include "messaging/core/quiet_hours.h"
#include "messaging/core/send_operation.h"

class QWidget;

namespace pelikon {

class ContactBook;

// "Отправить позже...": plans `order` for the outbox, asks the time over `window` (or takes
// `at`) and puts it there, then says when it goes. A mailing given a time inside quiet hours is
// offered their end. False when nothing was put off: a message that could not go later (told),
// or no time chosen.
bool putOff(QWidget* window, ContactBook& book, SendOrder order, const Clock& clock,
            const QuietHours& quiet, std::optional<QDateTime> at = std::nullopt);

// A mailing started by hand inside quiet hours asks once: send it now, put it off until they
// end (into the outbox), or cancel. SendNow at once outside quiet hours or for one recipient.
enum class QuietChoice { SendNow, PutOff, Cancelled };
QuietChoice askInQuietHours(QWidget* window, ContactBook& book, const SendOrder& order,
                            const Clock& clock, const QuietHours& quiet);

}  // namespace pelikon
