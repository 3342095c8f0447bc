#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "messaging/core/recipients.h"
#include "messaging/core/send_request.h"

namespace pelikon {

class ContactBook;
struct HistoryCost;

// What the user asks to send, as plain values: the send dialog and the command line both hand
// these to the operation below, so the same input gives the same request and history row.
struct SendOrder {
    Recipients recipients;
    QString typed;  // the text as typed, line breaks and all
    bool translit = false;
    QString login;     // the signed-in login
    QString password;  // the password in effect
    QString sender;    // the chosen sender name, empty when none is chosen
};

// One send worked out before anything leaves: the text as it goes out, its count and the
// request that carries it.
struct SendPlan {
    Recipients recipients;
    QString text;             // the lines joined into one, transliterated when asked
    int smsPerRecipient = 0;  // SMS one recipient's copy takes
    qint64 smsTotal = 0;      // recipients × SMS per recipient: what the gateway charges
    SendRequest request;      // the message escaped, the count as the request carries it
};

// The text as it goes out: the lines joined with a space each, then transliterated when asked.
QString outgoingText(const QString& typed, bool translit);

// What an accepted `plan` cost, as the history records it beside its row: the SMS and the
// numbers its request carried, its sender and login, and `group`, the group the message was
// written for (a personal text's request goes to one of its people); empty for none.
HistoryCost historyCost(const SendPlan& plan, const QString& group);
// The same, the group taken from `whole`, the recipients the message was written for.
HistoryCost historyCost(const SendPlan& plan, const Recipients& whole);

SendPlan planSend(const SendOrder& order);

// The forms a text the user types may take in the history, which keeps what was sent: as
// typed, escaped as the request carries it ("10%?" is kept as "10%*1"), and transliterated
// and escaped, each once; none for an empty text. What a search of the history looks for.
QStringList historySearchTexts(const QString& typed);

}  // namespace pelikon
