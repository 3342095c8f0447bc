#pragma once

#include "base/clock.h"
#include "messaging/core/send_operation.h"

class QWidget;

namespace pelikon {

class ContactBook;

// "Отправить позже...": plans `order` for the outbox, asks the time over `window` and puts it
// there, then says when it goes. False when nothing was put off: a message that could not go
// later (told), or no time chosen.
bool putOff(QWidget* window, ContactBook& book, SendOrder order, const Clock& clock);

}  // namespace pelikon
