#include "messaging/core/outbox_runner.h"

#include <QScopeGuard>
#include <algorithm>

#include "base/error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/stop_list.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/messaging_log.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_lease.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/core/send_now.h"
#include "messaging/core/send_time.h"

namespace pelikon {
namespace {

// Thrown by the hook before a request when the book would not mark it: it does not leave.
struct NotClaimed {};

}  // namespace

OutboxRunner::OutboxRunner(ContactBook& book, GatewayClient& client,
                           std::function<OutboxAccount()> account, Clock clock, QObject* parent)
    : QObject(parent),
      book_(book),
      client_(client),
      account_(std::move(account)),
      clock_(std::move(clock)) {
    connect(&timer_, &QTimer::timeout, this, &OutboxRunner::check);
}

std::optional<std::vector<int>> OutboxRunner::recover() {
    if (!book_.isOpen()) return std::vector<int>{};
    OutboxLease lease(book_.path());
    if (!lease.tryTake()) {
        qCInfo(lcMessaging) << "another sender holds the outbox";
        return std::nullopt;
    }
    return recoverHeld();
}

std::vector<int> OutboxRunner::recoverHeld() {
    // A send made now, by a window or a command, may be waiting for its reply: what is marked
    // on its way is settled once nothing is.
    const NothingOnItsWay quiet(book_.path());
    if (!quiet.held()) return {};
    std::vector<int> ids = Outbox(book_).recoverInterrupted();
    if (!ids.empty()) {
        Q_EMIT changed();
        Q_EMIT recovered(QList<int>(ids.begin(), ids.end()));
    }
    return ids;
}

void OutboxRunner::start(std::chrono::milliseconds interval) {
    timer_.start(interval);
}

bool OutboxRunner::check() {
    // A request waits for its reply with the event loop running, so the timer may come again
    // meanwhile, during this runner's request or a window's; the connection carries one at a
    // time. The next check finds what was due.
    if (busy_ || client_.busy() || !book_.isOpen()) return true;
    OutboxLease lease(book_.path());
    if (!lease.tryTake()) {
        qCInfo(lcMessaging) << "another sender holds the outbox";
        return false;
    }
    busy_ = true;
    QList<int> late;
    bool postponed = false;
    try {
        recoverHeld();
        Outbox outbox(book_);
        const QDateTime now = clock_.now();
        for (const OutboxEntry& entry : outbox.entries()) {
            if (entry.state != OutboxState::Waiting) continue;
            switch (dueVerdict(entry.retryAt.value_or(entry.due), now)) {
                case DueVerdict::NotYet:
                    break;
                case DueVerdict::Overdue:
                    outbox.markOverdue(entry.id);
                    late << entry.id;
                    break;
                case DueVerdict::Send:
                    if (waitsOutQuietHours(outbox, entry, now))
                        postponed = true;
                    else
                        send(entry.id);
                    break;
            }
        }
    } catch (const Error& error) {
        qCWarning(lcMessaging).noquote() << "outbox not read:" << error.text();
    }
    busy_ = false;
    if (postponed && late.isEmpty()) Q_EMIT changed();
    if (!late.isEmpty()) {
        Q_EMIT changed();
        Q_EMIT overdue(late);
    }
    return true;
}

OutboxRunner::Release OutboxRunner::release(int id) {
    if (busy_ || client_.busy() || !book_.isOpen()) return Release::Busy;
    OutboxLease lease(book_.path());
    if (!lease.tryTake()) {
        qCInfo(lcMessaging) << "another sender holds the outbox";
        return Release::Busy;
    }
    busy_ = true;
    const auto idle = qScopeGuard([this] { busy_ = false; });
    recoverHeld();
    // Released and sent under the one lease: no other sender takes it in between.
    if (!Outbox(book_).release(id, clock_.now())) return Release::NotWaiting;
    send(id);
    return Release::Sent;
}

bool OutboxRunner::waitsOutQuietHours(Outbox& outbox, const OutboxEntry& entry,
                                      const QDateTime& now) {
    QuietHours quiet;
    try {
        quiet = quiet_();
    } catch (const Error& error) {
        // Unreadable settings hold nothing back: the designed send goes at its time.
        qCWarning(lcMessaging).noquote() << "quiet hours not read:" << error.text();
        return false;
    }
    if (!heldByQuietHours(quiet, int(entry.numbers.size()), now, clock_)) return false;
    const QDateTime end = quiet.endAfter(now, clock_);
    const QString reason = QStringLiteral("тихие часы %1, было назначено на %2")
                               .arg(quiet.text(), sendTimeText(entry.due, clock_));
    // The reason of a message put off before keeps the time the user chose.
    const bool again = !entry.reason.isEmpty() && !entry.retryAt;
    outbox.postpone(entry.id, end, again ? entry.reason : reason);
    qCInfo(lcMessaging) << "message" << entry.id << "waits out quiet hours";
    return true;
}

bool OutboxRunner::settleStopped(Outbox& outbox, const OutboxEntry& entry,
                                 std::vector<PendingPart>& pending) {
    const auto stoppedWhole = [](const PendingPart& part) {
        return part.plan.recipients.count == 0 && part.stopped > 0;
    };
    if (!pending.empty() && std::all_of(pending.begin(), pending.end(), stoppedWhole)) {
        // Nothing left to send: the message waits for the user, who can see why and cancel it.
        SendOutcome outcome;
        outcome.kind = SendOutcome::AllStopped;
        outcome.message = allStoppedText();
        outcome.warning = true;
        outbox.partRefused(entry.id, pending.front().partId, outcome.message);
        qCInfo(lcMessaging) << "message" << entry.id << "has every recipient stopped";
        Q_EMIT changed();
        Q_EMIT finished(entry.id, outcome);
        return true;
    }
    // A request whose every number is stopped (a personal text to a stopped person) is done
    // without leaving.
    for (const PendingPart& part : pending)
        if (stoppedWhole(part)) outbox.partSkipped(entry.id, part.partId);
    pending.erase(std::remove_if(pending.begin(), pending.end(), stoppedWhole), pending.end());
    return false;
}

void OutboxRunner::send(int id) {
    Outbox outbox(book_);
    const std::optional<OutboxEntry> entry = outbox.entry(id);
    if (!entry || entry->state != OutboxState::Waiting) return;
    const OutboxAccount account = account_();
    // The stop list as it is when the message goes: a number stopped after it was written is
    // left out all the same.
    std::vector<PendingPart> pending;
    try {
        pending =
            pendingParts(*entry, account.login, account.password, StopList(book_.file()).numbers());
        if (settleStopped(outbox, *entry, pending)) return;
    } catch (const Error& error) {
        qCWarning(lcMessaging).noquote() << "message" << id << "not sent:" << error.text();
        return;
    }
    std::vector<SendPlan> plans;
    for (const PendingPart& part : pending) plans.push_back(part.plan);

    // What each accepted request cost is recorded under the group the message was written for.
    const QString group = entry->group ? groupOfCaption(entry->caption) : QString();

    qCInfo(lcMessaging) << "sending message" << id << "in" << plans.size() << "requests";
    const OnItsWay sending(book_.path());
    EachSendResult result;
    try {
        result = sendEach(client_, account.gateway, plans,
                          {[&](int i) {
                               if (!outbox.beginPart(id, pending[std::size_t(i)].partId))
                                   throw NotClaimed{};
                           },
                           [&](int i) {
                               const PendingPart& part = pending[std::size_t(i)];
                               outbox.partSent(id, part.partId, historyCost(part.plan, group));
                           },
                           {}});
    } catch (const NotClaimed&) {
        qCInfo(lcMessaging) << "message" << id << "was no longer waiting";
        Q_EMIT changed();
        return;
    } catch (const Error& error) {
        // The book refused a mark: whatever was on its way stays marked so, and is never sent
        // again without the user.
        qCWarning(lcMessaging).noquote() << "message" << id << "stopped:" << error.text();
        Q_EMIT changed();
        return;
    }

    SendOutcome outcome;
    outcome.kind = SendOutcome::Queued;
    if (result.stopped) {
        outcome = *result.stopped;
        const int partId = pending[std::size_t(result.sent)].partId;
        const QString reason = stopReason(outcome);
        // A reply the program does not know says nothing of what the gateway did: it may have
        // taken the messages, so they are not sent again without the user's warning.
        if (outcomeUnknown(outcome)) {
            outbox.partUnknown(id, partId, reason);
        } else if (outcome.kind == SendOutcome::Overloaded &&
                   std::size_t(entry->retries) < pauses_.size()) {
            const auto pause = pauses_[std::size_t(entry->retries)];
            outbox.partRetryLater(id, partId, clock_.now().addSecs(pause.count()), reason);
        } else {
            outbox.partRefused(id, partId, reason);
        }
        qCInfo(lcMessaging) << "message" << id << "stopped after" << result.sent << "requests";
    }
    Q_EMIT changed();
    Q_EMIT finished(id, outcome);
}

}  // namespace pelikon
