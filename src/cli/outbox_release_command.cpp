/*
 * Sends one waiting outbox message at once on the user's word. The entry is checked and confirmed,
 * the session signs in, and a runner releases that message alone. Time may pass at the question,
 * so the runner's answer and a second reading of the entry decide what is reported, not the first
 * reading. Outcomes other than a queued message leave as a Failure, most of them with a document
 * that gives the state.
 */
#include <QJsonObject>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/output.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/send_time.h"

namespace pelikon::cli {
namespace {

// Built as a Failure to be thrown, so the "busy" mark travels with it and can still appear in the
// JSON output.
Failure busy() {
    return {kSenderBusy,
            QStringLiteral("Запланированные сообщения сейчас отправляет другая программа Pelikon "
                           "(окно или другая команда). Ничего не отправлено; повторите позже."),
            {{QStringLiteral("busy"), true}}};
}

// Asks before the message goes; a message whose outcome is unknown may have gone already, so
// without a terminal it goes again only with --yes.
void confirmRelease(Run& run, const OutboxEntry& entry) {
    const bool yes = run.options().isSet(QStringLiteral("yes"));
    if (entry.state == OutboxState::Unknown) {
        // The warning about a second delivery and a second charge comes first, even with --yes, so
        // it also reaches the log of an unattended run.
        report(QStringLiteral("Неизвестно, принял ли шлюз сообщение %1 (%2): возможно, оно уже "
                              "отправлено, и получатели получат его дважды, а SMS будут списаны "
                              "ещё раз. Сравните баланс (pelikon balance) с тем, что было до "
                              "отправки.")
                   .arg(QString::number(entry.id), entry.caption));
        if (yes) return;
        // Tested before asking, so a run without a terminal is told about --yes instead of getting
        // the plain "nothing was sent".
        if (!onTerminal())
            throw Failure{kFailed,
                          QStringLiteral("Без терминала сообщение с неизвестным "
                                         "результатом отправляется снова только с --yes.")};
        if (!confirmedOnTerminal(QStringLiteral("Отправить сообщение снова?")))
            throw Failure{kFailed, QStringLiteral("Ничего не отправлено.")};
        return;
    }
    // For other states there is no risk of a double delivery, and --yes passes without a word.
    if (!yes && !confirmedOnTerminal(QStringLiteral("Отправить сообщение %1 (%2, SMS: %3) сейчас?")
                                         .arg(QString::number(entry.id), entry.caption,
                                              QString::number(entry.smsTotal))))
        throw Failure{kFailed, QStringLiteral("Ничего не отправлено.")};
}

}  // namespace

// A message that waits for the user (late, refused, its outcome unknown) goes now, alone, as
// "Отправить сейчас" in the outbox window sends it: for a machine where no window runs.
int outboxReleaseCommand(Run& run) {
    const int id = outboxMessageId(run);
    Session& session = run.session();
    const std::optional<OutboxEntry> entry = Outbox(session.book()).entry(id);
    if (!entry)
        throw Failure{kBadInput, QStringLiteral("Нет запланированного сообщения %1.").arg(id)};
    if (entry->state == OutboxState::Sent)
        throw Failure{kAlreadySent, QStringLiteral("Сообщение %1 (%2) уже отправлено.")
                                        .arg(QString::number(id), entry->caption)};
    // Messages that are still to go by themselves are left to the regular sender; this command
    // takes only those that need a decision.
    if (!outboxWaitsForUser(entry->state))
        throw Failure{kBadInput,
                      QStringLiteral("Сообщение %1 (%2) не ждёт решения (%3): его отправит в своё "
                                     "время запущенный Pelikon или pelikon outbox send.")
                          .arg(QString::number(id), entry->caption, outboxStateText(*entry))};
    confirmRelease(run, *entry);

    // Signed in first: a refused password must not turn the message into a refused one.
    session.signIn();
    // Unlike the runner of outboxSendCommand, this one is given no quiet hours: the user has asked
    // for the message to go now.
    OutboxRunner runner(
        session.book(), session.gateway(),
        [&session] {
            return OutboxAccount{session.gatewayAddress(), session.login(), session.password()};
        },
        Clock{});
    // Stays empty if the runner reports no outcome, which is treated as a failure further down.
    // The handler is connected before release() so that the outcome is not missed.
    std::optional<SendOutcome> outcome;
    QObject::connect(&runner, &OutboxRunner::finished,
                     [&outcome](int, const SendOutcome& finished) { outcome = finished; });
    const OutboxRunner::Release released = runner.release(id);
    if (released == OutboxRunner::Release::Busy) throw busy();

    // Read again because the release may have changed the state. The entry can also be gone by
    // now; then the state is given as "gone" in the document.
    const std::optional<OutboxEntry> after = Outbox(session.book()).entry(id);
    const QString state = after ? outboxStateText(*after) : QStringLiteral("удалено");
    QJsonObject document{
        {QStringLiteral("released"), id},
        {QStringLiteral("state"), after ? outboxStateName(after->state) : QStringLiteral("gone")}};
    if (released == OutboxRunner::Release::NotWaiting) {
        // Taken by another sender, or cancelled, since it was read.
        throw Failure{after && after->state == OutboxState::Sent ? kAlreadySent : kFailed,
                      QStringLiteral("Сообщение %1 больше не ждёт решения: %2.")
                          .arg(QString::number(id), state),
                      document};
    }
    // Only Queued counts as success. With an outcome the status follows its kind; without one it
    // is the general failure. The document goes along, so --json shows the state in either case.
    if (!outcome || outcome->kind != SendOutcome::Queued)
        throw Failure{
            outcome ? sendStatus(outcome->kind) : kFailed,
            QStringLiteral("Сообщение %1 (%2): %3").arg(QString::number(id), entry->caption, state),
            document};
    run.out().line(
        QStringLiteral("Сообщение %1 отправлено: %2.").arg(QString::number(id), entry->caption));
    document.insert(QStringLiteral("result"), QStringLiteral("queued"));
    run.out().document(document);
    return kDone;
}

}  // namespace pelikon::cli
