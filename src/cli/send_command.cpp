#include <QJsonObject>

#include "base/error.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/send_input.h"
#include "messaging/core/quiet_hours.h"
#include "messaging/core/send_now.h"
#include "messaging/core/send_operation.h"
#include "messaging/core/send_preview.h"

namespace pelikon::cli {
namespace {

// One text for every recipient, in one request.
int sendPlain(Run& run, const SendInput& input) {
    const Recipients& recipients = input.recipients;
    Session& session = run.session();
    const int balance = session.signIn();
    const SendOrder order{recipients,      input.typed,        input.translit,
                          session.login(), session.password(), chosenSender(run)};
    const SendPlan plan = planSend(order);
    try {
        // The text was checked before the sign-in; the login and the sender's name are known
        // only now.
        sendRequestAddress(session.gatewayAddress(), plan.request);
    } catch (const Error& error) {
        throw Failure{kBadInput, error.text()};
    }
    const qint64 after = qint64(balance) - plan.smsTotal;
    // What the phones will show: the request drops "&", and the gateway reads "*1" and "*2"
    // as "?" and "=".
    const QString delivered = deliveredText(plan.text);

    run.out().line(QStringLiteral("Получатели: %1").arg(recipients.caption));
    run.out().line(QStringLiteral("Текст: %1").arg(delivered));
    if (delivered != plan.text)
        run.out().line(
            QStringLiteral("(так его прочтут получатели: шлюз не передаёт «&», а "
                           "«*1» и «*2» показывает как «?» и «=»)"));
    run.out().line(QStringLiteral("Символов: %1, SMS на получателя: %2, всего SMS: %3")
                       .arg(plan.text.size())
                       .arg(plan.smsPerRecipient)
                       .arg(plan.smsTotal));
    QJsonObject document{{QStringLiteral("recipients"), recipients.caption},
                         {QStringLiteral("recipientCount"), recipients.count},
                         {QStringLiteral("text"), delivered},
                         {QStringLiteral("characters"), int(plan.text.size())},
                         {QStringLiteral("smsPerRecipient"), plan.smsPerRecipient},
                         {QStringLiteral("smsTotal"), plan.smsTotal},
                         {QStringLiteral("balanceBefore"), balance},
                         {QStringLiteral("balanceAfter"), after}};
    tellLeftOut(run, recipients, document);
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

// A mailing at night waits for the morning unless the user says otherwise: put off with --at,
// or sent all the same with --now.
void refuseInQuietHours(Run& run, const Recipients& recipients) {
    if (run.options().isSet(QStringLiteral("now"))) return;
    const Clock clock;
    const QuietHours quiet = readQuietHours(run.session().objects().settings);
    if (!heldByQuietHours(quiet, recipients.count, clock.now(), clock)) return;
    throw Failure{kBadInput,
                  quietHoursNowText(quiet) +
                      QStringLiteral(" Запланируйте рассылку (--at \"%1\") или отправьте её "
                                     "сейчас с --now.")
                          .arg(quiet.endAfter(clock.now(), clock)
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm")))};
}

}  // namespace

int sendCommand(Run& run) {
    // Every mistake in the text, the recipients or the time is found here, before the sign-in.
    const SendInput input = readSendInput(run);
    if (!input.due) refuseInQuietHours(run, input.recipients);
    if (input.due) {
        // Signed in as for a send now, so the account and the sender are the ones it will use.
        Session& session = run.session();
        session.signIn();
        return scheduleSend(run,
                            {input.recipients, input.typed, input.translit, session.login(),
                             session.password(), chosenSender(run)},
                            *input.due);
    }
    return input.personal ? sendPersonal(run, input) : sendPlain(run, input);
}

}  // namespace pelikon::cli
