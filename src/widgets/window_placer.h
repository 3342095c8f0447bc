#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace pelikon {

// A placement rule: the top-left corner of the window's frame from the screen's geometry, the
// window's inner size and its frame margins (see widgets/placement.h).
using PlacementRule =
    std::function<QPoint(const QRect& screen, const QSize& inner, const QMargins& frame)>;

// Moves a top-level window to where `rule` puts it on the primary screen, with the frame known
// so far (none before the window manager has framed it). Answers false, and leaves the window
// where it is, when there is no primary screen: that happens while the display is being
// reconfigured.
bool placeWindow(QWidget& window, const PlacementRule& rule);

// Places a window once by its outer rectangle. The frame is known only after the window
// manager has framed the window, which it does when the window is first shown; so the window is
// placed now as if it had no frame, and placed once more on its first exposure when the frame
// turned out otherwise. Until the frame is known the inner window keeps its place, so the frame
// that then appears around it only grows it right and down by the frame's own width: the
// correction is a few pixels. When there was no screen to place it now, it is placed at its
// first showing. After that the window is the user's to move; the placer lets it be.
class WindowPlacer : public QObject {
    Q_OBJECT
  public:
    WindowPlacer(QWidget& window, PlacementRule rule);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();
    void finish();

    QWidget& window_;
    PlacementRule rule_;
    bool placed_ = false;
    QMargins placedWith_;
};

}  // namespace pelikon
