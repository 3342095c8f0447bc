#include "app/scheduled_sending.h"

#include <QTimer>
#include <chrono>
#include <optional>

#include "app/app_log.h"
#include "app/main_window.h"
#include "base/error.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sign_in.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/quiet_hours.h"
#include "messaging/core/send_request.h"
#include "messaging/core/send_time.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

constexpr std::chrono::seconds kCheckInterval{30};
// A question lists this many messages; the rest are counted.
constexpr int kListed = 5;

// "17.12.2026 10:00 — Группа : Клиенты", one line each.
QString listed(const std::vector<OutboxEntry>& entries, const Clock& clock) {
    QStringList lines;
    for (const OutboxEntry& entry : entries) {
        if (lines.size() == kListed) {
            lines << QStringLiteral("и ещё %1").arg(entries.size() - std::size_t(kListed));
            break;
        }
        lines << sendTimeText(entry.due, clock) + QStringLiteral(" — ") + entry.caption;
    }
    return lines.join(u'\n');
}

// The messages of `ids` still in `state`: the user may have dealt with some meanwhile.
std::vector<OutboxEntry> entriesIn(ContactBook& book, const QList<int>& ids, OutboxState state) {
    std::vector<OutboxEntry> found;
    const Outbox outbox(book);
    for (const int id : ids)
        if (std::optional<OutboxEntry> entry = outbox.entry(id); entry && entry->state == state)
            found.push_back(std::move(*entry));
    return found;
}

}  // namespace

ScheduledSending::ScheduledSending(const ProgramObjects& objects, TForm1& main, Clock clock)
    : objects_(objects), main_(main), clock_(std::move(clock)) {
    const ProgramObjects& from = objects_;
    // From the account in effect at the moment of sending, as a send from the dialog would go.
    runner_ = std::make_unique<OutboxRunner>(
        objects_.book, objects_.gateway,
        [from] {
            return OutboxAccount{from.values.gatewayAddress(), from.account.login(),
                                 from.account.password()};
        },
        clock_);
    runner_->setQuietHours([from] { return readQuietHours(from.settings); });
    // Found at start, or later, once another sender that held the outbox meanwhile has gone.
    connect(runner_.get(), &OutboxRunner::recovered, this, &ScheduledSending::tellRecovered);
    connect(runner_.get(), &OutboxRunner::overdue, this, &ScheduledSending::takeOverdue);
    connect(runner_.get(), &OutboxRunner::finished, this, &ScheduledSending::tellFinished);
}

ScheduledSending::~ScheduledSending() = default;

void ScheduledSending::start() {
    guarded(&main_, [&] { runner_->recover(); });
    runner_->start(kCheckInterval);
    QTimer::singleShot(0, runner_.get(), [runner = runner_.get()] { runner->check(); });
}

void ScheduledSending::tellRecovered(const QList<int>& ids) {
    std::vector<OutboxEntry> unknown;
    guarded(&main_, [&] { unknown = entriesIn(objects_.book, ids, OutboxState::Unknown); });
    if (unknown.empty()) return;
    const bool one = unknown.size() == 1;
    const std::optional<int> balance = objects_.account.balance();
    const QString text =
        (one ? QStringLiteral("Программа завершилась во время отправки сообщения:"
                              "\n%1\n\nНеизвестно, принял ли его шлюз, поэтому само "
                              "оно больше не отправится. %2\n\nВ окне «Запланированные "
                              "сообщения» его можно отправить снова или удалить.")
             : QStringLiteral("Программа завершилась во время отправки сообщений:"
                              "\n%1\n\nНеизвестно, принял ли их шлюз, поэтому сами "
                              "они больше не отправятся. %2\n\nВ окне «Запланированные "
                              "сообщения» их можно отправить снова или удалить."))
            .arg(listed(unknown, clock_),
                 balance ? QStringLiteral("Последний известный баланс: %1 SMS.").arg(*balance)
                         : QStringLiteral("Проверьте баланс счёта."));
    // Not blocking: the start goes on, and the sign-in may still ask for the password.
    showNotice({&main_, QStringLiteral("Pelikon"), text, BoxIcon::Warning, BoxButtons::Ok});
}

void ScheduledSending::takeOverdue(const QList<int>& ids) {
    for (const int id : ids)
        if (!overdue_.contains(id)) overdue_ << id;
    // Asked outside the runner's check, and once for all that come while a question is open.
    if (!asking_) QTimer::singleShot(0, this, &ScheduledSending::askOverdue);
    asking_ = true;
}

void ScheduledSending::askOverdue() {
    while (!overdue_.isEmpty()) {
        const QList<int> ids = std::exchange(overdue_, {});
        std::vector<OutboxEntry> late;
        if (!guarded(&main_, [&] { late = entriesIn(objects_.book, ids, OutboxState::Overdue); }))
            continue;
        if (late.empty()) continue;
        const QString question =
            late.size() == 1 ? QStringLiteral(
                                   "Запланированное сообщение не было отправлено вовремя:\n%1\n\n"
                                   "Отправить его сейчас? «Нет» удалит его, не отправляя.")
                                   .arg(listed(late, clock_))
                             : QStringLiteral(
                                   "Запланированные сообщения (%1) не были отправлены вовремя:\n"
                                   "%2\n\nОтправить их сейчас? «Нет» удалит их, не отправляя.")
                                   .arg(late.size())
                                   .arg(listed(late, clock_));
        const bool now = askYesNo(&main_, question);
        guarded(&main_, [&] {
            Outbox outbox(objects_.book);
            for (const OutboxEntry& entry : late) {
                if (now)
                    outbox.release(entry.id, clock_.now());
                else
                    outbox.cancel(entry.id);
            }
        });
        Q_EMIT outboxChanged();
        if (now)
            QTimer::singleShot(0, runner_.get(), [runner = runner_.get()] { runner->check(); });
    }
    asking_ = false;
}

void ScheduledSending::tellFinished(int id, const SendOutcome& outcome) {
    // The balance changes with every send, whatever the gateway answered.
    if (!refreshDue_) QTimer::singleShot(0, this, &ScheduledSending::refreshBalance);
    refreshDue_ = true;
    if (outcome.kind == SendOutcome::Queued) return;

    std::optional<OutboxEntry> entry;
    try {
        entry = Outbox(objects_.book).entry(id);
    } catch (const Error& error) {
        qCWarning(lcApp).noquote() << "outbox message" << id << "not read:" << error.text();
    }
    QString text = QStringLiteral("Запланированное сообщение");
    if (entry)
        text += QStringLiteral(" на %1 (%2)").arg(sendTimeText(entry->due, clock_), entry->caption);
    text += QStringLiteral(":\n") +
            (outcome.message.isEmpty() && entry ? entry->reason : outcome.message);
    if (entry && entry->state == OutboxState::Waiting && entry->retryAt)
        text += QStringLiteral("\nПрограмма повторит отправку в %1.")
                    .arg(entry->retryAt->toTimeZone(clock_.zone).toString(QStringLiteral("HH:mm")));
    else
        text += QStringLiteral("\nРешите в окне «Запланированные сообщения», как с ним быть.");
    main_.tellInTray(text, true, &TForm1::OutboxClick);
}

void ScheduledSending::refreshBalance() {
    // A window's request may be waiting for its reply (timers run meanwhile): the connection
    // carries one at a time, so the refresh comes a moment later.
    if (objects_.gateway.busy()) {
        QTimer::singleShot(std::chrono::seconds(1), this, &ScheduledSending::refreshBalance);
        return;
    }
    refreshDue_ = false;
    // The user did not ask for this sign-in: a failure is left to their own next refresh.
    const auto untold = [](const QString&) {
        qCDebug(lcApp) << "balance after a scheduled message not refreshed";
    };
    try {
        SignIn(objects_.gateway, objects_.values.gatewayAddress(), objects_.account,
               objects_.settings.Read(settings::kSender), objects_.senders, {{}, untold, untold});
    } catch (const Error& error) {
        qCWarning(lcApp).noquote() << "balance not refreshed:" << error.text();
    }
}

}  // namespace pelikon
