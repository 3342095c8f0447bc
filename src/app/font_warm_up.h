#pragma once

#include <thread>

namespace pelikon {

// Loads the system's font configuration on a thread of its own while the program connects to
// the display. Where fonts come from fontconfig, the first text the program lays out would
// otherwise wait for it to read its configuration files and caches, about 10 ms, on the path
// to the first window. Fontconfig loads its configuration once per process, safely from any
// thread; Qt then finds it loaded. Does nothing where fonts come from elsewhere.
class FontWarmUp {
  public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

  private:
    std::thread thread_;
};

}  // namespace pelikon
