#pragma once

#include <QByteArray>
#include <QString>

namespace pelikon {

class GatewayClient;

// A new account: the gateway makes one with this e-mail address as its login and mails the
// password there.
struct RegistrationRequest {
    QString email;  // as the user typed it
};

// Whether `email` can be an address at all: it holds "@" and "." and no "www." (case matters).
bool plausibleEmail(const QString& email);

// The full address of the registration request at the gateway address `base`; a value holding
// a character Windows-1251 cannot carry raises Error (see gatewayAddress).
QByteArray registrationAddress(const QString& base, const RegistrationRequest& request);

// What a registration means for the user.
struct RegistrationOutcome {
    enum Kind {
        Registered,    // "ok": the account is made, its password on its way
        AddressTaken,  // "err1": an account has this login already
        NoReply,       // empty: no attempt succeeded
        Unrecognised,  // anything else: nothing is shown
        NotAnAddress,  // not asked at all: the address fails plausibleEmail
    };
    Kind kind = Unrecognised;
    QString message;       // the box to show; empty for Unrecognised
    bool warning = false;  // warning icon rather than information
};

// Replies are compared whole and case-sensitively.
RegistrationOutcome interpretRegistrationReply(const QString& reply);

// Registers `request.email` at the gateway `base`, unless it cannot be an address: then nothing
// is sent. Repeated as a reading query is, as it always has been: a repeat after a lost reply
// meets the account it made and answers "err1".
RegistrationOutcome requestRegistration(GatewayClient& client, const QString& base,
                                        const RegistrationRequest& request);

}  // namespace pelikon
