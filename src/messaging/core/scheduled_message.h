#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "messaging/core/outbox.h"
#include "messaging/core/send_operation.h"

namespace pelikon {

// A message put off until `due`: the recipients as they are now, the text as it will go
// (transliterated, filled per person, escaped) in the requests that will carry it, and the SMS
// they take. The send dialog and the command line both make it here.
struct ScheduledMessage {
    std::optional<OutboxEntry> entry;
    QString problem;  // why it cannot be put off: no text, an unknown placeholder, a letter the
                      // gateway cannot carry
};
ScheduledMessage scheduleMessage(const SendOrder& order, const QDateTime& due);

// The message of the outbox that carries `plans`, the requests worked out for `order`, due at
// `due`: what scheduleMessage() keeps, and what a send made now writes before it leaves.
OutboxEntry outboxMessage(const SendOrder& order, const std::vector<SendPlan>& plans,
                          const QDateTime& due);

// A message of the outbox with a new text, switch and time, for the same recipients.
ScheduledMessage rescheduleMessage(const OutboxEntry& entry, const QString& typed, bool translit,
                                   const QDateTime& due);

// The requests still to send of a message, as the send dialog would make them for the account
// in effect now: the parts not yet sent, in order, without the numbers on the stop list as it
// is now (a number stopped after the message was written is left out all the same); the count
// follows. A part whose every number is stopped has no recipients left.
struct PendingPart {
    int partId = 0;
    SendPlan plan;
    int stopped = 0;  // numbers left out as stopped
};
std::vector<PendingPart> pendingParts(const OutboxEntry& entry, const QString& login,
                                      const QString& password, const QSet<QString>& stopList = {});

}  // namespace pelikon
