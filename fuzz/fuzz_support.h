// What the fuzz targets share: a failed property stops the run so that libFuzzer keeps the
// input, the input as Qt bytes, a reading of whole numbers of their own to hold the readers
// against, and the Qt application some readers need.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

// Only the failed condition is printed, never the input: it may hold what a user typed.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

namespace pelikon::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Blanks, an optional sign, decimal digits and nothing else, within the int range; read by
// dropping leading zeros and counting digits rather than by accumulating, so that it does
// not share the readers' way of catching overflow.
inline std::optional<int> expectedWholeNumber(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ') ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    QStringView digits = text.sliced(at);
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    while (digits.size() > 1 && digits.front() == u'0') digits = digits.sliced(1);
    if (digits.size() > 10) return std::nullopt;
    qint64 value = digits.toString().toLongLong();
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// One application object for the whole run, for readers that need an event loop.
inline void startQt() {
    static int argc = 1;
    static char name[] = "pelikon-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

}  // namespace pelikon::fuzz
