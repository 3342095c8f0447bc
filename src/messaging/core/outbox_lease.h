#pragma once

#include <QString>
#include <memory>

namespace pelikon {

// The right to send one book's outbox, held by one sender at a time across every process on
// the machine: the window's runner, `pelikon outbox send` from cron or a shell. A sender that
// finds a request marked on its way may call its outcome unknown only while it holds the lease:
// otherwise that request may be another live sender's, waiting for its reply.
//
// A lock on a file of its own beside the book (the book's name + ".sender"), never on the
// book's files: closing a descriptor drops every POSIX lock the process holds on that file,
// SQLite's among them. On Unix it is flock(), which dies with the process that holds it, also
// when it is killed, and conflicts between two leases of one process as between processes.
class OutboxLease {
  public:
    explicit OutboxLease(const QString& bookPath);
    ~OutboxLease();
    OutboxLease(const OutboxLease&) = delete;
    OutboxLease& operator=(const OutboxLease&) = delete;

    // Takes the lease unless another sender holds it; never waits. True when held, also when
    // this object held it already. A lease file that cannot be made (a read-only folder) counts
    // as not taken, with the reason in the messaging log.
    bool tryTake();
    void release();
    bool held() const;

    static QString fileFor(const QString& bookPath);

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace pelikon
