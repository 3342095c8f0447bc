/*
 * Lists, cancels, sends and schedules the messages of the outbox kept in the book. Scheduling only
 * stores an entry; a later send run, or another running sender, takes it from there through
 * OutboxRunner. The send command first settles what a vanished sender left behind, signs in if
 * something is due, lets the runner send, and then reads the outbox again to report the new
 * states. The runner reports through signals, so each handler is connected before the call whose
 * results it collects. Results are given as lines and as a JSON document, with problems going to
 * standard error.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/output.h"
#include "cli/send_input.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/quiet_hours.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/core/send_preview.h"
#include "messaging/core/send_time.h"

namespace pelikon::cli {
namespace {

// Counts the requests that went, not the people reached: parts in the states Sent, Sent and
// Waiting give 2.
qsizetype sentParts(const OutboxEntry& entry) {
    return std::count_if(entry.parts.begin(), entry.parts.end(),
                         [](const OutboxPart& part) { return part.state == OutboxState::Sent; });
}

}  // namespace

int outboxListCommand(Run& run) {
    const Clock clock;
    QJsonArray messages;
    for (const OutboxEntry& entry : Outbox(run.session().book()).entries()) {
        // Line breaks become spaces in a copy, so a message keeps to one line of the list; the
        // JSON below carries the text as it was typed.
        const QString text = QString(entry.typed).replace(u'\n', u' ');
        run.out().line(QStringLiteral("%1\t%2\t%3\tSMS: %4\t%5\t%6")
                           .arg(entry.id)
                           .arg(sendTimeText(entry.due, clock), entry.caption)
                           .arg(entry.smsTotal)
                           .arg(outboxStateText(entry), text));
        messages.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                    {QStringLiteral("due"), outboxDueText(entry.due)},
                                    {QStringLiteral("to"), entry.caption},
                                    {QStringLiteral("text"), entry.typed},
                                    {QStringLiteral("smsTotal"), entry.smsTotal},
                                    {QStringLiteral("state"), outboxStateName(entry.state)},
                                    {QStringLiteral("stateText"), outboxStateText(entry)}});
    }
    run.out().document({{QStringLiteral("messages"), messages}});
    return kDone;
}

// Reads the message number shared by the cancel and release commands, and throws a usage failure
// rather than return something that is not a positive number.
int outboxMessageId(const Run& run) {
    const QStringList words = run.options().positionalArguments();
    bool number = false;
    // The words are the command, its action and the number: in "outbox cancel 12" the number is at
    // index 2. When it is absent, number stays false, and toInt() also leaves it false for "12a",
    // so both end in the same failure. "0" and "-3" do parse and are stopped by the id <= 0 test.
    const int id = words.size() > 2 ? words.at(2).toInt(&number) : 0;
    if (!number || id <= 0)
        throw Failure{kUsage, QStringLiteral("Укажите номер сообщения из pelikon outbox list.")};
    return id;
}

int outboxCancelCommand(Run& run) {
    const int id = outboxMessageId(run);
    Outbox outbox(run.session().book());
    const std::optional<OutboxEntry> entry = outbox.entry(id);
    if (!entry)
        throw Failure{kBadInput, QStringLiteral("Нет запланированного сообщения %1.").arg(id)};
    // A message that went in full has its own status, so a script can tell "too late" from a wrong
    // number.
    if (entry->state == OutboxState::Sent)
        throw Failure{kAlreadySent,
                      QStringLiteral("Сообщение %1 (%2) уже отправлено: отменять нечего.")
                          .arg(QString::number(id), entry->caption)};
    // Only a partly sent message needs a confirmation; one of which nothing went is cancelled
    // without a question.
    if (entry->anySent()) {
        // What went cannot be called back; cancelling stops only the rest.
        const QString went = QStringLiteral(
                                 "Сообщение %1 (%2) уже получила часть получателей: %3 "
                                 "из %4 запросов отправлены.")
                                 .arg(QString::number(id), entry->caption)
                                 .arg(sentParts(*entry))
                                 .arg(entry->parts.size());
        // Told even with --yes, which only skips the question after it.
        report(went);
        if (!run.options().isSet(QStringLiteral("yes")) &&
            !confirmedOnTerminal(QStringLiteral("Отменить отправку остальным?")))
            throw Failure{kFailed, QStringLiteral("Ничего не отменено.")};
    }
    // The entry was read earlier, and a sender may have taken the message since then, perhaps
    // while the question was open. The answer of cancel() therefore decides, not the state seen
    // above.
    if (!outbox.cancel(id))
        throw Failure{
            kFailed,
            QStringLiteral("Сообщение %1 сейчас отправляется: отменить его нельзя.").arg(id)};
    run.out().line(QStringLiteral("Сообщение %1 отменено.").arg(id));
    // The number of parts sent comes from the entry read before the cancellation.
    run.out().document({{QStringLiteral("cancelled"), id},
                        {QStringLiteral("partsSentBefore"), int(sentParts(*entry))}});
    return kDone;
}

int outboxSendCommand(Run& run) {
    const Clock clock;
    Session& session = run.session();
    // The account is given as a function, so address, login and password are read from the session
    // when the runner asks for them and not at this point, before signIn().
    OutboxRunner runner(
        session.book(), session.gateway(),
        [&session] {
            return OutboxAccount{session.gatewayAddress(), session.login(), session.password()};
        },
        clock);
    // Given as a function too, so the settings are read when the runner asks.
    runner.setQuietHours([&session] { return readQuietHours(session.objects().settings); });
    // What this run settles of what a sender that has gone left on its way: it is never sent
    // again by itself.
    std::vector<int> unknown;
    // Must be connected before recover(), or the ids it reports would be lost. The handler writes
    // straight into the local vector, which is read only near the end of the command.
    QObject::connect(&runner, &OutboxRunner::recovered, [&unknown](const QList<int>& ids) {
        unknown.insert(unknown.end(), ids.begin(), ids.end());
    });
    // Another sender at work is not an error of this run: it is explained on standard error,
    // marked in the document and returned as a status of its own. Both recover() and check() may
    // end here.
    const auto busy = [&run] {
        report(
            QStringLiteral("Запланированные сообщения сейчас отправляет другая программа Pelikon "
                           "(окно или другая команда). Эта команда ничего не отправила; "
                           "запустите её позже."));
        run.out().document({{QStringLiteral("busy"), true}});
        return kSenderBusy;
    };
    if (!runner.recover()) return busy();

    // Tells whether signing in is worth it; the runner itself decides later what to send.
    const auto waitingNow = [&] {
        const QDateTime now = clock.now();
        // A message put off for another try is judged by its retry time and not by its due time:
        // due at 10:00 with a retry at 10:15, it is measured against 10:15. Verdicts other than
        // NotYet all count, and the first such message settles the answer.
        for (const OutboxEntry& entry : Outbox(session.book()).entries())
            if (entry.state == OutboxState::Waiting &&
                dueVerdict(entry.retryAt.value_or(entry.due), now) != DueVerdict::NotYet)
                return true;
        return false;
    };
    // Signed in before anything goes: a refused password must not turn every due message into
    // a refused one that waits for the user. A cron run with nothing due asks the gateway nothing.
    if (waitingNow()) session.signIn();

    // Keeps the outcomes in the order they arrive, which matters for the exit status below.
    std::vector<std::pair<int, SendOutcome>> finished;
    QObject::connect(&runner, &OutboxRunner::finished, [&](int id, const SendOutcome& outcome) {
        finished.emplace_back(id, outcome);
    });
    if (!runner.check()) return busy();

    const Outbox outbox(session.book());
    // The entry may no longer be in the outbox when it is reported; the caption is then empty.
    const auto captionOf = [&](int id) {
        const std::optional<OutboxEntry> entry = outbox.entry(id);
        return entry ? entry->caption : QString();
    };
    int status = kDone;
    QJsonArray sent;
    QJsonArray stopped;
    for (const auto& [id, outcome] : finished) {
        // Queued is the one outcome that counts as sent. The others are told on standard error and
        // listed under "stopped" with the state the outbox holds now.
        if (outcome.kind == SendOutcome::Queued) {
            run.out().line(QStringLiteral("Сообщение %1 отправлено: %2.")
                               .arg(QString::number(id), captionOf(id)));
            sent.append(id);
            continue;
        }
        const std::optional<OutboxEntry> entry = outbox.entry(id);
        const QString state = entry ? outboxStateText(*entry) : QString();
        report(
            QStringLiteral("Сообщение %1 (%2): %3").arg(QString::number(id), captionOf(id), state));
        stopped.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("state"), entry ? outboxStateName(entry->state) : QString()},
            {QStringLiteral("stateText"), state}});
        // The first failure sets the exit status and later ones do not replace it: if sendStatus
        // gives 5 for one message and 4 for the next, the command returns 5.
        if (status == kDone) status = sendStatus(outcome.kind);
    }
    QJsonArray unknownIds;
    for (const int id : unknown) {
        // arg() fills each place marked %1, so the id appears in both suggested commands as well.
        report(QStringLiteral("Сообщение %1 (%2): программа завершилась во время его отправки, "
                              "и неизвестно, принял ли его шлюз. Само оно больше не отправится: "
                              "проверьте баланс и решите: pelikon outbox release %1 или "
                              "pelikon outbox cancel %1 (или окно «Запланированные сообщения»).")
                   .arg(QString::number(id), captionOf(id)));
        unknownIds.append(id);
    }
    // An unknown outcome changes the status only if no message failed in this run. Overdue ones,
    // listed next, leave it as it is.
    if (!unknown.empty() && status == kDone) status = kOutcomeUnknown;
    // Late ones wait for the user, this run's and earlier runs' alike.
    QJsonArray overdue;
    for (const OutboxEntry& entry : outbox.entries()) {
        if (entry.state != OutboxState::Overdue) continue;
        run.out().line(QStringLiteral("Сообщение %1 на %2 (%3) опоздало больше чем на час и не "
                                      "отправлено: отправьте его (pelikon outbox release %1 или "
                                      "окно «Запланированные сообщения») или отмените.")
                           .arg(entry.id)
                           .arg(sendTimeText(entry.due, clock), entry.caption));
        overdue.append(entry.id);
    }
    // Printed only when there was nothing to tell: finished covers both the sent and the stopped
    // messages.
    if (finished.empty() && unknown.empty() && overdue.isEmpty())
        run.out().line(QStringLiteral("Нет сообщений, время которых пришло."));
    run.out().document({{QStringLiteral("sent"), sent},
                        {QStringLiteral("stopped"), stopped},
                        {QStringLiteral("unknown"), unknownIds},
                        {QStringLiteral("overdue"), overdue}});
    return status;
}

// Checks the order, shows what would go and when, and stores it unless this is a dry run. The
// document grows along the way, so a dry run and a real one share everything up to the last step.
int scheduleSend(Run& run, const SendOrder& order, const QDateTime& due) {
    const Clock clock;
    const ScheduledMessage message = scheduleMessage(order, due);
    if (!message.entry) throw Failure{kBadInput, message.problem};
    const OutboxEntry& entry = *message.entry;
    const QString shown = sendTimeText(entry.due, clock);
    QJsonObject document{{QStringLiteral("recipients"), entry.caption},
                         {QStringLiteral("recipientCount"), int(entry.numbers.size())},
                         {QStringLiteral("due"), outboxDueText(entry.due)},
                         {QStringLiteral("requests"), int(entry.parts.size())},
                         {QStringLiteral("smsTotal"), entry.smsTotal}};
    run.out().line(QStringLiteral("Получатели: %1").arg(entry.caption));
    // What the phones will show, as the send dialog's preview has it: one text, or the first
    // recipients' own.
    QJsonArray preview;
    // At most three parts are shown: of five personal texts the first three appear, each after its
    // recipient's caption. A single part is the common text and needs no caption.
    for (std::size_t i = 0; i < std::min(entry.parts.size(), std::size_t(3)); ++i) {
        const OutboxPart& part = entry.parts[i];
        const QString delivered = deliveredText(part.message);
        run.out().line(entry.parts.size() == 1 ? QStringLiteral("Текст: ") + delivered
                                               : part.caption + QStringLiteral(": ") + delivered);
        preview.append(QJsonObject{{QStringLiteral("recipients"), part.caption},
                                   {QStringLiteral("text"), delivered},
                                   {QStringLiteral("smsTotal"), part.smsCount}});
    }
    document.insert(QStringLiteral("preview"), preview);
    tellLeftOut(run, order.recipients, document);
    // The sender puts such a mailing off when its time comes; the user hears it now.
    const QuietHours quiet = readQuietHours(run.session().objects().settings);
    // Only tells the user and adds the expected time to the document; entry.due is stored as it
    // was ordered.
    if (heldByQuietHours(quiet, int(entry.numbers.size()), entry.due, clock)) {
        const QDateTime end = quiet.endAfter(entry.due, clock);
        run.out().line(QStringLiteral("Это время попадает в тихие часы (%1): рассылка уйдёт %2.")
                           .arg(quiet.text(), sendTimeText(end, clock)));
        document.insert(QStringLiteral("quietHoursUntil"), outboxDueText(end));
    }
    // Comes after the checks and the preview, so a dry run fails on the same bad input as a real
    // one, but before add(), the step that stores the message.
    if (run.options().isSet(QStringLiteral("dry-run"))) {
        run.out().line(QStringLiteral("На %1, всего SMS: %2. Ничего не запланировано.")
                           .arg(shown)
                           .arg(entry.smsTotal));
        document.insert(QStringLiteral("dryRun"), true);
        run.out().document(document);
        return kDone;
    }
    // The id exists only from here on, which is why "scheduled" is missing from a dry run's
    // document.
    const int id = Outbox(run.session().book()).add(entry);
    run.out().line(QStringLiteral("Сообщение %1 запланировано на %2, всего SMS: %3. Его отправит "
                                  "запущенный Pelikon.")
                       .arg(id)
                       .arg(shown)
                       .arg(entry.smsTotal));
    document.insert(QStringLiteral("scheduled"), id);
    run.out().document(document);
    return kDone;
}

}  // namespace pelikon::cli
