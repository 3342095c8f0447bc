/*
 * Builds one run's objects in the order their constructors need each other, then gathers them in
 * objects_ for the rest of the program. An optional preparation step runs last, when all of them
 * exist.
 */
#include "program/program_core.h"

#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "messaging/core/balance_recorder.h"

namespace pelikon {

ProgramCore::ProgramCore(Options options) : profile_(std::move(options.profile)) {
    book_ = std::make_unique<ContactBook>();
    const QString bookPath =
        options.databasePath.isEmpty() ? ContactBook::defaultPath() : options.databasePath;
    if (options.openBookOnThread)
        book_->startOpening(bookPath);
    else
        book_->open(bookPath);
    settings_ = std::make_unique<SettingsStore>(options.settings);
    values_ = std::make_unique<ValuesInEffect>();
    gateway_ = std::make_unique<GatewayClient>();
    senders_ = std::make_unique<SenderList>();
    account_ = std::make_unique<Account>(*values_);
    balanceLog_ = std::make_unique<BalanceRecorder>(*account_, *book_);
    objects_ = std::make_unique<ProgramObjects>(
        ProgramObjects{*settings_, *values_, *book_, *gateway_, *senders_, profile_, *account_});
    // Preparation needs an open book, so it waits here even when the opening went to a thread; the
    // constructor then returns only after both.
    if (options.prepare) {
        awaitBook();
        options.prepare(*objects_);
    }
}

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares.
ProgramCore::~ProgramCore() = default;

void ProgramCore::awaitBook() {
    book_->finishOpening();
}

}  // namespace pelikon
