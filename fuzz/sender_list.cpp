// The sender-names reply: the list holds each non-empty "|"-separated field once, in the order
// of its first appearance, never more names than the reply has fields; a position inside the
// list selects it and any other selects nothing.
#include "gateway/core/sender_list.h"

#include <QSet>

#include "base/windows1251.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    SenderList senders;
    senders.select(0);
    senders.rebuildFrom(reply);
    const QStringList& names = senders.names();
    FUZZ_CHECK(senders.selected() == -1);
    FUZZ_CHECK(names.size() <= reply.count(u'|') + 1);

    QStringList expected;
    QSet<QString> seen;
    qsizetype from = 0;
    while (from <= reply.size()) {
        qsizetype bar = reply.indexOf(u'|', from);
        if (bar < 0) bar = reply.size();
        const QString field = reply.mid(from, bar - from);
        if (!field.isEmpty() && !seen.contains(field)) {
            seen.insert(field);
            expected.append(field);
        }
        from = bar + 1;
    }
    FUZZ_CHECK(names == expected);

    for (const qsizetype position : {qsizetype(-1), qsizetype(0), names.size() - 1, names.size()}) {
        senders.select(int(position));
        const bool inside = position >= 0 && position < names.size();
        FUZZ_CHECK(senders.selected() == (inside ? int(position) : -1));
    }
    return 0;
}
