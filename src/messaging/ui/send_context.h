#pragma once

#include <functional>

#include "base/clock.h"

namespace pelikon {

// What the send dialog needs beside the program's objects.
struct SendContext {
    // The user's clock, for a message put off.
    Clock clock;
    // A message was put off: the outbox's window and its sender look again.
    std::function<void()> scheduled;
};

}  // namespace pelikon
