// A personal text's order to four clients, which the plan tests and the send-each tests share.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "messaging/core/recipients.h"
#include "messaging/core/send_operation.h"

namespace pelikon::test {

inline constexpr char kLogin[] = "demo@pelikon.example";
inline constexpr char kPassword[] = "demo";

inline SendOrder orderFor(Recipients recipients, const QString& typed, bool translit = false) {
    return {std::move(recipients),
            typed,
            translit,
            QString::fromLatin1(kLogin),
            QString::fromLatin1(kPassword),
            QStringLiteral("Pelikon")};
}

inline const std::vector<Recipient> kClients = {
    {QStringLiteral("79161112233"), QStringLiteral("Анна")},
    {QStringLiteral("79031112233"), QStringLiteral("Борис")},
    {QStringLiteral("79261112233"), QStringLiteral("Жанна")},
    {QStringLiteral("79051112233"), QStringLiteral("Ёж")},
};

}  // namespace pelikon::test
