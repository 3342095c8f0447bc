#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <utility>

namespace pelikon {

// The page every gateway request goes to, after the gateway address.
inline constexpr char kGatewayPage[] = "/shlus/shlus.asp?";

using QueryPair = std::pair<const char*, QString>;

// The full address of a gateway request: the gateway address exactly as it stands (a trailing
// "/" gives "//"), the gateway page, then key=value pairs joined by "&". Each value goes out as
// its Windows-1251 bytes, percent-encoded (unreserved characters and "*" stay), so no value can
// add or change a parameter. A value holding a character that Windows-1251 cannot carry is
// refused with an Error naming the character, rather than sent altered.
QByteArray gatewayAddress(const QString& base, std::initializer_list<QueryPair> pairs);

// One value as it goes into a query.
QByteArray encodeQueryValue(const QString& value);

}  // namespace pelikon
