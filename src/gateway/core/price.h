#pragma once

#include <QByteArray>
#include <QString>

#include "gateway/core/currency.h"

namespace pelikon {

class GatewayClient;

// The price query: what one message costs the buyer, and the shop code the payment goes with.
struct PriceRequest {
    QString login;  // the signed-in login as the main window shows it ("не подключен" before)
};

// The full address of the price query at the gateway address `base`; a value holding a
// character Windows-1251 cannot carry raises Error (see gatewayAddress).
QByteArray priceRequestAddress(const QString& base, const PriceRequest& request);

// The reply "PRICE|SHOPCODE", read by field (ExtractField): a reply of one field gives that
// field as both.
struct PriceOutcome {
    enum Kind {
        Priced,       // the price and the shop code
        BadShopCode,  // the price, but the shop code is no whole number
        NoReply,      // empty: nothing to buy at, and nothing to say
    };
    Kind kind = NoReply;
    QString price;     // as the gateway wrote it, read only when a purchase is totalled
    int shopCode = 0;  // for Priced
    QString message;   // for BadShopCode: the conversion error naming the shop code
};

PriceOutcome interpretPriceReply(const QString& reply);

// Asks the gateway at `base` for the price; repeated as any reading query.
PriceOutcome requestPrice(GatewayClient& client, const QString& base, const PriceRequest& request);

// The exact total of `quantityText` messages at `priceText` each, the price written with
// `decimalPoint`. Raises Error with the conversion error of what does not read: the price
// first, then the quantity; a total beyond four-place money names the price, which makes it so.
Currency purchaseTotal(const QString& priceText, const QString& quantityText,
                       const QString& decimalPoint);

}  // namespace pelikon
