#pragma once

#include <QByteArray>
#include <QString>

namespace pelikon {

class GatewayClient;

// A forgotten password: the gateway mails the password of the account with this login.
struct RecoveryRequest {
    QString email;  // the login (an e-mail address) as the user typed it
};

// The full address of the recovery request at the gateway address `base`; a value holding a
// character Windows-1251 cannot carry raises Error (see gatewayAddress).
QByteArray recoveryAddress(const QString& base, const RecoveryRequest& request);

// What a reply to the recovery request means for the user.
struct RecoveryOutcome {
    enum Kind {
        Mailed,          // "ok": the password is on its way
        UnknownAddress,  // "err1": no account has this login
        NoReply,         // empty: no attempt succeeded
        Unrecognised,    // anything else: nothing is shown
    };
    Kind kind = Unrecognised;
    QString message;       // the box to show; empty for Unrecognised
    bool warning = false;  // warning icon rather than information
};

// Replies are compared whole and case-sensitively.
RecoveryOutcome interpretRecoveryReply(const QString& reply);

// Asks the gateway at `base` to mail the password. Only mail comes of it, so it is repeated
// as a reading query is.
RecoveryOutcome requestRecovery(GatewayClient& client, const QString& base,
                                const RecoveryRequest& request);

// What the user is told once the gateway mails a password; the account dialog also shows it
// beside both address fields.
QString passwordMailedText();
// The advice either refusal ends with: the owner of a known address recovers its password.
QString useRecoveryText();

}  // namespace pelikon
