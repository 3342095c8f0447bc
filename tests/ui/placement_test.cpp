// Where the windows go, by their outer size: the inner size grown by the window manager's frame.
#include "widgets/placement.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

const QRect kScreen(0, 0, 1280, 1024);
// openbox's frame: 1 pixel left and right, a 20-pixel caption, a 5-pixel handle at the bottom.
const QMargins kFrame(1, 20, 1, 5);

TEST(Placement, AgainstTheRightEdgeByTheOuterSize) {
    struct Case {
        const char* what;
        QRect screen;
        QSize inner;
        QMargins frame;
        int bottomGap;
        QPoint frameTopLeft;
    };
    const Case cases[] = {
        {"main window, no frame", kScreen, {322, 248}, {}, 28, {958, 748}},
        {"main window, framed", kScreen, {322, 248}, kFrame, 28, {956, 723}},
        {"settings dialog, no frame", kScreen, {365, 310}, {}, 100, {915, 614}},
        {"settings dialog, framed", kScreen, {365, 310}, kFrame, 100, {913, 589}},
        {"a second screen to the right",
         {1280, 0, 1920, 1080},
         {322, 248},
         kFrame,
         28,
         {2876, 779}},
        {"taller than the screen", kScreen, {322, 1000}, kFrame, 28, {956, 0}},
        {"larger than the screen", kScreen, {1400, 1100}, kFrame, 100, {0, 0}},
        {"larger than a second screen", {1280, 0, 800, 600}, {1400, 1100}, kFrame, 28, {1280, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rightEdgeFramePosition(c.screen, c.inner, c.frame, c.bottomGap), c.frameTopLeft)
            << c.what;
    }
}

TEST(Placement, CentredByTheOuterSize) {
    EXPECT_EQ(centredFramePosition(kScreen, {410, 300}, {}), QPoint(435, 362));
    EXPECT_EQ(centredFramePosition(kScreen, {410, 300}, kFrame), QPoint(434, 349));
    EXPECT_EQ(centredFramePosition({1280, 0, 1920, 1080}, {410, 300}, kFrame),
              QPoint(1280 + 754, 377));
    EXPECT_EQ(centredFramePosition(kScreen, {1400, 1100}, kFrame), QPoint(0, 0));
}

}  // namespace
}  // namespace pelikon
