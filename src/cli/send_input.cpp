#include "cli/send_input.h"

#include "base/error.h"
#include "cli/commands.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/stop_list.h"
#include "gateway/core/sender_list.h"
#include "messaging/core/message_lines.h"
#include "messaging/core/message_metrics.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/send_operation.h"
#include "messaging/core/send_preview.h"
#include "messaging/core/send_time.h"

namespace pelikon::cli {
namespace {

Recipients chosenRecipients(Run& run) {
    const QCommandLineParser& options = run.options();
    const int named = int(options.isSet(QStringLiteral("group"))) +
                      int(options.isSet(QStringLiteral("contact"))) +
                      int(options.isSet(QStringLiteral("to")));
    if (named != 1)
        throw Failure{kUsage,
                      QStringLiteral("Укажите получателей одним из --group, --contact, --to.")};
    RecipientLookup lookup;
    if (options.isSet(QStringLiteral("to"))) {
        lookup = recipientsOfNumbers(options.value(QStringLiteral("to")).split(u','));
    } else {
        const auto snapshot = run.session().book().snapshot();
        const std::vector<ContactRow> rows =
            snapshot ? snapshot->rows() : std::vector<ContactRow>{};
        lookup = options.isSet(QStringLiteral("group"))
                     ? recipientsOfGroup(rows, options.value(QStringLiteral("group")))
                     : recipientsOfContact(rows, options.value(QStringLiteral("contact")));
    }
    if (!lookup.recipients) throw Failure{kBadInput, lookup.problem};
    // The numbers that asked not to be written to are left out, whatever names them.
    leaveOutStopped(*lookup.recipients, StopList(run.session().book().file()).numbers());
    if (lookup.recipients->count == 0 && lookup.recipients->stopped > 0)
        throw Failure{kBadInput, allStoppedText()};
    return *lookup.recipients;
}

QString templateText(Run& run, const QString& name) {
    for (const MessageTemplate& saved : run.session().book().templates())
        if (saved.name == name) return saved.text;
    throw Failure{kBadInput, QStringLiteral("Нет шаблона «%1».").arg(name)};
}

// The text to send: given, saved as a template, or else standard input.
QString typedText(Run& run) {
    const QCommandLineParser& options = run.options();
    const bool given = options.isSet(QStringLiteral("text"));
    const bool saved = options.isSet(QStringLiteral("template"));
    if (given && saved)
        throw Failure{kUsage, QStringLiteral("Укажите текст или шаблон, но не оба.")};
    if (given) return options.value(QStringLiteral("text"));
    if (saved) return templateText(run, options.value(QStringLiteral("template")));
    QString text = QString::fromUtf8(run.standardInput());
    // "echo TEXT |" ends the text with a line break the user did not write.
    if (text.endsWith(u'\n')) text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    return text;
}

// The send dialog's editor takes no more than its limit: a longer text from a script is most
// likely a mistake (a file piped in whole) that would cost many SMS per recipient, so it goes
// only when asked for with --long. Placeholders count as typed, as in the editor.
void checkLength(Run& run, const QString& typed, bool translit) {
    if (run.options().isSet(QStringLiteral("long"))) return;
    const qsizetype length = outgoingText(typed, translit).size();
    const int limit = translit ? kInputLimitTranslit : kInputLimitPlain;
    if (length <= limit) return;
    const qint64 sms = MessageMetrics(SplitLines(typed), translit, 1).smsTotal;
    throw Failure{
        kBadInput,
        QStringLiteral("Текст длиннее, чем принимает окно отправки: %1 символов%2 при "
                       "пределе %3. Он займёт %4 SMS на каждого получателя. Чтобы "
                       "отправить его всё же, добавьте --long.")
            .arg(QString::number(length), translit ? QStringLiteral(" в транслите") : QString(),
                 QString::number(limit), QString::number(sms))};
}

// A letter Windows-1251 cannot carry, in the text or in a recipient's name, found before the
// gateway is asked anything. `who` names the recipient of a personal text.
void checkEncodable(const SendPlan& plan, const QString& who) {
    try {
        sendRequestAddress(QStringLiteral("http://localhost/"), plan.request);
    } catch (const Error& error) {
        throw Failure{kBadInput, who.isEmpty() ? error.text()
                                               : QStringLiteral("%1: %2").arg(who, error.text())};
    }
}

// The requests the text makes, worked out without an account: what is wrong with the text or
// the recipients is known before the sign-in.
void checkPlans(const SendInput& input) {
    const SendOrder draft{input.recipients, input.typed, input.translit, {}, {}, {}};
    if (!input.personal) {
        const SendPlan plan = planSend(draft);
        if (plan.text.isEmpty()) throw Failure{kBadInput, QStringLiteral("Текст сообщения пуст.")};
        checkEncodable(plan, {});
        return;
    }
    // A name missing without a fallback.
    const PersonalPlan plan = planPersonalSend(draft);
    if (!plan.problem.isEmpty()) throw Failure{kBadInput, plan.problem};
    for (const SendPlan& part : plan.parts) {
        if (part.text.isEmpty()) throw Failure{kBadInput, QStringLiteral("Текст сообщения пуст.")};
        checkEncodable(part, part.recipients.caption);
    }
}

}  // namespace

SendInput readSendInput(Run& run) {
    SendInput input;
    input.typed = typedText(run);
    // An unknown placeholder is a mistake in the text, told before anything else is asked.
    const PersonalTextCheck check = checkPersonalText(input.typed);
    if (!check.problem.isEmpty()) throw Failure{kBadInput, check.problem};
    input.personal = check.personal;
    input.translit = run.options().isSet(QStringLiteral("translit"));
    checkLength(run, input.typed, input.translit);
    input.recipients = chosenRecipients(run);
    if (run.options().isSet(QStringLiteral("at"))) {
        const SendTime time = parseSendTime(run.options().value(QStringLiteral("at")), Clock{});
        if (!time.problem.isEmpty()) throw Failure{kBadInput, time.problem};
        input.due = time.due;
    }
    checkPlans(input);
    return input;
}

QString chosenSender(Run& run) {
    const SenderList& senders = run.session().senders();
    if (!run.options().isSet(QStringLiteral("sender"))) {
        const int selected = senders.selected();
        return selected >= 0 && selected < senders.names().size() ? senders.names().at(selected)
                                                                  : QString();
    }
    const QString name = run.options().value(QStringLiteral("sender"));
    if (!senders.names().contains(name))
        throw Failure{kBadInput,
                      QStringLiteral("Шлюз не предлагает имя отправителя «%1».").arg(name)};
    return name;
}

Failure lackOfFunds(int balance, qint64 smsTotal) {
    return {kNoFunds, QStringLiteral("Не хватает %1 SMS: на балансе %2, нужно %3.")
                          .arg(smsTotal - balance)
                          .arg(balance)
                          .arg(smsTotal)};
}

void tellLeftOut(Run& run, const Recipients& recipients, QJsonObject& document) {
    if (recipients.repeats > 0) {
        run.out().line(repeatsMergedText(recipients.repeats));
        document.insert(QStringLiteral("repeatsMerged"), recipients.repeats);
    }
    if (recipients.stopped > 0) {
        run.out().line(stoppedText(recipients.stopped) + u'.');
        document.insert(QStringLiteral("stopped"), recipients.stopped);
    }
}

}  // namespace pelikon::cli
