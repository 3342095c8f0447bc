#pragma once

#include <QString>
#include <memory>

namespace pelikon {

// A lock on a file of its own beside the book (the book's name + a suffix), never on the
// book's files: closing a descriptor drops every POSIX lock the process holds on that file,
// SQLite's among them. On Unix it is flock(), which dies with the process that holds it, also
// when it is killed, and conflicts between two locks of one process as between processes.
class LockBesideBook {
  public:
    LockBesideBook(const QString& bookPath, const QString& suffix);
    ~LockBesideBook();
    LockBesideBook(const LockBesideBook&) = delete;
    LockBesideBook& operator=(const LockBesideBook&) = delete;

    // Takes the lock alone unless another holds it; never waits. True when held.
    bool tryExclusive();
    // Takes the lock beside other sharers, waiting while one holds it alone. True when held.
    bool shared();
    void release();
    bool held() const;

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The right to send one book's outbox, held by one sender at a time across every process on
// the machine: the window's runner, `pelikon outbox send` from cron or a shell. A lease file
// that cannot be made (a read-only folder) counts as not taken, with the reason in the
// messaging log.
class OutboxLease {
  public:
    explicit OutboxLease(const QString& bookPath) : lock_(bookPath, QStringLiteral(".sender")) {}
    bool tryTake() { return lock_.held() || lock_.tryExclusive(); }

  private:
    LockBesideBook lock_;
};

// Held, shared, by every send while a request of it may be on its way: the outbox runner's and
// a send made now from a window or the command line alike. A request found marked on its way
// is called unknown only by a sender that holds NothingOnItsWay: otherwise it may be a live
// send's, waiting for its reply. Waits for the moment such a check takes.
class OnItsWay {
  public:
    explicit OnItsWay(const QString& bookPath) : lock_(bookPath, QStringLiteral(".sending")) {
        lock_.shared();
    }

  private:
    LockBesideBook lock_;
};

// No send of any program has a request on its way while this is held().
class NothingOnItsWay {
  public:
    explicit NothingOnItsWay(const QString& bookPath)
        : lock_(bookPath, QStringLiteral(".sending")) {
        lock_.tryExclusive();
    }
    bool held() const { return lock_.held(); }

  private:
    LockBesideBook lock_;
};

}  // namespace pelikon
