#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "base/program_objects.h"

namespace pelikon {
class ProgramCore;
namespace demo {
class Service;
}
}  // namespace pelikon

namespace pelikon::cli {

// The user's own book, settings and keyring, as the windows use them (or the demo's profile
// with its service inside the process), for one command.
class Session {
  public:
    struct Options {
        QString databasePath;  // empty: the per-user book
        bool demo = false;
        // The password from the first line of standard input instead of the keyring.
        std::optional<QString> password;
    };

    // Opens the book and reads the settings; a book or settings that cannot be read raise
    // Failure (kDamaged), as does a demo that cannot start.
    explicit Session(const Options& options);
    ~Session();

    const ProgramObjects& objects() const;
    ContactBook& book() { return objects().book; }
    SenderList& senders() { return objects().senders; }
    GatewayClient& gateway() { return objects().gateway; }
    QString gatewayAddress() const;
    QString login() const;
    QString password() const;
    int senderPosition() const;

    // Signs in with the stored login and password and returns the balance; asks for the
    // sender names too, as the windows do. A refusal or no reply raises Failure.
    int signIn();

  private:
    std::unique_ptr<demo::Service> service_;  // made first, gone last
    std::unique_ptr<ProgramCore> core_;
};

}  // namespace pelikon::cli
