#pragma once

namespace pelikon {

// Decides when the account's balance has just fallen below the user's threshold, so the user
// hears of it once per fall rather than at every refresh: a balance below the threshold alerts
// only when the one before it was not (or none was seen yet), and a balance back at or above
// the threshold arms the alert again.
class LowBalanceAlert {
  public:
    // Takes the balance a sign-in or a refresh brought; true when it should be told now. A
    // threshold of 0 or less never alerts.
    bool observe(int balance, int threshold);

  private:
    bool armed_ = true;
};

}  // namespace pelikon
