#pragma once

#include <QByteArray>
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

// The smallest transfer, except from the service's own account.
inline constexpr int kMinimumTransfer = 100;

// Whether `payer` may transfer `amount` messages: the minimum, unless the service pays.
bool transferAmountAllowed(int amount, const QString& payer);

// The full address of the transfer request at the gateway address `base`; a value holding a
// character Windows-1251 cannot carry raises Error (see gatewayAddress).
QByteArray transferRequestAddress(const QString& base, const TransferRequest& request);

enum class TransferResult {
    Done,             // "ok"
    NoSuchRecipient,  // "err1"
    OutcomeUnknown,   // the request may have reached the gateway, but its reply was lost
    Other,            // no reply at all, or one the program does not know: nothing to tell
};

// Done, NoSuchRecipient or Other; replies are compared whole and case-sensitively. Whether an
// empty reply means OutcomeUnknown only the client can tell.
TransferResult interpretTransferReply(const QString& reply);

// Sends the transfer to the gateway at `base`. It is repeated only while none of it has left:
// once it may have reached the gateway, a repeat could move the balance twice.
TransferResult requestTransfer(GatewayClient& client, const QString& base,
                               const TransferRequest& request);

// What the user is told on the way of a transfer.
QString belowMinimumTransferText();
QString transferQuestionText(const TransferRequest& request);
QString insufficientFundsText(const QString& payer);
QString noSuchRecipientText(const QString& recipient);
// `commission` as commissionText() gives it.
QString transferDoneText(const QString& commission);
QString transferOutcomeUnknownText();

}  // namespace pelikon
