#pragma once

#include <QString>
#include <vector>

#include "messaging/core/personal_message.h"
#include "messaging/core/send_operation.h"

namespace pelikon {

class ContactBook;
class GatewayClient;

// Whether a send that stopped on `outcome` may still have been acted on by the gateway: a lost
// reply, or one the program does not know. Such a message is never sent again by itself.
bool outcomeUnknown(const SendOutcome& outcome);
// The reason the outbox keeps for a request that stopped on `outcome`.
QString stopReason(const SendOutcome& outcome);

// What came of a send made now.
struct SendNowResult {
    EachSendResult run;
    // The reply that stopped the run, or the gateway's "ok" when every request was accepted.
    SendOutcome outcome() const {
        return run.stopped ? *run.stopped : interpretSendReply(QStringLiteral("ok"));
    }
    // Why an accepted request's history row was not written, the first time; the messages
    // went all the same, and the request waits in the outbox as "outcome unknown".
    QString unrecorded;
};

// A send made now, from the send dialog or the command line: `plans` (one request for the
// whole message, or one per recipient) worked out for `order`, through the outbox's own
// protocol, as the outbox's runner sends. Before anything leaves, the message is written into
// the outbox (waiting for the disk) and each request is marked on its way (committed); an
// accepted request is marked sent together with its history row. A program killed at any
// moment thus never leaves a charged message without a trace: it is in the history, or waits
// in "Запланированные сообщения" as "outcome unknown" for the user. A lost or unknown reply
// leaves it so too; a refusal, a cancel or a stop part way removes it (the user is told then,
// and the history keeps what went). A book that will not take the mark stops the send before
// its request leaves (BookError). `hooks` are told as sendEach() tells them.
SendNowResult sendNow(ContactBook& book, GatewayClient& client, const QString& base,
                      const SendOrder& order, const std::vector<SendPlan>& plans,
                      const EachSendHooks& hooks = {});

}  // namespace pelikon
