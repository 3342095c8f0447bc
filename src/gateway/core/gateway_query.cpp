#include "gateway/core/gateway_query.h"

#include "base/error.h"
#include "gateway/core/windows1251.h"

namespace pelikon {

QByteArray encodeQueryValue(const QString& value) {
    const QChar bad = firstUnencodable(value);
    if (!bad.isNull()) {
        const QString code = QString::number(bad.unicode(), 16).toUpper().rightJustified(4, u'0');
        throw Error(QStringLiteral("Символ «%1» (U+%2) нельзя передать SMS шлюзу.")
                        .arg(QString(bad), code));
    }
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
