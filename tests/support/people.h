#pragma once

#include <vector>

#include "messaging/core/recipients.h"

namespace pelikon::test {

// A group "Клиенты" of these people, caption and numbers as the book gives them.
inline Recipients groupOf(std::vector<Recipient> people) {
    Recipients recipients;
    recipients.group = true;
    recipients.caption = QStringLiteral("Группа : Клиенты (контактов %1)").arg(people.size());
    recipients.count = int(people.size());
    for (const Recipient& person : people) recipients.numbers += person.number + u',';
    recipients.people = std::move(people);
    return recipients;
}

// Anna and Boris, the two customers most tests write to.
inline Recipients twoClients() {
    return groupOf({{QStringLiteral("79161112233"), QStringLiteral("Анна")},
                    {QStringLiteral("79031112233"), QStringLiteral("Борис")}});
}

}  // namespace pelikon::test
