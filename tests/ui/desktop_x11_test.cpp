// The program on a real X server with a window manager (openbox): a tray host (trayer) that
// comes after the program or restarts, and windows placed by the frame the window manager puts
// around them. Every wait is for a state; its cap only keeps a broken setup from hanging.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/main_window.h"
#include "app/program_windows.h"
#include "app/settings_dialog.h"
#include "contacts/ui/contact_dialog.h"
#include "contacts/ui/group_dialog.h"
#include "contacts/ui/search_dialog.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "support/x_desktop.h"

namespace pelikon {
namespace {

using test::control;
using test::desktop;

constexpr int kCapMs = 60000;

class DesktopTest : public ::testing::Test {
  protected:
    // The windows as a real start makes them: whether there is a tray is asked of the desktop.
    ProgramWindows::Options options() const {
        ProgramWindows::Options o = test::windowOptionsIn(data_);
        o.main.trayAvailable.reset();
        return o;
    }

    static bool trayThere() { return QSystemTrayIcon::isSystemTrayAvailable(); }

    // The windows the tray host holds, as the X server sees them.
    static QStringList trayHolds() { return desktop().namesInside(QStringLiteral("trayer")); }
    // The program's icon is one of them: it carries the program's name.
    static bool iconDocked() {
        return trayHolds().contains(QGuiApplication::applicationDisplayName());
    }

    // The window manager (and a tray host a test did not stop) stayed up all along: without
    // it the checks above say little.
    void TearDown() override { EXPECT_EQ(desktop().endedClients(), QStringList()); }

    test::TempSettings settings_;
    QTemporaryDir data_;
    test::BoxRecorder boxes_;
};

TEST_F(DesktopTest, ATrayThatComesLaterGetsTheIconAndFromThenOnClosingHides) {
    ProgramWindows windows(options());
    TForm1& form = windows.main();
    ASSERT_FALSE(trayThere());

    // Started before the desktop's panel: the window is the only way in.
    windows.start();
    control<QTimer>(form, "Loads")->stop();  // no start-up sign-in here
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.trayAvailable());

    ASSERT_NE(test::startTrayHost(), nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs)) << "the tray host never took the tray";
    EXPECT_TRUE(QTest::qWaitFor(iconDocked, kCapMs))
        << "the icon never docked: " << ::testing::PrintToString(trayHolds());
    EXPECT_TRUE(form.trayAvailable());

    // The close box now keeps the program in the tray.
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ExitRequested);
}

TEST_F(DesktopTest, TheIconComesBackWithARestartedTray) {
    QProcess* host = test::startTrayHost();
    ASSERT_NE(host, nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs));

    ProgramWindows windows(options());
    TForm1& form = windows.main();
    windows.start();
    control<QTimer>(form, "Loads")->stop();  // no start-up sign-in here
    EXPECT_FALSE(form.isVisible());          // a tray from the start: only the icon
    ASSERT_TRUE(QTest::qWaitFor(iconDocked, kCapMs))
        << "the icon never docked: " << ::testing::PrintToString(trayHolds());

    // The panel goes: nothing could bring the hidden window back but a second start.
    desktop().stop(*host);
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayThere(); }, kCapMs));
    EXPECT_FALSE(form.trayAvailable());
    form.bringForward();
    EXPECT_TRUE(form.isVisible());

    // It comes back: the icon docks again and closing hides again.
    ASSERT_NE(test::startTrayHost(), nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs));
    EXPECT_TRUE(QTest::qWaitFor(iconDocked, kCapMs))
        << "the icon never docked again: " << ::testing::PrintToString(trayHolds());
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DesktopTest, WindowsArePlacedByTheirFrames) {
    ProgramWindows windows(options());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    struct Case {
        const char* name;
        QWidget* window;
        int bottomGap;
    };
    const Case cases[] = {
        {"main window", &windows.main(), 28},
        {"settings dialog", windows.dialogs().settings, 100},
        {"group dialog", windows.dialogs().group, 300},
        {"contact dialog", windows.dialogs().contact, 300},
        {"search dialog", windows.dialogs().search, 300},
    };
    for (const Case& c : cases) {
        c.window->show();
        QRect outer;
        // Framed by the window manager, and the frame where the rule puts it.
        const bool placed = QTest::qWaitFor(
            [&] {
                outer = desktop().outerRect(c.window->winId());
                return outer.size() != c.window->size() && outer.right() == screen.right() &&
                       outer.bottom() == screen.bottom() - c.bottomGap;
            },
            kCapMs);
        EXPECT_TRUE(placed) << c.name << ": frame " << ::testing::PrintToString(outer) << ", inner "
                            << ::testing::PrintToString(c.window->geometry()) << ", screen "
                            << ::testing::PrintToString(screen) << ", map state"
                            << desktop()
                                   .run(QStringLiteral("xwininfo"),
                                        {QStringLiteral("-id"), QString::number(c.window->winId())})
                                   .section(QStringLiteral("Map State:"), 1, 1)
                                   .section(QLatin1Char('\n'), 0, 0)
                                   .toStdString();
        // The frame is the whole window: the inner one lies within it.
        EXPECT_TRUE(outer.contains(c.window->geometry())) << c.name;
        c.window->hide();
    }
}

}  // namespace
}  // namespace pelikon
