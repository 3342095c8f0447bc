// The price reply "PRICE|SHOPCODE": the price is the first field as written, the shop code
// the whole number of the second (or of the only field), in the int range, else a conversion
// error naming it. A price that reads as money comes back the same from its shortest form,
// and a purchase total is the exact product or an error, never a wrapped number.
#include "base/error.h"
#include "base/windows1251.h"
#include "fuzz_support.h"
#include "gateway/core/currency.h"
#include "gateway/core/number_text.h"
#include "gateway/core/price.h"

namespace {

using namespace pelikon;

// The second field of the reply: after the first "|" and the run of "|" behind it, up to the
// next one; the whole reply when it has no "|".
QString secondField(const QString& reply) {
    qsizetype at = reply.indexOf(u'|');
    if (at < 0) return reply;
    while (at < reply.size() && reply[at] == u'|') ++at;
    const qsizetype end = reply.indexOf(u'|', at);
    return reply.mid(at, end < 0 ? -1 : end - at);
}

void checkMoney(const QString& price, const QString& quantity, const QString& point) {
    const std::optional<Currency> money = readCurrency(price, point);
    if (money) FUZZ_CHECK(readCurrency(shortestText(*money, point), point) == money);
    const std::optional<int> count = fuzz::expectedWholeNumber(quantity);
    std::optional<Currency> expected;
    if (money && count) {
        const __int128 product = __int128(money->units) * *count;
        if (product >= std::numeric_limits<qint64>::min() &&
            product <= std::numeric_limits<qint64>::max())
            expected = Currency{qint64(product)};
    }
    try {
        const Currency total = purchaseTotal(price, quantity, point);
        FUZZ_CHECK(expected && total == *expected);
    } catch (const Error&) {
        FUZZ_CHECK(!expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    const PriceOutcome outcome = interpretPriceReply(reply);
    if (reply.isEmpty()) {
        FUZZ_CHECK(outcome.kind == PriceOutcome::NoReply && outcome.price.isEmpty() &&
                   outcome.shopCode == 0 && outcome.message.isEmpty());
        return 0;
    }
    const qsizetype bar = reply.indexOf(u'|');
    FUZZ_CHECK(outcome.price == (bar < 0 ? reply : reply.left(bar)));
    const QString code = secondField(reply);
    if (const std::optional<int> shopCode = fuzz::expectedWholeNumber(code)) {
        FUZZ_CHECK(outcome.kind == PriceOutcome::Priced && outcome.shopCode == *shopCode &&
                   outcome.message.isEmpty());
    } else {
        FUZZ_CHECK(outcome.kind == PriceOutcome::BadShopCode && outcome.shopCode == 0);
        FUZZ_CHECK(outcome.message == notIntegerText(code));
        FUZZ_CHECK(outcome.message.contains(code));
    }
    // The shop page totals a purchase at this price; the quantity here is the second field.
    for (const QString& point : {QStringLiteral("."), QStringLiteral(",")})
        checkMoney(outcome.price, code, point);
    return 0;
}
