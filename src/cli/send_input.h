#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "cli/exit_status.h"
#include "messaging/core/recipients.h"

namespace pelikon::cli {

class Run;

// What `pelikon send` was given, read and checked before the gateway is asked anything: a
// mistake in it is the user's (status 9 or 2), not the connection's, whether the gateway is up
// or not.
struct SendInput {
    Recipients recipients;
    QString typed;  // the text as given, placeholders and line breaks and all
    bool translit = false;
    bool personal = false;         // holds "{имя}": one request per recipient
    std::optional<QDateTime> due;  // --at: put off until then
};

// Reads the text, the recipients and the time, and refuses (Failure) an empty text, an unknown
// placeholder, a text longer than the send dialog's editor takes (unless --long), a recipient
// without a name for a "{имя}" without fallback, and a character the gateway cannot carry.
SendInput readSendInput(Run& run);

// The sender the user names, which must be one the service offers; else the stored choice.
// Known after the sign-in only.
QString chosenSender(Run& run);

// A send that costs more than the balance, refused before any request.
Failure lackOfFunds(int balance, qint64 smsTotal);

// The numbers left out of the send: repeats (a number held twice goes once) and those on the
// stop list; said before the dry run's figures and the question, and counted in the document.
void tellLeftOut(Run& run, const Recipients& recipients, QJsonObject& document);

// The send of a text with "{имя}", now: one request per recipient.
int sendPersonal(Run& run, const SendInput& input);

}  // namespace pelikon::cli
