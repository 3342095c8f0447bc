#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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
    qint64 smsTotal = 0;      // what panel 1 counts: recipients × SMS per recipient
    int maxLength = 0;        // the editor's input limit
};

// Counts the message made of the editor's `lines` for `recipients` recipients. With `translit`
// on, the transliterated text is counted (the text that will be sent); only the switch decides
// the rule, never the letters of the text. The limit only stops further typing: a text already
// longer stays and is counted in full.
MessageMetricsResult MessageMetrics(const QStringList& lines, bool translit, int recipients);

// What the balance will be after a send of `smsTotal` messages, shown before the send.
struct BalanceForecast {
    QString text;            // empty while the balance is unknown
    bool shortfall = false;  // the send costs more than the balance
};
BalanceForecast forecastBalance(std::optional<int> balance, qint64 smsTotal);

}  // namespace pelikon
