#pragma once

#include <QJsonObject>
#include <QString>
#include <utility>

namespace pelikon::cli {

// What a command's exit status tells a script; the manual page lists them.
enum ExitStatus : int {
    kDone = 0,
    kFailed = 1,          // anything not listed below
    kUsage = 2,           // unknown command or option, a missing value
    kLoginRefused = 3,    // the gateway refused the login ("err1")
    kNoFunds = 4,         // not enough messages on the balance ("err0", or the cost checked first)
    kOverloaded = 5,      // the gateway is overloaded ("err3")
    kSendError = 6,       // the gateway sent part of the messages ("err2", with its detail)
    kNoConnection = 7,    // no reply from the gateway
    kOutcomeUnknown = 8,  // the request may have reached the gateway; its reply was lost
    kBadInput = 9,        // a file, name, number or text that cannot be used
    kDamaged = 10,        // the contact book or the settings cannot be read
    kAlreadySent = 11,    // outbox cancel: the message has gone already
    kSenderBusy = 12,     // outbox send: another sender is sending the outbox now
};

// A command's failure: the status and the program's own words for the user; with --json also
// what the command's document had to say by then (how far a send went).
struct Failure {
    Failure(int status, QString text, QJsonObject document = {})
        : status(status), text(std::move(text)), document(std::move(document)) {}

    int status = kFailed;
    QString text;
    QJsonObject document;
};

}  // namespace pelikon::cli
