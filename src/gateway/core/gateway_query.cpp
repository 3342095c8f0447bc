/*
 * Builds the address as Windows-1251 bytes. Only values are percent-encoded; the base and the keys
 * go in as they are, so they must already suit an address. A value that cannot be encoded throws
 * before an address is returned.
 */
#include "gateway/core/gateway_query.h"

#include "base/error.h"
#include "base/windows1251.h"

namespace pelikon {

QByteArray encodeQueryValue(const QString& value) {
    const QChar bad = firstUnencodable(value);
    if (!bad.isNull()) {
        // Named whole: a character beyond 16 bits (an emoji) is a pair of UTF-16 units.
        const qsizetype at = value.indexOf(bad);
        const bool pair =
            bad.isHighSurrogate() && at + 1 < value.size() && value[at + 1].isLowSurrogate();
        const char32_t point = pair ? QChar::surrogateToUcs4(bad, value[at + 1]) : bad.unicode();
        const QString code = QString::number(point, 16).toUpper().rightJustified(4, u'0');
        throw Error(QStringLiteral("Символ «%1» (U+%2) нельзя передать SMS шлюзу.")
                        .arg(value.mid(at, pair ? 2 : 1), code));
    }
    // Converting first makes a Cyrillic letter one escaped byte: "Я" goes out as "%DF", where
    // UTF-8 would give two escapes.
    return toWindows1251(value).toPercentEncoding(QByteArrayLiteral("*"));
}

QByteArray gatewayAddress(const QString& base, std::initializer_list<QueryPair> pairs) {
    QByteArray address = toWindows1251(base) + kGatewayPage;
    bool first = true;
    for (const auto& [key, value] : pairs) {
        if (!first) address += '&';
        first = false;
        address += key;
        address += '=';
        address += encodeQueryValue(value);
    }
    return address;
}

}  // namespace pelikon
