#pragma once

#include <QString>
#include <chrono>

namespace pelikon {

// A password QtKeychain keeps in the Secret Service (gnome-keyring, KeePassXC and the like),
// read directly over Qt's own D-Bus connection. QtKeychain reads it through libsecret, which
// brings GLib's GIO and libgcrypt, some 4 MiB and 10 ms, into the program for one read at
// start. Only a plain answer is taken here: an entry found unlocked and stored as text. For
// anything else (no such service, a locked entry, an entry QtKeychain stored as binary, a
// desktop where QtKeychain uses KWallet) the answer is Unknown and QtKeychain is asked as ever.
struct SecretServiceAnswer {
    enum class Kind {
        Found,
        TimedOut,  // the service did not answer in time; asking QtKeychain would wait again
        Unknown,
    };
    Kind kind = Kind::Unknown;
    QString password;
};

// The entry QtKeychain's ReadPasswordJob(service) with setKey(key) reads.
SecretServiceAnswer readFromSecretService(const QString& service, const QString& key,
                                          std::chrono::milliseconds timeout);

}  // namespace pelikon
