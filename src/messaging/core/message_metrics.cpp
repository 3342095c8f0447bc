#include "messaging/core/message_metrics.h"

#include "messaging/core/message_lines.h"
#include "messaging/core/translit.h"

namespace pelikon {

MessageMetricsResult MessageMetrics(const QStringList& lines, bool translit, int recipients) {
    const QString text = JoinLines(lines);
    MessageMetricsResult result;
    qsizetype length = 0;
    int step = 0;
    if (translit) {
        // Transliteration lengthens the text, so once its Latin form reaches the limit the
        // editor takes no further character; a text longer than the limit itself keeps the
        // limit, which stops nothing that is already there.
        length = ToTranslit(text).size();
        result.charactersPanel = QStringLiteral("Символов: %1 (в транслите)").arg(length);
        step = kSmsStepTranslit;
        result.maxLength = length >= kInputLimitTranslit && text.size() < kInputLimitTranslit
                               ? int(text.size())
                               : kInputLimitTranslit;
    } else {
        length = text.size();
        result.charactersPanel = QStringLiteral("Символов: %1").arg(length);
        step = kSmsStepPlain;
        result.maxLength = kInputLimitPlain;
    }
    const qint64 sms = qint64(recipients) * (length / step + 1);
    result.smsPanel = QStringLiteral("SMS: %1").arg(sms);
    result.smsTotal = sms;
    return result;
}

BalanceForecast forecastBalance(std::optional<int> balance, qint64 smsTotal) {
    if (!balance) return {};
    const qint64 left = qint64(*balance) - smsTotal;
    if (left < 0) return {QStringLiteral("Не хватает %1 SMS").arg(-left), true};
    return {QStringLiteral("Останется: %1 SMS").arg(left), false};
}

}  // namespace pelikon
