#pragma once

#include <QString>

namespace pelikon {

class GatewayClient;

// One transfer of messages from the paying account to another, as the gateway takes it.
struct TransferRequest {
    QString payer;
    QString password;
    QString recipient;
    QString amount;  // the text as the user typed it ("0150" goes out as "0150")
};

enum class TransferResult {
    Done,             // "ok"
    NoSuchRecipient,  // "err1"
    OutcomeUnknown,   // the request may have reached the gateway, but its reply was lost
    Other,            // no reply at all, or one the program does not know: nothing to tell
};

// Sends the transfer to the gateway at `base`. It is repeated only while none of it has left:
// once it may have reached the gateway, a repeat could move the balance twice.
TransferResult requestTransfer(GatewayClient& client, const QString& base,
                               const TransferRequest& request);

// What the user is told when the transfer's outcome is unknown.
QString transferOutcomeUnknownText();

}  // namespace pelikon
