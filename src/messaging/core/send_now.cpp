#include "messaging/core/send_now.h"

#include <QDateTime>

#include "base/error.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"
#include "messaging/core/messaging_log.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_lease.h"
#include "messaging/core/scheduled_message.h"

namespace pelikon {

bool outcomeUnknown(const SendOutcome& outcome) {
    return outcome.kind == SendOutcome::MaybeQueued || outcome.kind == SendOutcome::Unrecognised;
}

QString stopReason(const SendOutcome& outcome) {
    return outcome.message.isEmpty()
               ? QStringLiteral("Шлюз ответил непонятно: неизвестно, принял ли он сообщение.")
               : outcome.message;
}

SendNowResult sendNow(ContactBook& book, GatewayClient& client, const QString& base,
                      const SendOrder& order, const std::vector<SendPlan>& plans,
                      const EachSendHooks& hooks) {
    // Another program settling the outbox must not take this send's marks for a dead one's.
    const OnItsWay sending(book.path());
    Outbox outbox(book);
    const int id =
        outbox.addImmediate(outboxMessage(order, plans, QDateTime::currentDateTimeUtc()));
    std::vector<int> partIds;
    if (const std::optional<OutboxEntry> stored = outbox.entry(id))
        for (const OutboxPart& part : stored->parts) partIds.push_back(part.id);
    if (partIds.size() != plans.size())
        throw BookError(QStringLiteral("Сообщение не записано в книгу контактов целиком."));

    SendNowResult result;
    bool recorded = true;
    int markedAhead = -1;  // the request the last commit marked on its way with its predecessor
    const EachSendHooks marked{
        [&](int i) {
            if (i != markedAhead && !outbox.beginImmediatePart(id, partIds[std::size_t(i)]))
                throw BookError(QStringLiteral("Сообщение уже отправляется."));
            if (hooks.beforeSend) hooks.beforeSend(i);
        },
        [&](int i) {
            // Gone and charged: a row the book will not take stops nothing, and the request
            // stays marked, so that it ends as "outcome unknown", never as unsent.
            try {
                const SendPlan& plan = plans[std::size_t(i)];
                const bool more = std::size_t(i) + 1 < partIds.size();
                outbox.immediatePartSent(
                    partIds[std::size_t(i)], plan.recipients.caption, plan.request.message,
                    historyCost(plan, order.recipients),
                    more ? std::optional(partIds[std::size_t(i) + 1]) : std::nullopt);
                if (more) markedAhead = i + 1;
            } catch (const Error& error) {
                if (result.unrecorded.isEmpty()) result.unrecorded = error.text();
                recorded = false;
            }
            if (hooks.queued) hooks.queued(i);
        },
        hooks.progress,
    };
    try {
        result.run = sendEach(client, base, plans, marked);
    } catch (...) {
        // Nothing of the failing request left: the address or the mark was refused.
        try {
            outbox.endImmediate(id);
        } catch (const Error& error) {
            qCWarning(lcMessaging).noquote() << "message" << id << "not settled:" << error.text();
        }
        throw;
    }
    if (result.run.stopped && outcomeUnknown(*result.run.stopped))
        outbox.partUnknown(id, partIds[std::size_t(result.run.sent)],
                           stopReason(*result.run.stopped));
    if (recorded) outbox.endImmediate(id);
    return result;
}

}  // namespace pelikon
