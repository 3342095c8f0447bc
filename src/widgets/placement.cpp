/*
 * Works out frame corners by plain arithmetic on the outer size, then pushes the result back to
 * the screen's left and top edges if it fell outside.
 */
#include "widgets/placement.h"

#include <algorithm>

namespace pelikon {
namespace {

QSize outerSize(const QSize& inner, const QMargins& frame) {
    return inner.grownBy(frame);
}

// The caption bar is what the user grabs: it never starts above or left of the screen.
QPoint keptOnScreen(const QRect& screen, QPoint corner) {
    return {std::max(corner.x(), screen.left()), std::max(corner.y(), screen.top())};
}

}  // namespace

QPoint rightEdgeFramePosition(const QRect& screen, const QSize& inner, const QMargins& frame,
                              int bottomGap) {
    const QSize outer = outerSize(inner, frame);
    // On a 1920 x 1080 screen at the origin, an outer size of 308 x 228 with a gap of 40 gives
    // (1612, 812).
    return keptOnScreen(screen, {screen.x() + screen.width() - outer.width(),
                                 screen.y() + screen.height() - outer.height() - bottomGap});
}

QPoint centredFramePosition(const QRect& screen, const QSize& inner, const QMargins& frame) {
    const QSize outer = outerSize(inner, frame);
    return keptOnScreen(screen, {screen.x() + (screen.width() - outer.width()) / 2,
                                 screen.y() + (screen.height() - outer.height()) / 2});
}

}  // namespace pelikon
