#pragma once

#include <QString>
#include <QStringList>

namespace pelikon {

// Characters per SMS step. One SMS holds at most one character less than the step, which is
// what the send dialog's explanation tells the user (69 and 159).
inline constexpr int kSmsStepPlain = 70;
inline constexpr int kSmsStepTranslit = 160;

// The editor's input limit with the transliteration switch off and on. The second is also the
// longest transliterated text that may still grow.
inline constexpr int kInputLimitPlain = 205;
inline constexpr int kInputLimitTranslit = 470;

// What the send dialog shows while the user types.
struct MessageMetricsResult {
    QString charactersPanel;  // status panel 0
    QString smsPanel;         // status panel 1
    int maxLength = 0;        // the editor's input limit
};

// Counts the message made of the editor's `lines` for `recipients` recipients. With `translit`
// on, the transliterated text is counted (the text that will be sent); only the switch decides
// the rule, never the letters of the text. The limit only stops further typing: a text already
// longer stays and is counted in full.
MessageMetricsResult MessageMetrics(const QStringList& lines, bool translit, int recipients);

}  // namespace pelikon
