/*
 * Asks the gateway what one message costs and works out what a purchase comes to. The price stays
 * text from the reply until purchaseTotal reads it, so a price that does not read raises its error
 * only there.
 */
#include "gateway/core/price.h"

#include "base/error.h"
#include "gateway/core/extract_field.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/gateway_query.h"
#include "gateway/core/number_text.h"

namespace pelikon {

QByteArray priceRequestAddress(const QString& base, const PriceRequest& request) {
    return gatewayAddress(base, {{"price", request.login}});
}

PriceOutcome interpretPriceReply(const QString& reply) {
    if (reply.isEmpty()) return {};
    const QString price = ExtractField(reply, u'|', 1);
    const QString code = ExtractField(reply, u'|', 2);
    // "1.50|7" gives the price "1.50" and the code 7. A reply of just "1.50" gives that text as
    // the code too, and the outcome is BadShopCode.
    const std::optional<int> shopCode = wholeNumber(code);
    if (!shopCode) return {PriceOutcome::BadShopCode, price, 0, notIntegerText(code)};
    return {PriceOutcome::Priced, price, *shopCode, QString()};
}

PriceOutcome requestPrice(GatewayClient& client, const QString& base, const PriceRequest& request) {
    return interpretPriceReply(client.request(priceRequestAddress(base, request)));
}

Currency purchaseTotal(const QString& priceText, const QString& quantityText,
                       const QString& decimalPoint) {
    const std::optional<Currency> price = readCurrency(priceText, decimalPoint);
    if (!price) throw Error(notFloatingPointText(priceText));
    const std::optional<int> quantity = wholeNumber(quantityText);
    if (!quantity) throw Error(notIntegerText(quantityText));
    // The product is empty when it does not fit the money type, so it is tested before use.
    const std::optional<Currency> total = multiplied(*price, *quantity);
    if (!total) throw Error(notFloatingPointText(priceText));
    return *total;
}

}  // namespace pelikon
