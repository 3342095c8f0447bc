#include "widgets/edge_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "widgets/placement.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

void placeFromRightEdge(QWidget& window, int rightGap, int bottomGap) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The outer size: a window not shown yet has no frame, and its outer size is its own.
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + area.width() - rightGap - outer.width(),
                area.y() + area.height() - outer.height() - bottomGap);
}

}  // namespace

void placeAtRightEdge(QWidget& window, int bottomGap) {
    new WindowPlacer(window,
                     [bottomGap](const QRect& screen, const QSize& inner, const QMargins& frame) {
                         return rightEdgeFramePosition(screen, inner, frame, bottomGap);
                     });
}

void placeLeftOfRightEdge(QWidget& window, int neighbourWidth, int gap, int bottomGap) {
    placeFromRightEdge(window, neighbourWidth + gap, bottomGap);
}

}  // namespace pelikon
