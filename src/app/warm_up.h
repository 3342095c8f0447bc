#pragma once

#include <thread>

namespace pelikon {

// Work the first window waits for, begun early on a thread of its own, which is joined when
// the object goes.
class WarmUp {
  public:
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

  protected:
    WarmUp() = default;
    ~WarmUp();

    std::thread thread_;
};

// Loads the system's font configuration while the program connects to the display. Where
// fonts come from fontconfig, the first text the program lays out would otherwise wait for it
// to read its configuration files and caches, about 10 ms, on the path to the first window.
// Fontconfig loads its configuration once per process, safely from any thread; Qt then finds
// it loaded. Does nothing where fonts come from elsewhere.
class FontWarmUp : public WarmUp {
  public:
    FontWarmUp();
};

// Connects to the session bus while the first window is made. Its accessibility bridge, the
// tray check and the keyring each need that connection on the way to the window, and the first
// to ask would wait for the connect and the bus's greeting; Qt shares the one connection with
// every thread. Made after the application object and gone before it. Does nothing where
// there is no D-Bus desktop.
class SessionBusWarmUp : public WarmUp {
  public:
    SessionBusWarmUp();
};

}  // namespace pelikon
