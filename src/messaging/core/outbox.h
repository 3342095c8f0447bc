#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace pelikon {

class ContactBook;
class PreparedStatements;
struct HistoryCost;

// Where a message to send later stands. Only Waiting is ever sent by itself; every other state
// waits for the user.
enum class OutboxState {
    Waiting,  // its time has not come, or it is about to go
    Sending,  // a request of it is on its way: marked before the request leaves
    Sent,     // every request accepted, each with its history row
    Unknown,  // the program stopped, or the reply was lost, while a request was on its way
    Refused,  // the gateway refused it (the reason says how), or the user must look at it
    Overdue,  // its time passed more than an hour ago while nothing could send it
};

// One request of a message: the whole message in one, or one recipient's own text.
struct OutboxPart {
    int id = 0;
    QString caption;  // the recipients as the history records them
    QString numbers;  // each number followed by ","
    QString message;  // escaped, as the request carries it
    qint64 smsCount = 0;
    OutboxState state = OutboxState::Waiting;  // Waiting, Sending, Sent or Unknown
};

// A message to send later, with its recipients resolved when it was written.
struct OutboxEntry {
    int id = 0;
    QDateTime due;    // the local time the user chose, with its UTC offset
    QString caption;  // the recipients as the send dialog showed them
    bool group = false;
    QStringList numbers;  // the recipients one by one, and their names, to plan an edited text
    QStringList names;
    QString typed;  // the text as typed
    bool translit = false;
    QString sender;
    qint64 smsTotal = 0;
    OutboxState state = OutboxState::Waiting;
    QString reason;   // the gateway's refusal or why the outcome is unknown, for the user
    int retries = 0;  // repeats after "overloaded"
    std::optional<QDateTime> retryAt;  // the next of them
    std::vector<OutboxPart> parts;

    bool anySent() const;
};

// The messages to send later, kept in the contact book so they outlive the program. Every
// change is one transaction; engine failures raise BookError.
class Outbox {
  public:
    explicit Outbox(ContactBook& book);
    ~Outbox();

    // Adds a message (state Waiting, its parts Waiting) and returns its id.
    int add(const OutboxEntry& entry);
    // Adds a message that leaves now (sendNow): it is Sending from the start, so no runner takes
    // it, and is never resumed by itself should the program stop between two of its requests.
    // Written waiting for the disk: after a power cut it is there for the user to see.
    int addImmediate(const OutboxEntry& entry);
    // The same protocol for such a message, lighter: it stays Sending as a whole until
    // endImmediate(), and its marks are ordinary commits. It is never resumed by itself, so a
    // mark a power cut took (a killed program loses none) cannot send it twice; the message
    // itself waited for the disk once, when it was written. A request is marked on its way
    // before it leaves (false: it was not waiting), and marked sent with its history row
    // (`caption` and `message` as the request carried them, and what it cost) once accepted.
    // `next`, when given, is the next request of the run, marked on its way in the same commit
    // (a personal run of a thousand requests then commits once a request); a mark the run
    // ends without using is undone by endImmediate().
    bool beginImmediatePart(int entryId, int partId);
    void immediatePartSent(int partId, const QString& caption, const QString& message,
                           const HistoryCost& cost, std::optional<int> next = std::nullopt);
    // Settles such a message once its run is over and nothing of it is on its way: one sent
    // whole is Sent, the record of what went; one with a request whose outcome is unknown
    // waits for the user; anything else (refused, cancelled, stopped part way, as the user was
    // told then) is removed: the history keeps what went.
    void endImmediate(int id);
    // The messages not yet sent (or every one with `withSent`), by time.
    std::vector<OutboxEntry> entries(bool withSent = false) const;
    std::optional<OutboxEntry> entry(int id) const;

    // Removes a message unless it was sent whole (it stays as the record of what went) or a
    // request of it is on its way. False when there is no such message, it is being sent or it
    // was sent.
    bool cancel(int id);
    // New time, text and requests for a message none of whose requests was sent or is on its
    // way; it waits again. False when that is no longer so.
    bool replace(const OutboxEntry& entry);
    // Sends a message that waits for the user, or for its time, at `now`: an unknown request is
    // sent again, a sent one never. False when it is being sent or gone.
    bool release(int id, const QDateTime& now);
    void markOverdue(int id);
    // A waiting message goes at `due` instead, `reason` telling the user why (quiet hours).
    // False when it no longer waits.
    bool postpone(int id, const QDateTime& due, const QString& reason);

    // The sending protocol. A request is marked Sending, committed (waiting for the disk), before
    // it leaves; false when it no longer waits (cancelled, or taken by another sender).
    bool beginPart(int entryId, int partId);
    // The request was accepted: marked sent with its history row and what it cost (`cost`) in
    // one transaction; the message is Sent with its last request.
    void partSent(int entryId, int partId, const HistoryCost& cost);
    // Every number of the request is on the stop list: it is done without leaving, and leaves
    // no history row.
    void partSkipped(int entryId, int partId);
    // The request was refused: it waits again, the message waits for the user with `reason`.
    void partRefused(int entryId, int partId, const QString& reason);
    // The gateway was overloaded: it waits again, to be repeated at `retryAt`.
    void partRetryLater(int entryId, int partId, const QDateTime& retryAt, const QString& reason);
    // The reply was lost: the request may have been acted on.
    void partUnknown(int entryId, int partId, const QString& reason);

    // Once no sender is at work: requests found on their way were cut off by the end of their
    // program, so their outcome is unknown; a scheduled message caught between two of its
    // requests waits again, one sent now waits for the user. Returns the messages whose outcome
    // is now unknown.
    std::vector<int> recoverInterrupted();

  private:
    // `cost` is the history row's; none leaves no row.
    void partDone(int entryId, int partId, const HistoryCost* cost);
    int insert(const OutboxEntry& entry, bool immediate);

    // The few statements a send runs once per request, prepared once per Outbox (made when
    // first needed: most Outbox objects only read).
    PreparedStatements& statements();

    ContactBook& book_;
    std::unique_ptr<PreparedStatements> statements_;
};

// Whether a message in `state` goes only when the user says so (Outbox::release) or is
// cancelled.
inline bool outboxWaitsForUser(OutboxState state) {
    return state == OutboxState::Unknown || state == OutboxState::Refused ||
           state == OutboxState::Overdue;
}
// The state the book stores as `name` ("waiting", "sending"...); one this version does not know
// (written by a later Pelikon) is Refused: it waits for the user.
OutboxState outboxStateNamed(const QString& name);
// The state as the outbox window shows it.
QString outboxStateText(const OutboxEntry& entry);
// The state as the book stores it and scripts compare it: "waiting", "sending"...
QString outboxStateName(OutboxState state);
// A due time as the book stores it: local time with its UTC offset, ISO 8601.
QString outboxDueText(const QDateTime& due);

}  // namespace pelikon
