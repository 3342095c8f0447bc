// Runs a blocking piece of work (one gateway attempt) on a thread of its own while the interface
// thread waits for it without freezing: windows repaint and timers run, user input waits until
// the work is done, and the wait cursor shows.
#pragma once

#include <functional>
#include <memory>

namespace pelikon {

class AttemptRunner {
  public:
    AttemptRunner();
    ~AttemptRunner();  // waits for the work in hand
    AttemptRunner(const AttemptRunner&) = delete;
    AttemptRunner& operator=(const AttemptRunner&) = delete;

    // Runs `job` and returns once it has finished. Jobs run one at a time, in the order given,
    // even when a handler that runs during the wait starts another. Without an application
    // object, or off the application's thread, `job` simply runs here.
    void run(const std::function<void()>& job);

  private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace pelikon
