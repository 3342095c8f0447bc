#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "base/program_profile.h"

namespace pelikon {
class ContactBook;
class GatewayClient;
class SenderList;
class SettingsStore;
class ValuesInEffect;
namespace emulator {
class GatewayEmulator;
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

    ContactBook& book() { return *book_; }
    SenderList& senders() { return *senders_; }
    GatewayClient& gateway() { return *gateway_; }
    QString gatewayAddress() const;
    QString login() const;
    QString password() const;
    int senderPosition() const;

    // Signs in with the stored login and password and returns the balance; asks for the
    // sender names too, as the windows do. A refusal or no reply raises Failure.
    int signIn();

  private:
    ProgramProfile profile_;
    std::unique_ptr<emulator::GatewayEmulator> service_;
    std::unique_ptr<ContactBook> book_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<ValuesInEffect> values_;
    std::unique_ptr<GatewayClient> gateway_;
    std::unique_ptr<SenderList> senders_;
    std::optional<QString> password_;
};

}  // namespace pelikon::cli
