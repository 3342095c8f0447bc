#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "base/error.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/send_input.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/send_now.h"
#include "messaging/core/send_operation.h"
#include "messaging/core/send_preview.h"

namespace pelikon::cli {
namespace {

// How many filled texts a dry run shows.
constexpr int kPreviewCount = 3;

}  // namespace

// One request per recipient, one after another, each recorded as it is accepted; the first
// reply that is not "ok" ends the run.
int sendPersonal(Run& run, const SendInput& input) {
    const Recipients& recipients = input.recipients;
    Session& session = run.session();
    const int balance = session.signIn();
    const SendOrder order{recipients,      input.typed,        input.translit,
                          session.login(), session.password(), chosenSender(run)};
    const PersonalPlan plan = planPersonalSend(order);
    if (!plan.problem.isEmpty()) throw Failure{kBadInput, plan.problem};
    const std::vector<SendPlan>& parts = plan.parts;
    const int total = int(parts.size());
    for (const SendPlan& part : parts) {
        try {
            // The text and the names were checked before the sign-in; the login and the
            // sender's name are known only now.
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
                         {QStringLiteral("text"), outgoingText(input.typed, false)},
                         {QStringLiteral("smsTotal"), plan.smsTotal},
                         {QStringLiteral("balanceBefore"), balance},
                         {QStringLiteral("balanceAfter"), after},
                         {QStringLiteral("sent"), 0}};
    tellLeftOut(run, recipients, document);
    // Refused before any request: the gateway would refuse it part of the way through.
    if (after < 0) throw lackOfFunds(balance, plan.smsTotal);
    if (run.options().isSet(QStringLiteral("dry-run"))) {
        QJsonArray preview;
        for (int i = 0; i < std::min(total, kPreviewCount); ++i) {
            const SendPlan& part = parts[std::size_t(i)];
            // What the phone shows, as the send dialog's preview has it.
            const QString delivered = deliveredText(part.text);
            run.out().line(QStringLiteral("%1: %2").arg(part.recipients.caption, delivered));
            preview.append(QJsonObject{{QStringLiteral("recipients"), part.recipients.caption},
                                       {QStringLiteral("text"), delivered},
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

}  // namespace pelikon::cli
