// A gateway address the client wrote, read back by the emulator's reader of requests, the
// other end of the wire: each value must arrive whole, and none may add or change a parameter.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/windows1251.h"
#include "fuzz_support.h"
#include "gateway-emulator/wire_text.h"
#include "gateway/core/gateway_query.h"

namespace pelikon::fuzz {

inline const QString kBase = QStringLiteral("http://gw.test");

using Sent = std::vector<std::pair<const char*, QString>>;

// Whether a request with these values can be written: a value holding a character
// Windows-1251 cannot carry is refused, never sent altered.
inline bool encodable(const Sent& sent) {
    for (const auto& [key, value] : sent)
        if (!firstUnencodable(value).isNull()) return false;
    return true;
}

// The address's parameters as the emulator reads them, after checking that the address is
// the gateway page at `base` followed by nothing but unreserved characters, "*", escapes and
// the separators.
inline std::vector<emulator::Param> readBack(const QByteArray& address, const QString& base) {
    const QByteArray prefix = toWindows1251(base) + kGatewayPage;
    FUZZ_CHECK(address.startsWith(prefix));
    const QByteArray query = address.sliced(prefix.size());
    for (const char c : query) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '*' || c == '%' || c == '=' || c == '&';
        FUZZ_CHECK(plain);
    }
    return emulator::wire::parseQuery(std::string_view(query.constData(), query.size()));
}

// Whether the parameters are exactly the keys and values sent, in their order.
inline bool arrivedWhole(const std::vector<emulator::Param>& params, const Sent& sent) {
    if (params.size() != sent.size()) return false;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (params[i].key != sent[i].first) return false;
        if (params[i].value != sent[i].second.toStdString()) return false;
        if (QByteArray::fromStdString(params[i].bytes) != toWindows1251(sent[i].second))
            return false;
    }
    return true;
}

// The request as written by `write`, or the refusal, against what the values allow.
template <typename Write>
void checkRequest(const Sent& sent, Write write) {
    try {
        const QByteArray address = write();
        FUZZ_CHECK(encodable(sent));
        FUZZ_CHECK(arrivedWhole(readBack(address, kBase), sent));
    } catch (const Error&) {
        FUZZ_CHECK(!encodable(sent));
    }
}

// The text's lines, at least `count` of them (missing ones empty), to fill a request's values.
inline QStringList linesOf(const QString& text, qsizetype count) {
    QStringList lines = text.split(u'\n');
    while (lines.size() < count) lines.append(QString());
    return lines;
}

}  // namespace pelikon::fuzz
