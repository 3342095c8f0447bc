#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace pelikon {

// Where the program's windows go on the screen. The rules are written for the whole window as
// the user sees it, frame included, while the toolkit sizes the inner window: the outer size is
// the inner size grown by the frame the window manager puts around it.
//
// Each function answers with the top-left corner of the frame (the outer rectangle) in screen
// coordinates. A window larger than the screen keeps that corner on the screen, so its caption
// and close box stay within reach.

// Against the screen's right edge, with `bottomGap` pixels left between the frame and the
// screen's bottom edge.
QPoint rightEdgeFramePosition(const QRect& screen, const QSize& inner, const QMargins& frame,
                              int bottomGap);

// In the middle of the screen.
QPoint centredFramePosition(const QRect& screen, const QSize& inner, const QMargins& frame);

}  // namespace pelikon
