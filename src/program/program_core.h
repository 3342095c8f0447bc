#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "base/program_objects.h"
#include "base/program_profile.h"
#include "base/settings_store.h"

namespace pelikon {

class Account;
class BalanceRecorder;
class ContactBook;
class GatewayClient;
class SenderList;
class ValuesInEffect;

// The process-wide objects of one run, the same under the windows and the command line: the
// contact book (opened first), the settings store, the values in effect, the gateway client,
// the sender names and the account (whose balances the book records), for the user's own
// profile or the demo's. Built once and
// handed out by reference; kept until the run ends.
class ProgramCore {
  public:
    struct Options {
        QString databasePath;  // empty: the per-user default book
        SettingsStore::Options settings;
        ProgramProfile profile;
        // The book is read on a thread of its own while the caller goes on (the windows make
        // the main window meanwhile); awaitBook() waits for it.
        bool openBookOnThread = false;
        // Runs once the objects exist and the book is open, before anything reads them (the
        // demo seeds its profile here). An Error it raises ends the construction.
        std::function<void(const ProgramObjects&)> prepare;
    };

    // Opens the book and makes the objects; a book that cannot be opened raises BookError (its
    // text names the file), a failed preparation its own Error.
    explicit ProgramCore(Options options);
    ~ProgramCore();
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    const ProgramObjects& objects() const { return *objects_; }
    // Waits for a book read on a thread, and raises what its opening met; at once otherwise.
    void awaitBook();

  private:
    ProgramProfile profile_;
    std::unique_ptr<ContactBook> book_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<ValuesInEffect> values_;
    std::unique_ptr<GatewayClient> gateway_;
    std::unique_ptr<SenderList> senders_;
    std::unique_ptr<Account> account_;
    // Every balance a sign-in learns goes into the book's balance log.
    std::unique_ptr<BalanceRecorder> balanceLog_;
    std::unique_ptr<ProgramObjects> objects_;
};

}  // namespace pelikon
