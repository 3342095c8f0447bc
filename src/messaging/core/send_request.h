#pragma once

#include <QByteArray>
#include <QString>

namespace pelikon {

class GatewayClient;

// The message as the send request carries it: "?" becomes "*1", then "=" becomes "*2", then
// every "&" is dropped. The gateway turns "*1" and "*2" back; the history keeps this text.
QString EscapeMessage(const QString& text);

// The values of one send request, in the order the gateway expects them.
struct SendRequest {
    QString login;     // the signed-in login
    QString password;  // the password in effect
    QString sender;    // the chosen sender name, empty when none is chosen
    QString numbers;   // each number followed by ","
    QString message;   // already escaped (EscapeMessage)
    QString smsCount;  // recipients × SMS per recipient, as the dialog shows it
};

// The full address of the send request at the gateway address `base`. Values are percent-encoded
// as Windows-1251 (a space is "%20"); a value holding a character Windows-1251 cannot carry
// raises Error.
QByteArray sendRequestAddress(const QString& base, const SendRequest& request);

// What a reply to the send request means for the user.
struct SendOutcome {
    enum Kind {
        Queued,        // "ok": the gateway has queued the messages
        NoFunds,       // "err0"
        NotSignedIn,   // "err1": login and password refused
        PartlySent,    // holds "err2": some messages went out, the detail says how many
        Overloaded,    // "err3"
        NoReply,       // empty: no attempt succeeded, none of them reached the gateway
        MaybeQueued,   // the request may have reached the gateway, but its reply was lost
        Unrecognised,  // anything else: nothing is shown
        AllStopped,    // never sent: every recipient is on the stop list
    };
    Kind kind = Unrecognised;
    QString message;       // the box to show; empty for Unrecognised
    bool warning = false;  // warning icon rather than information
};

// Replies are compared whole and case-sensitively: "OK" or "ok" with a line break after it is
// not "ok". Only "err2" may stand anywhere in the reply.
SendOutcome interpretSendReply(const QString& reply);

// What the user is told when the send's outcome is unknown.
QString sendOutcomeUnknownText();

// Sends `request` to the gateway at `base` and tells what came of it. The request is repeated
// only while none of it has left: once it may have reached the gateway, a repeat could send
// every message again and charge for them twice, so a lost reply ends in MaybeQueued.
SendOutcome submitSend(GatewayClient& client, const QString& base, const SendRequest& request);

}  // namespace pelikon
