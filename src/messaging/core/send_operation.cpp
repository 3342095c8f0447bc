/*
 * Works out a send without sending it: the typed lines are joined, transliterated if asked,
 * counted, then escaped into the request. The history's cost record and search texts are derived
 * here as well, through the same escaping and transliteration, so a search can match what was
 * sent.
 */
#include "messaging/core/send_operation.h"

#include "contacts/core/contact_book.h"
#include "messaging/core/message_lines.h"
#include "messaging/core/message_metrics.h"
#include "messaging/core/translit.h"

namespace pelikon {

QString outgoingText(const QString& typed, bool translit) {
    const QString joined = JoinLines(SplitLines(typed));
    return translit ? ToTranslit(joined) : joined;
}

SendPlan planSend(const SendOrder& order) {
    SendPlan plan;
    plan.recipients = order.recipients;
    plan.text = outgoingText(order.typed, order.translit);
    // Counted as the editor counts the text it shows: what goes out is what is charged.
    const MessageMetricsResult metrics =
        MessageMetrics(SplitLines(plan.text), order.translit, order.recipients.count);
    plan.smsTotal = metrics.smsTotal;
    // The guard avoids dividing by zero when the order has no recipients.
    plan.smsPerRecipient =
        order.recipients.count > 0 ? int(metrics.smsTotal / order.recipients.count) : 0;
    // Only the request holds the escaped text; `plan.text` stays readable, and the count was taken
    // from it before escaping.
    plan.request = SendRequest{order.login,
                               order.password,
                               order.sender,
                               order.recipients.numbers,
                               EscapeMessage(plan.text),
                               QString::number(metrics.smsTotal)};
    return plan;
}

HistoryCost historyCost(const SendPlan& plan, const QString& group) {
    return HistoryCost{plan.smsTotal, plan.recipients.count, plan.request.sender,
                       plan.request.login, group};
}

// `whole` supplies only the group's name; the SMS and recipient counts remain those of `plan`.
HistoryCost historyCost(const SendPlan& plan, const Recipients& whole) {
    return historyCost(plan, whole.group ? groupOfCaption(whole.caption) : QString());
}

QStringList historySearchTexts(const QString& typed) {
    if (typed.isEmpty()) return {};
    QStringList forms{typed, EscapeMessage(typed), EscapeMessage(ToTranslit(typed))};
    // A text that escaping leaves unchanged would otherwise be listed twice.
    forms.removeDuplicates();
    // A text of only "&" leaves nothing, which every row would hold.
    forms.removeAll(QString());
    return forms;
}

}  // namespace pelikon
