/*
 * Listens for account changes and hands the signed-in balance, with its login and the current
 * moment, to the balance log of the open contact book. An Error raised there ends as a logged
 * warning.
 */
#include "messaging/core/balance_recorder.h"

#include "base/error.h"
#include "contacts/core/balance_log.h"
#include "contacts/core/contact_book.h"
#include "gateway/core/account.h"
#include "messaging/core/messaging_log.h"

namespace pelikon {

BalanceRecorder::BalanceRecorder(const Account& account, ContactBook& book, Clock clock,
                                 QObject* parent)
    : QObject(parent), account_(account), book_(book), clock_(std::move(clock)) {
    // The book is held by reference, so it must outlive this connection.
    connect(&account_, &Account::changed, this, &BalanceRecorder::record);
}

void BalanceRecorder::record() {
    const std::optional<int> balance = account_.signedInBalance();
    // A balance of 0 passes: the test is for a missing value, not for zero.
    if (!balance || account_.signedInLogin().isEmpty() || !book_.isOpen()) return;
    // The balance is only a record: a book that will not take it stops nothing.
    try {
        if (BalanceLog(book_.file()).record(account_.signedInLogin(), *balance, clock_.moment()))
            qCInfo(lcMessaging) << "balance change recorded";
    } catch (const Error& error) {
        qCWarning(lcMessaging).noquote() << "balance not recorded:" << error.text();
    }
}

}  // namespace pelikon
