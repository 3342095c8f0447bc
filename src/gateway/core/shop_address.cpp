/*
 * Builds the address of the shop page, with the total, shop code and login encoded as query
 * values.
 */
#include "gateway/core/shop_address.h"

#include "gateway/core/gateway_query.h"

namespace pelikon {

QString shopAddress(const QString& site, const QString& totalText, int shopCode,
                    const QString& login) {
    // A shop code of 42 goes out as sids=11142.
    const QByteArray query = "/page.asp?page=shopin&sid=1&price=" + encodeQueryValue(totalText) +
                             "&sids=" + encodeQueryValue(QStringLiteral("111%1").arg(shopCode)) +
                             "&email=" + encodeQueryValue(login);
    return site + QString::fromLatin1(query);
}

}  // namespace pelikon
