#include "gateway/core/attempt_runner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/wait_cursor.h"

namespace pelikon {
namespace {

constexpr std::chrono::milliseconds kQuickReply{10};

// Input that reaches the application while an attempt runs is kept back and posted again
// afterwards. The wait's event loop already leaves the window system's input queued; this also
// covers input events posted to objects directly, so no input handler runs mid-attempt.
class InputHold : public QObject {
  public:
    explicit InputHold(QCoreApplication* app) : app_(app) { app_->installEventFilter(this); }
    ~InputHold() override {
        app_->removeEventFilter(this);
        for (auto& [receiver, event] : held_) {
            if (receiver) QCoreApplication::postEvent(receiver, event.release());
        }
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!event->isInputEvent()) return false;
        held_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

  private:
    QCoreApplication* app_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace

// One thread for the client's whole life, started on first use, taking jobs in order.
class AttemptRunner::Worker {
  public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    std::future<void> post(std::function<void()> job) {
        std::packaged_task<void()> task(std::move(job));
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(task));
            if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
        }
        wake_.notify_one();
        return done;
    }

  private:
    void serve() {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                task = std::move(jobs_.front());
                jobs_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

AttemptRunner::AttemptRunner() : worker_(std::make_unique<Worker>()) {}

AttemptRunner::~AttemptRunner() = default;

void AttemptRunner::run(const std::function<void()>& job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        job();
        return;
    }

    // The worker ends the interface thread's wait only once that wait has begun.
    struct Handoff {
        std::mutex mutex;
        bool finished = false;
        QEventLoop* loop = nullptr;
    } handoff;
    std::future<void> done = worker_->post([&job, &handoff] {
        job();
        std::lock_guard lock(handoff.mutex);
        handoff.finished = true;
        if (handoff.loop)
            QMetaObject::invokeMethod(handoff.loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Most replies come within a few milliseconds; for those a wait shorter than one frame
    // spares the event loop and the cursor change, and nothing on screen misses a repaint.
    done.wait_for(kQuickReply);
    QEventLoop loop;
    {
        std::lock_guard lock(handoff.mutex);
        if (!handoff.finished) handoff.loop = &loop;
    }
    if (handoff.loop) {
        WaitCursor cursor;
        InputHold hold(app);
        // Waiting in an event loop rather than blocking keeps timers and paint going, so the
        // windows redraw. User input must still wait: a handler run mid-attempt could start
        // another request or change what this one's caller relies on, which blocking ruled
        // out. So the loop leaves the window system's input queued (ExcludeUserInputEvents),
        // InputHold keeps back input posted directly, and both reach their windows when the
        // request series next processes its pending events.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The loop also ends when the application is told to quit; the job still has to end
        // before its captures go out of scope.
        done.wait();
    }
    done.get();
}

}  // namespace pelikon
