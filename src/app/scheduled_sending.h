#pragma once

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/program_objects.h"

namespace pelikon {

class OutboxRunner;
struct SendOutcome;
class TForm1;

// The running program's side of the outbox: sends the messages put off when their time comes,
// from the account in effect then, and asks or tells the user what only they can decide or
// should know (an outcome cut off by the end of the program, messages long overdue, a refusal).
class ScheduledSending : public QObject {
    Q_OBJECT
  public:
    ScheduledSending(const ProgramObjects& objects, TForm1& main, Clock clock);
    ~ScheduledSending() override;

    OutboxRunner& runner() { return *runner_; }

    // Once, with the book open and before anything is sent: what the last run left on its way
    // becomes unknown and is told; then the outbox is checked at once and every 30 seconds.
    void start();

  Q_SIGNALS:
    // The user's answer changed the outbox (the runner tells its own changes).
    void outboxChanged();

  private:
    void tellRecovered(const QList<int>& ids);
    void takeOverdue(const QList<int>& ids);
    void askOverdue();
    void tellFinished(int id, const SendOutcome& outcome);
    void refreshBalance();

    ProgramObjects objects_;
    TForm1& main_;
    Clock clock_;
    std::unique_ptr<OutboxRunner> runner_;
    QList<int> overdue_;  // waiting for the user's answer
    bool asking_ = false;
    bool refreshDue_ = false;
};

}  // namespace pelikon
