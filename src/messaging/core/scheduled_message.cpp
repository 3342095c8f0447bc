/*
 * Turns a send order into an outbox entry, and an entry's unsent parts back into requests.
 * scheduleMessage() checks the order, plans its requests and hands them to outboxMessage();
 * rescheduleMessage() rebuilds an order from a stored entry and takes the same path, so the same
 * checks apply. pendingParts() works from the stored parts without planning the text again, and
 * needs the login and password from its caller because the entry is not given them. A refused
 * order comes back as a problem text without an entry.
 */
#include "messaging/core/scheduled_message.h"

#include "base/error.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/send_request.h"

namespace pelikon {
namespace {

OutboxPart partOf(const SendPlan& plan) {
    OutboxPart part;
    part.caption = plan.recipients.caption;
    part.numbers = plan.request.numbers;
    part.message = plan.request.message;
    part.smsCount = plan.smsTotal;
    return part;
}

// The recipients a message of the outbox was written for, as the send operation takes them.
Recipients recipientsOf(const OutboxEntry& entry) {
    Recipients recipients;
    recipients.group = entry.group;
    recipients.caption = entry.caption;
    recipients.count = int(entry.numbers.size());
    // Numbers and names are parallel lists; value() gives an empty name where the second list is
    // shorter.
    for (qsizetype i = 0; i < entry.numbers.size(); ++i) {
        recipients.numbers += entry.numbers[i] + u',';
        recipients.people.push_back({entry.numbers[i], entry.names.value(i)});
    }
    return recipients;
}

}  // namespace

ScheduledMessage scheduleMessage(const SendOrder& order, const QDateTime& due) {
    if (order.recipients.count <= 0) return {std::nullopt, QStringLiteral("Нет получателей.")};
    if (outgoingText(order.typed, order.translit).isEmpty())
        return {std::nullopt, QStringLiteral("Текст сообщения пуст.")};
    const PersonalTextCheck check = checkPersonalText(order.typed);
    if (!check.problem.isEmpty()) return {std::nullopt, check.problem};

    std::vector<SendPlan> plans;
    // A text with personal placeholders may need several plans, while any other text makes a
    // single plan for all the recipients together.
    if (check.personal) {
        PersonalPlan personal = planPersonalSend(order);
        if (!personal.problem.isEmpty()) return {std::nullopt, personal.problem};
        plans = std::move(personal.parts);
    } else {
        plans.push_back(planSend(order));
    }
    for (const SendPlan& plan : plans) {
        // A letter the gateway's encoding cannot carry is found now, not at the send hour.
        try {
            // The result is dropped: the call is made only for the Error it may throw, whose text
            // becomes the problem.
            sendRequestAddress(QStringLiteral("http://localhost/"), plan.request);
        } catch (const Error& error) {
            return {std::nullopt, error.text()};
        }
    }
    return {outboxMessage(order, plans, due), {}};
}

OutboxEntry outboxMessage(const SendOrder& order, const std::vector<SendPlan>& plans,
                          const QDateTime& due) {
    OutboxEntry entry;
    entry.due = due;
    entry.caption = order.recipients.caption;
    entry.group = order.recipients.group;
    // Both lists grow in step, so one index means the same person in each; recipientsOf() relies
    // on this.
    for (const Recipient& person : order.recipients.people) {
        entry.numbers << person.number;
        entry.names << person.name;
    }
    entry.typed = order.typed;
    entry.translit = order.translit;
    entry.sender = order.sender;
    for (const SendPlan& plan : plans) {
        entry.parts.push_back(partOf(plan));
        entry.smsTotal += plan.smsTotal;
    }
    return entry;
}

ScheduledMessage rescheduleMessage(const OutboxEntry& entry, const QString& typed, bool translit,
                                   const QDateTime& due) {
    // The two empty fields are the login and password, which pendingParts() takes when the message
    // is to go.
    ScheduledMessage again =
        scheduleMessage({recipientsOf(entry), typed, translit, {}, {}, entry.sender}, due);
    if (again.entry) again.entry->id = entry.id;
    return again;
}

std::vector<PendingPart> pendingParts(const OutboxEntry& entry, const QString& login,
                                      const QString& password, const QSet<QString>& stopList) {
    std::vector<PendingPart> pending;
    for (const OutboxPart& part : entry.parts) {
        // Only Sent is skipped: a part in any other state is returned.
        if (part.state == OutboxState::Sent) continue;
        Recipients recipients;
        recipients.caption = part.caption;
        // Stored numbers end with a comma, so "79161234567," would otherwise yield a second, empty
        // recipient.
        for (const QString& number : part.numbers.split(u',', Qt::SkipEmptyParts))
            recipients.people.push_back({number, {}});
        // Set before leaveOutStopped(), which rewrites this string only when it leaves someone
        // out.
        recipients.numbers = part.numbers;
        recipients.count = int(recipients.people.size());
        // Taken before the stopped numbers go, as the stored SMS count covers them too: 6 SMS for
        // 3 people with 1 stopped is 6 / 3 * 2 = 4.
        const int written = recipients.count;
        const int stopped = leaveOutStopped(recipients, stopList);
        // The count is per recipient times recipients: it follows the numbers left.
        const qint64 smsCount =
            written > 0 ? part.smsCount / written * recipients.count : part.smsCount;
        SendPlan plan;
        plan.smsTotal = smsCount;
        plan.request = SendRequest{login,        password,
                                   entry.sender, recipients.numbers,
                                   part.message, QString::number(smsCount)};
        // Moved only after the request has copied the numbers out of it.
        plan.recipients = std::move(recipients);
        pending.push_back({part.id, std::move(plan), stopped});
    }
    return pending;
}

}  // namespace pelikon
