#pragma once

#include "support/x_server.h"

namespace pelikon::test {

// The desktop a test program of x_desktop_main.cpp runs on: a private X server with a window
// manager (openbox), to which the program's application object is connected (xcb platform).
// Tests start their own extra clients on it, such as a tray host.
XServer& desktop();

// A tray host for the desktop (trayer), docking icons at the screen's top right.
inline QProcess* startTrayHost() {
    return desktop().start(
        QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
         QStringLiteral("--SetDockType"), QStringLiteral("true")});
}

}  // namespace pelikon::test
