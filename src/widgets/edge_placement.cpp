#include "widgets/edge_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "widgets/placement.h"
#include "widgets/window_placer.h"

namespace pelikon {

void placeAtRightEdge(QWidget& window, int bottomGap) {
    new WindowPlacer(window,
                     [bottomGap](const QRect& screen, const QSize& inner, const QMargins& frame) {
                         return rightEdgeFramePosition(screen, inner, frame, bottomGap);
                     });
}

void placeLeftOfRightEdge(QWidget& window, int neighbourWidth, int gap, int bottomGap) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The outer size: a window not shown yet has no frame, and its outer size is its own.
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + area.width() - neighbourWidth - gap - outer.width(),
                area.y() + area.height() - outer.height() - bottomGap);
}

}  // namespace pelikon
