// While the display is being reconfigured there may be no screen at all. This program runs on a
// display without one (see CMakeLists.txt): the windows that place themselves must still be
// made and opened, and placed once there is a screen again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "app/program_windows.h"
#include "app/settings_dialog.h"
#include "gateway/ui/sign_in_dialog.h"
#include "support/box_recorder.h"
#include "support/program_options.h"
#include "support/temp_env.h"
#include "widgets/placement.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

TEST(NoScreen, WindowsAreMadeAndOpenedWithoutPlacing) {
    ASSERT_EQ(QGuiApplication::primaryScreen(), nullptr)
        << "this test needs a display without screens";
    test::TempSettings settings;
    QTemporaryDir data;
    test::BoxRecorder boxes;

    ProgramWindows windows(test::windowOptionsIn(data));
    EXPECT_EQ(windows.main().pos(), QPoint(0, 0));
    EXPECT_EQ(windows.dialogs().settings->pos(), QPoint(0, 0));

    // The account dialog centres itself each time it opens; with nothing to centre on it opens
    // where it was. (A window cannot really be shown without a screen; its opening is.)
    TForm6& signIn = *windows.dialogs().signIn;
    EXPECT_FALSE(placeWindow(signIn, centredFramePosition));
    QShowEvent opening;
    QCoreApplication::sendEvent(&signIn, &opening);
    EXPECT_EQ(signIn.pos(), QPoint(0, 0));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

}  // namespace
}  // namespace pelikon
