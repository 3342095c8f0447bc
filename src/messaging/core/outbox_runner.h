#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "messaging/core/quiet_hours.h"
#include "messaging/core/send_request.h"

namespace pelikon {

class ContactBook;
class GatewayClient;
class Outbox;
struct OutboxEntry;
struct PendingPart;

// Who sends, at the moment of sending: the messages of the outbox go from the account in effect
// then, as the send dialog's would.
struct OutboxAccount {
    QString gateway;
    QString login;
    QString password;
};

// Sends the outbox's messages when their time comes, through the send dialog's own request and
// history row. Never twice: a request is marked on its way in the book before it leaves and
// sent together with its history row, and nothing found on its way is sent again without the
// user. Only "overloaded" is repeated by itself, after growing pauses. One sender at a time
// works on a book's outbox, across processes (OutboxLease); the others wait for their turn.
class OutboxRunner : public QObject {
    Q_OBJECT
  public:
    OutboxRunner(ContactBook& book, GatewayClient& client, std::function<OutboxAccount()> account,
                 Clock clock, QObject* parent = nullptr);

    // The pauses before each repeat after "overloaded"; after the last the message waits for
    // the user.
    void setRetryPauses(std::vector<std::chrono::seconds> pauses) { pauses_ = std::move(pauses); }
    // The quiet hours as the user has set them at each check: a mailing due inside them is put
    // off until they end. None by default.
    void setQuietHours(std::function<QuietHours()> quiet) { quiet_ = std::move(quiet); }

    // Settles what a sender that has gone left on its way: its requests' outcome is unknown
    // (recovered), a message caught between two of its requests waits again. Done only while
    // this runner holds the outbox's lease, so a request another live sender has on its way
    // stays its own. Returns the messages now unknown; none when another sender is at work.
    std::optional<std::vector<int>> recover();
    // Settles what a gone sender left, then sends what is due now; messages found more than an
    // hour late are set aside for the user (overdue), mailings due in quiet hours wait until
    // they end. Does nothing while a request of this
    // program (the runner's or a window's) is on its way. False when another sender (another
    // process, say cron's `pelikon outbox send`) holds the lease: it sends nothing then.
    bool check();
    // Sends message `id`, which waits for the user (late, refused, or its outcome unknown), at
    // once and alone: the user has decided, as with "Отправить сейчас" in the outbox window,
    // on a machine where no window runs. What a gone sender left is settled first. Busy while
    // another sender holds the lease or this runner is at work (nothing changes then);
    // NotWaiting when the message does not wait for the user (any more). Sent: its turn ran,
    // and finished() told how it ended, unless the book refused a mark (the message's state
    // tells). Engine failures raise BookError.
    enum class Release { Sent, Busy, NotWaiting };
    Release release(int id);
    // Checks now and then, every `interval`.
    void start(std::chrono::milliseconds interval);
    // Whether a message of the outbox is being sent at this moment.
    bool busy() const { return busy_; }

  Q_SIGNALS:
    // Messages a sender that has gone had on their way: their outcome is unknown.
    void recovered(const QList<int>& ids);
    // The outbox changed: a message was sent, refused, set aside...
    void changed();
    // Messages whose time passed more than an hour ago: the user decides.
    void overdue(const QList<int>& ids);
    // A message's turn ended: accepted whole, or stopped by `outcome` (a refusal, a repeat to
    // come, a lost reply).
    void finished(int id, const pelikon::SendOutcome& outcome);

  private:
    void send(int id);
    // Leaves out of `pending` the requests whose every number is stopped, marking them done;
    // true when nothing of the message is left to send (it then waits for the user).
    bool settleStopped(Outbox& outbox, const OutboxEntry& entry, std::vector<PendingPart>& pending);
    std::vector<int> recoverHeld();
    bool waitsOutQuietHours(Outbox& outbox, const OutboxEntry& entry, const QDateTime& now);

    ContactBook& book_;
    GatewayClient& client_;
    std::function<OutboxAccount()> account_;
    Clock clock_;
    std::vector<std::chrono::seconds> pauses_{std::chrono::minutes(1), std::chrono::minutes(3),
                                              std::chrono::minutes(10)};
    std::function<QuietHours()> quiet_ = [] { return QuietHours{}; };
    QTimer timer_;
    bool busy_ = false;
};

}  // namespace pelikon
