#pragma once

class QWidget;

namespace pelikon {

// Places a window once, by its frame, against the right edge of the primary screen (its full
// geometry), the frame's bottom `bottomGap` pixels above the screen's bottom edge: now, and
// again on its first exposure when the window manager's frame turns out otherwise (see
// WindowPlacer). Without a screen now, the window is placed when it is first shown.
void placeAtRightEdge(QWidget& window, int bottomGap);

// Places a window just left of a window of `neighbourWidth` that stands flush with the primary
// screen's right edge, `gap` pixels between them, its bottom `bottomGap` pixels above the
// screen's bottom edge, by the outer size known now. For a window placed at every showing, where
// the frame is known from the second showing on. Without a screen the window stays where it is.
void placeLeftOfRightEdge(QWidget& window, int neighbourWidth, int gap, int bottomGap);

}  // namespace pelikon
