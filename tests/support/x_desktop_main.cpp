// Test entry point for tests on a real X server: a private Xvfb with a window manager, and the
// application connected to it, so windows get frames and a tray host can dock icons as on a
// desktop. A server or window manager that does not come up fails the tests: the packages are
// part of the test setup (scripts/install-deps.sh), never a reason to skip.
//   --hang  runs no test: starts a tray host on the desktop, says "hanging" and waits for ever,
//           as a test stuck in a loop would, for the test that kills it and looks for leftovers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstring>
#include <iostream>
#include <string>

#include "support/x_desktop.h"

namespace pelikon::test {
namespace {
XServer* current = nullptr;
}  // namespace

XServer& desktop() {
    return *current;
}

}  // namespace pelikon::test

int main(int argc, char** argv) {
    bool listing = false;
    bool hang = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
        if (std::strcmp(argv[i], "--hang") == 0) hang = true;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) {
        // Naming the tests needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }

    pelikon::test::XServer server;
    if (!server.running()) {
        std::cerr << "No X server for the tests: " << server.error().toStdString() << '\n';
        return 1;
    }
    QProcess* manager = server.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!manager) {
        std::cerr << server.error().toStdString() << '\n';
        return 1;
    }
    using pelikon::test::XServer;
    const bool managed =
        server.waitFor([&] { return XServer::ended(*manager) || server.hasWindowManager(); });
    if (!managed || XServer::ended(*manager)) {
        std::cerr << "The window manager never came up on " << server.display().toStdString()
                  << (XServer::ended(*manager)
                          ? " (it ended with status " + std::to_string(manager->exitCode()) + ')'
                          : std::string(" (it still runs)"))
                  << "; the root window says: "
                  << server
                         .run(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                         .toStdString()
                  << '\n';
        return 1;
    }
    pelikon::test::current = &server;
    if (hang) {
        if (!pelikon::test::startTrayHost()) {
            std::cerr << server.error().toStdString() << '\n';
            return 1;
        }
        std::cout << "hanging" << std::endl;
        for (;;) pause();
    }

    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    pelikon::test::current = nullptr;
    return status;
}
