/*
 * Works out how a send will look before it leaves: the texts as phones show them, the SMS count
 * and the question put before a personal send. previewSend sorts the typed text into blank, plain
 * or personal and takes its items from planSend or planPersonalSend; personalSendQuestion starts
 * from a ready plan. Both pass each quoted text through deliveredText, which escapes it and then
 * undoes the escaping.
 */
#include "messaging/core/send_preview.h"

#include <algorithm>

#include "messaging/core/message_lines.h"
#include "messaging/core/message_metrics.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/send_operation.h"
#include "messaging/core/send_request.h"

namespace pelikon {
namespace {

// How many recipients' texts the question before a personal send quotes.
constexpr std::size_t kQuestionPeople = 3;

// `text` is a plan's text: joined into one line and transliterated already when asked.
PreviewItem itemOf(const QString& caption, const QString& text, bool translit) {
    // Characters are counted before escaping, so they can exceed what is shown: "a&b" shows as
    // "ab" but counts as 3.
    return {caption, deliveredText(text), int(text.size()),
            int(MessageMetrics(SplitLines(text), translit, 1).smsTotal)};
}

}  // namespace

QString deliveredText(const QString& text) {
    // Scanning the escaped text makes a typed "*2" read like an escaped "=": "5*2=10?" becomes
    // "5*2*210*1" and shows as "5==10?".
    const QString sent = EscapeMessage(text);
    QString shown;
    shown.reserve(sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QChar c = sent.at(i);
        if (c == u'*' && i + 1 < sent.size() &&
            (sent.at(i + 1) == u'1' || sent.at(i + 1) == u'2')) {
            shown += sent.at(i + 1) == u'1' ? u'?' : u'=';
            ++i;
        } else {
            shown += c;
        }
    }
    return shown;
}

SendPreview previewSend(const Recipients& recipients, const QString& typed, bool translit) {
    const SendOrder order{recipients, typed, translit, {}, {}, {}};
    SendPreview preview;
    preview.repeats = recipients.repeats;
    preview.stopped = recipients.stopped;
    if (typed.trimmed().isEmpty()) {
        preview.emptyText = true;
        preview.recipients = recipients.count;
        preview.smsTotal = smsTotalOf(recipients, typed, translit);
        return preview;
    }
    const PersonalTextCheck check = checkPersonalText(typed);
    // A text with a problem goes on to the personal path even when it is not marked personal,
    // since the problem shown comes from the personal plan.
    if (!check.personal && check.problem.isEmpty()) {
        const SendPlan plan = planSend(order);
        preview.items.push_back(itemOf(recipients.caption, plan.text, translit));
        preview.recipients = recipients.count;
        preview.smsTotal = smsTotalOf(recipients, typed, translit);
        return preview;
    }

    preview.personal = check.personal;
    preview.recipients = recipients.count;
    const PersonalPlan plan = planPersonalSend(order);
    // On a problem the items stay empty and the SMS total stays 0, while recipients keeps the
    // count set above.
    if (!plan.problem.isEmpty()) {
        preview.problem = plan.problem;
        return preview;
    }
    preview.recipients = int(plan.parts.size());
    preview.smsTotal = smsTotalOf(recipients, typed, translit);
    // With 12 parts, 5 become items and recipients still says 12.
    const std::size_t shown = std::min(plan.parts.size(), std::size_t(kPreviewPeople));
    for (std::size_t i = 0; i < shown; ++i)
        preview.items.push_back(
            itemOf(plan.parts[i].recipients.caption, plan.parts[i].text, translit));
    return preview;
}

QString personalSendQuestion(const PersonalPlan& plan) {
    QString question = QStringLiteral("Каждый получатель получит свой текст:\n");
    const std::size_t quoted = std::min(plan.parts.size(), kQuestionPeople);
    // Caption and text go into one arg call, which fills both places at once; in chained calls a
    // "%2" inside a caption would be taken for the place of the text.
    for (std::size_t i = 0; i < quoted; ++i)
        question += QStringLiteral("\n%1:\n%2\n")
                        .arg(plan.parts[i].recipients.caption, deliveredText(plan.parts[i].text));
    // With 5 parts, 3 are quoted and this line speaks of the other 2; with 3 or fewer it is left
    // out.
    if (plan.parts.size() > quoted)
        question += QStringLiteral("\n…и ещё получателей: %1\n").arg(plan.parts.size() - quoted);
    question += QStringLiteral("\nВсего получателей: %1, SMS: %2.")
                    .arg(plan.parts.size())
                    .arg(plan.smsTotal);
    if (plan.repeats > 0) question += u'\n' + repeatsMergedText(plan.repeats);
    if (plan.stopped > 0) question += u'\n' + stoppedText(plan.stopped) + u'.';
    return question + QStringLiteral("\nОтправить?");
}

QString repeatsMergedText(int repeats) {
    if (repeats <= 0) return {};
    return QStringLiteral("Повторы номеров объединены: %1 (каждый номер получит одно сообщение).")
        .arg(repeats);
}

}  // namespace pelikon
