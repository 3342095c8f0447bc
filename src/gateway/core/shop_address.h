#pragma once

#include <QString>

namespace pelikon {

// The shop page that takes the payment for a purchase, at the service's web site `site`: the
// total as the user reads it, the shop code after "111" in `sids`, and the buyer's login. Each
// value is percent-encoded as a gateway query value is, so a login cannot add a parameter.
QString shopAddress(const QString& site, const QString& totalText, int shopCode,
                    const QString& login);

}  // namespace pelikon
