// What the settings writer of the crash trials puts in the settings file each round, and how
// the trials read it back.
#pragma once

#include <QString>
#include <optional>

namespace pelikon::crash {

// Keys written together in each round, each holding the round's number and a tail long enough
// that a torn write would show.
inline constexpr int kBatchKeys = 5;
inline constexpr int kTailLength = 400;

inline QString batchKey(int key) {
    return QStringLiteral("trial/key%1").arg(key);
}

inline QString batchValue(int round, int key) {
    return QStringLiteral("%1:%2:").arg(round).arg(key) + QString(kTailLength, QChar(u'я'));
}

// The round a value was written in; nothing when it is not one the writer wrote for `key`.
inline std::optional<int> roundOf(const QString& value, int key) {
    const int colon = int(value.indexOf(u':'));
    bool number = false;
    const int round = value.left(colon).toInt(&number);
    if (colon < 0 || !number || value != batchValue(round, key)) return std::nullopt;
    return round;
}

}  // namespace pelikon::crash
