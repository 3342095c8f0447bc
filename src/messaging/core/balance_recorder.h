#pragma once

#include <QObject>

#include "base/clock.h"

namespace pelikon {

class Account;
class ContactBook;

// Keeps the book's balance log (BalanceLog): after every answered sign-in or refresh, the
// balance it learned, under the account it answered for, when it differs from the last one
// recorded. The windows and the command line alike: whoever signs in, the spend sees it.
class BalanceRecorder : public QObject {
    Q_OBJECT
  public:
    BalanceRecorder(const Account& account, ContactBook& book, Clock clock = {},
                    QObject* parent = nullptr);

  private:
    void record();

    const Account& account_;
    ContactBook& book_;
    Clock clock_;
};

}  // namespace pelikon
