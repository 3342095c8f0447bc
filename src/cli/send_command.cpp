#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

#include "base/error.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway/core/sender_list.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/recipients.h"
#include "messaging/core/send_now.h"
#include "messaging/core/send_operation.h"
#include "messaging/core/send_time.h"

namespace pelikon::cli {
namespace {

// How many filled texts a dry run shows.
constexpr int kPreviewCount = 3;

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
    return *lookup.recipients;
}

// The sender the user names, which must be one the service offers; else the stored choice.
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

// A send that costs more than the balance, refused before any request.
Failure lackOfFunds(int balance, qint64 smsTotal) {
    return {kNoFunds, QStringLiteral("Не хватает %1 SMS: на балансе %2, нужно %3.")
                          .arg(smsTotal - balance)
                          .arg(balance)
                          .arg(smsTotal)};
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

// Numbers the recipients held twice go once: said before the dry run's figures and the
// question, and counted in the document.
void tellRepeats(Run& run, const Recipients& recipients, QJsonObject& document) {
    if (recipients.repeats == 0) return;
    run.out().line(QStringLiteral("Повторы номеров объединены: %1 (каждый номер получит одно "
                                  "сообщение).")
                       .arg(recipients.repeats));
    document.insert(QStringLiteral("repeatsMerged"), recipients.repeats);
}

// A text with "{имя}": one request per recipient, one after another, each recorded as it is
// accepted; the first reply that is not "ok" ends the run.
int sendPersonal(Run& run, const Recipients& recipients, const QString& typed, bool translit) {
    // A name missing without a fallback is found before the gateway is asked anything.
    const QString problem = planPersonalSend({recipients, typed, translit, {}, {}, {}}).problem;
    if (!problem.isEmpty()) throw Failure{kBadInput, problem};

    Session& session = run.session();
    const int balance = session.signIn();
    const SendOrder order{recipients,       typed, translit, session.login(), session.password(),
                          chosenSender(run)};
    const PersonalPlan plan = planPersonalSend(order);
    if (!plan.problem.isEmpty()) throw Failure{kBadInput, plan.problem};
    const std::vector<SendPlan>& parts = plan.parts;
    const int total = int(parts.size());
    if (std::any_of(parts.begin(), parts.end(),
                    [](const SendPlan& part) { return part.text.isEmpty(); }))
        throw Failure{kBadInput, QStringLiteral("Текст сообщения пуст.")};
    for (const SendPlan& part : parts) {
        try {
            // A letter Windows-1251 cannot carry, in the text or in a name, is found now.
            sendRequestAddress(session.gatewayAddress(), part.request);
        } catch (const Error& error) {
            throw Failure{kBadInput,
                          QStringLiteral("%1: %2").arg(part.recipients.caption, error.text())};
        }
    }
    const qint64 after = qint64(balance) - plan.smsTotal;

    run.out().line(QStringLiteral("Получатели: %1").arg(recipients.caption));
    run.out().line(
        QStringLiteral("Личные сообщения: %1, всего SMS: %2").arg(total).arg(plan.smsTotal));
    QJsonObject document{{QStringLiteral("recipients"), recipients.caption},
                         {QStringLiteral("recipientCount"), total},
                         {QStringLiteral("personal"), true},
                         // The lines joined, the placeholders as typed.
                         {QStringLiteral("text"), outgoingText(typed, false)},
                         {QStringLiteral("smsTotal"), plan.smsTotal},
                         {QStringLiteral("balanceBefore"), balance},
                         {QStringLiteral("balanceAfter"), after},
                         {QStringLiteral("sent"), 0}};
    tellRepeats(run, recipients, document);
    // Refused before any request: the gateway would refuse it part of the way through.
    if (after < 0) throw lackOfFunds(balance, plan.smsTotal);
    if (run.options().isSet(QStringLiteral("dry-run"))) {
        QJsonArray preview;
        for (int i = 0; i < std::min(total, kPreviewCount); ++i) {
            const SendPlan& part = parts[std::size_t(i)];
            run.out().line(QStringLiteral("%1: %2").arg(part.recipients.caption, part.text));
            preview.append(QJsonObject{{QStringLiteral("recipients"), part.recipients.caption},
                                       {QStringLiteral("text"), part.text},
                                       {QStringLiteral("smsTotal"), part.smsTotal}});
        }
        run.out().line(
            QStringLiteral("Баланс: %1 SMS, после отправки: %2 SMS. Ничего не отправлено.")
                .arg(balance)
                .arg(after));
        document.insert(QStringLiteral("preview"), preview);
        document.insert(QStringLiteral("dryRun"), true);
        run.out().document(document);
        return kDone;
    }
    if (!run.options().isSet(QStringLiteral("yes")) &&
        !confirmedOnTerminal(
            QStringLiteral("Отправить %1 SMS (%2, личные сообщения: %3), останется %4 SMS?")
                .arg(QString::number(plan.smsTotal), recipients.caption, QString::number(total),
                     QString::number(after))))
        throw Failure{kFailed, QStringLiteral("Отправка отменена.")};

    // Each request marked on its way in the book before it leaves, and recorded with its
    // history row once accepted, as the window sends.
    const SendNowResult sent =
        sendNow(session.book(), session.gateway(), session.gatewayAddress(), order, parts);
    const EachSendResult& result = sent.run;
    if (!sent.unrecorded.isEmpty())
        report(QStringLiteral("Сообщения поставлены в очередь на отправку, но не все записаны в "
                              "историю сообщений: %1")
                   .arg(sent.unrecorded));
    document.insert(QStringLiteral("sent"), result.sent);

    if (result.stopped) {
        QString text = stopReason(*result.stopped);
        if (result.sent > 0)
            text += QStringLiteral("\nОтправлено сообщений: %1 из %2.").arg(result.sent).arg(total);
        // A script learns how far the run went even though it failed.
        document.insert(QStringLiteral("result"), QStringLiteral("stopped"));
        throw Failure{sendStatus(result.stopped->kind), text, document};
    }
    try {
        document.insert(QStringLiteral("balanceAfter"), session.signIn());
    } catch (const Failure&) {
    }
    run.out().line(QStringLiteral("Сообщения успешно поставлены в очередь на отправку абонентам! "
                                  "Отправлено сообщений: %1 из %2.")
                       .arg(result.sent)
                       .arg(total));
    document.insert(QStringLiteral("result"), QStringLiteral("queued"));
    run.out().document(document);
    return kDone;
}

}  // namespace

int sendCommand(Run& run) {
    const QString typed = typedText(run);
    // An unknown placeholder is a mistake in the text, told before anything else is asked.
    const PersonalTextCheck check = checkPersonalText(typed);
    if (!check.problem.isEmpty()) throw Failure{kBadInput, check.problem};
    const Recipients recipients = chosenRecipients(run);
    const bool translit = run.options().isSet(QStringLiteral("translit"));
    if (run.options().isSet(QStringLiteral("at"))) {
        // A time that cannot be used is told before the gateway is asked anything.
        const SendTime time = parseSendTime(run.options().value(QStringLiteral("at")), Clock{});
        if (!time.problem.isEmpty()) throw Failure{kBadInput, time.problem};
        // Signed in as for a send now, so the account and the sender are the ones it will use.
        Session& session = run.session();
        session.signIn();
        return scheduleSend(
            run,
            {recipients, typed, translit, session.login(), session.password(), chosenSender(run)},
            time.due);
    }
    if (check.personal) return sendPersonal(run, recipients, typed, translit);

    Session& session = run.session();
    const int balance = session.signIn();
    const SendOrder order{recipients,       typed, translit, session.login(), session.password(),
                          chosenSender(run)};
    const SendPlan plan = planSend(order);
    if (plan.text.isEmpty()) throw Failure{kBadInput, QStringLiteral("Текст сообщения пуст.")};
    try {
        // A letter Windows-1251 cannot carry is found now, before anything is asked or sent.
        sendRequestAddress(session.gatewayAddress(), plan.request);
    } catch (const Error& error) {
        throw Failure{kBadInput, error.text()};
    }
    const qint64 after = qint64(balance) - plan.smsTotal;

    run.out().line(QStringLiteral("Получатели: %1").arg(recipients.caption));
    run.out().line(QStringLiteral("Символов: %1, SMS на получателя: %2, всего SMS: %3")
                       .arg(plan.text.size())
                       .arg(plan.smsPerRecipient)
                       .arg(plan.smsTotal));
    QJsonObject document{{QStringLiteral("recipients"), recipients.caption},
                         {QStringLiteral("recipientCount"), recipients.count},
                         {QStringLiteral("text"), plan.text},
                         {QStringLiteral("characters"), int(plan.text.size())},
                         {QStringLiteral("smsPerRecipient"), plan.smsPerRecipient},
                         {QStringLiteral("smsTotal"), plan.smsTotal},
                         {QStringLiteral("balanceBefore"), balance},
                         {QStringLiteral("balanceAfter"), after}};
    tellRepeats(run, recipients, document);
    // Refused before any request: the gateway would refuse it too, or send only a part.
    if (after < 0) throw lackOfFunds(balance, plan.smsTotal);
    if (run.options().isSet(QStringLiteral("dry-run"))) {
        run.out().line(
            QStringLiteral("Баланс: %1 SMS, после отправки: %2 SMS. Ничего не отправлено.")
                .arg(balance)
                .arg(after));
        document.insert(QStringLiteral("dryRun"), true);
        run.out().document(document);
        return kDone;
    }
    // One arg() for all: a "%1" in a group's name must not take the next number.
    if (!run.options().isSet(QStringLiteral("yes")) &&
        !confirmedOnTerminal(
            QStringLiteral("Отправить %1 SMS (%2), останется %3 SMS?")
                .arg(QString::number(plan.smsTotal), recipients.caption, QString::number(after))))
        throw Failure{kFailed, QStringLiteral("Отправка отменена.")};

    const SendNowResult sent =
        sendNow(session.book(), session.gateway(), session.gatewayAddress(), order, {plan});
    const SendOutcome outcome = sent.outcome();
    if (!sent.unrecorded.isEmpty())
        report(QStringLiteral("Сообщения поставлены в очередь на отправку, но не записаны в "
                              "историю сообщений: ") +
               sent.unrecorded);
    const int status = sendStatus(outcome.kind);
    if (status != kDone) throw Failure{status, stopReason(outcome)};
    // The balance as the gateway now counts it, as the windows show it after a send.
    try {
        document.insert(QStringLiteral("balanceAfter"), session.signIn());
    } catch (const Failure&) {
    }
    run.out().line(outcome.message);
    document.insert(QStringLiteral("result"), QStringLiteral("queued"));
    run.out().document(document);
    return kDone;
}

}  // namespace pelikon::cli
