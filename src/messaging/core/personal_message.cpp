#include "messaging/core/personal_message.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "contacts/core/phone_number.h"
#include "messaging/core/message_lines.h"
#include "messaging/core/message_metrics.h"
#include "messaging/core/messaging_log.h"
#include "messaging/core/translit.h"

namespace pelikon {
namespace {

// One "{…}" of a typed text: where it stands and what it asks for.
struct Placeholder {
    qsizetype begin = 0;  // the "{"
    qsizetype end = 0;    // just after the "}"
    bool name = false;    // a name placeholder; anything else is unknown
    std::optional<QString> fallback;
};

bool isNameKeyword(const QString& key) {
    return key.compare(QStringLiteral("имя"), Qt::CaseInsensitive) == 0 ||
           key.compare(QStringLiteral("name"), Qt::CaseInsensitive) == 0;
}

std::vector<Placeholder> placeholdersOf(const QString& typed) {
    std::vector<Placeholder> found;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = typed.indexOf(u'{', from);
        if (open < 0) break;
        const qsizetype close = typed.indexOf(u'}', open + 1);
        if (close < 0) break;
        // "{ {имя}": the first brace has no pair of its own and stays text.
        const qsizetype inner = typed.indexOf(u'{', open + 1);
        if (inner >= 0 && inner < close) {
            from = inner;
            continue;
        }
        const QString content = typed.mid(open + 1, close - open - 1);
        const qsizetype bar = content.indexOf(u'|');
        Placeholder placeholder{open, close + 1, false, std::nullopt};
        placeholder.name = isNameKeyword((bar < 0 ? content : content.left(bar)).trimmed());
        if (bar >= 0) placeholder.fallback = content.mid(bar + 1).trimmed();
        found.push_back(std::move(placeholder));
        from = close + 1;
    }
    return found;
}

// "получателя" after 1, 21, 31…, "получателей" after the rest: the genitive "у N …".
QString recipientsGenitive(int count) {
    const bool one = count % 10 == 1 && count % 100 != 11;
    return one ? QStringLiteral("получателя") : QStringLiteral("получателей");
}

std::vector<Recipient> peopleOf(const Recipients& recipients) {
    if (!recipients.people.empty() || recipients.numbers.isEmpty()) return recipients.people;
    std::vector<Recipient> people;
    for (const QString& number : recipients.numbers.split(u',', Qt::SkipEmptyParts))
        people.push_back({number, {}});
    return people;
}

// Whether some name placeholder of the text has no fallback: a recipient without a name
// cannot be greeted then.
bool needsName(const std::vector<Placeholder>& placeholders) {
    return std::any_of(placeholders.begin(), placeholders.end(),
                       [](const Placeholder& p) { return p.name && !p.fallback; });
}

}  // namespace

PersonalTextCheck checkPersonalText(const QString& typed) {
    PersonalTextCheck check;
    QStringList unknown;
    for (const Placeholder& placeholder : placeholdersOf(typed)) {
        if (placeholder.name) {
            check.personal = true;
            continue;
        }
        const QString written =
            u'«' + typed.mid(placeholder.begin, placeholder.end - placeholder.begin) + u'»';
        if (!unknown.contains(written)) unknown << written;
    }
    if (unknown.size() == 1)
        check.problem = QStringLiteral("Неизвестная подстановка %1. ").arg(unknown.front());
    else if (unknown.size() > 1)
        check.problem =
            QStringLiteral("Неизвестные подстановки %1. ").arg(unknown.join(QStringLiteral(", ")));
    if (!check.problem.isEmpty())
        check.problem += QStringLiteral(
            "Вместо имени получателя пишите {имя}, а чтобы получатели без имени получили "
            "замену, — {имя|клиент}.");
    return check;
}

QString fillPersonalText(const QString& typed, const QString& name) {
    QString filled;
    filled.reserve(typed.size() + name.size());
    qsizetype from = 0;
    for (const Placeholder& placeholder : placeholdersOf(typed)) {
        if (!placeholder.name) continue;
        filled += QStringView(typed).mid(from, placeholder.begin - from);
        filled += name.isEmpty() ? placeholder.fallback.value_or(QString()) : name;
        from = placeholder.end;
    }
    filled += QStringView(typed).mid(from);
    return filled;
}

QString personalName(const Recipient& person) {
    const QString name = person.name.trimmed();
    // Whatever number it is, a greeting by a phone number is no greeting.
    if (name.isEmpty() || normalisePhone(name).ok()) return {};
    return name;
}

PersonalPlan planPersonalSend(const SendOrder& order) {
    PersonalPlan plan;
    plan.repeats = order.recipients.repeats;
    plan.stopped = order.recipients.stopped;
    const PersonalTextCheck check = checkPersonalText(order.typed);
    if (!check.problem.isEmpty()) {
        plan.problem = check.problem;
        return plan;
    }
    const bool nameNeeded = needsName(placeholdersOf(order.typed));

    const std::vector<Recipient> people = peopleOf(order.recipients);
    plan.parts.reserve(people.size());
    int nameless = 0;
    for (const Recipient& person : people) {
        const QString name = personalName(person);
        if (name.isEmpty() && nameNeeded) ++nameless;
        if (nameless > 0) continue;  // the plan is refused; only the count matters now

        Recipients one;
        one.caption = name.isEmpty() ? u'+' + person.number : contactCaption(name, person.number);
        one.numbers = person.number + u',';
        one.count = 1;
        one.people = {person};
        SendPlan part = planSend({std::move(one), fillPersonalText(order.typed, name),
                                  order.translit, order.login, order.password, order.sender});
        plan.smsTotal += part.smsTotal;
        plan.parts.push_back(std::move(part));
    }
    if (nameless > 0) {
        plan.parts.clear();
        plan.smsTotal = 0;
        plan.problem = QStringLiteral(
                           "У %1 %2 из %3 нет имени, а {имя} в тексте стоит без замены. "
                           "Напишите {имя|клиент}: получатели без имени получат «клиент».")
                           .arg(nameless)
                           .arg(recipientsGenitive(nameless))
                           .arg(qsizetype(people.size()));
    }
    return plan;
}

qint64 smsTotalOf(const Recipients& recipients, const QString& typed, bool translit) {
    const qint64 designed = MessageMetrics(SplitLines(typed), translit, recipients.count).smsTotal;
    const PersonalTextCheck check = checkPersonalText(typed);
    if (!check.personal || !check.problem.isEmpty()) return designed;
    const bool nameNeeded = needsName(placeholdersOf(typed));
    const auto countFor = [&](const QString& name) {
        return MessageMetrics(SplitLines(fillPersonalText(typed, name)), translit, 1).smsTotal;
    };
    // Counted at every keystroke over a whole group. A name on one line changes the text only
    // by its length as sent (each letter is transliterated on its own, and the lines stay as
    // they are): names as long share one count. Any other name is counted as it is.
    QHash<qsizetype, qint64> byLength;
    QHash<QString, qint64> byName;
    qint64 total = 0;
    for (const Recipient& person : peopleOf(recipients)) {
        const QString name = personalName(person);
        // The plan is refused: the text is counted as it stands until the user mends it.
        if (name.isEmpty() && nameNeeded) return designed;
        if (!name.isEmpty() && SplitLines(name).size() == 1) {
            const qsizetype length = translit ? TranslitLength(name) : name.size();
            auto known = byLength.constFind(length);
            if (known == byLength.constEnd()) known = byLength.insert(length, countFor(name));
            total += *known;
        } else {
            auto known = byName.constFind(name);
            if (known == byName.constEnd()) known = byName.insert(name, countFor(name));
            total += *known;
        }
    }
    return total;
}

EachSendResult sendEach(GatewayClient& client, const QString& base,
                        const std::vector<SendPlan>& parts, const EachSendHooks& hooks) {
    // A part the request cannot carry is found before any other has gone.
    for (const SendPlan& part : parts) sendRequestAddress(base, part.request);

    EachSendResult result;
    const int total = int(parts.size());
    for (int i = 0; i < total; ++i) {
        if (hooks.progress && !hooks.progress(i, total)) {
            result.cancelled = true;
            return result;
        }
        if (hooks.beforeSend) hooks.beforeSend(i);
        const SendOutcome outcome = submitSend(client, base, parts[std::size_t(i)].request);
        if (outcome.kind != SendOutcome::Queued) {
            // Positions and the reply's kind only: never a number, a name or a text.
            qCInfo(lcMessaging) << "request" << i + 1 << "of" << total
                                << "not accepted, the run stops: reply kind" << int(outcome.kind);
            result.stopped = outcome;
            return result;
        }
        qCDebug(lcMessaging) << "request" << i + 1 << "of" << total << "accepted";
        ++result.sent;
        if (hooks.queued) hooks.queued(i);
    }
    if (hooks.progress) hooks.progress(total, total);
    return result;
}

}  // namespace pelikon
