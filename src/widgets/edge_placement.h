#pragma once

class QWidget;

namespace pelikon {

// Places a window against the right edge of the primary screen (its full geometry), its bottom
// `bottomGap` pixels above the screen's bottom edge. Without a screen (none attached yet) the
// window stays where it is.
void placeAtRightEdge(QWidget& window, int bottomGap);

// Places a window just left of a window of `neighbourWidth` that stands flush with the primary
// screen's right edge, `gap` pixels between them, its bottom `bottomGap` pixels above the
// screen's bottom edge. Without a screen the window stays where it is.
void placeLeftOfRightEdge(QWidget& window, int neighbourWidth, int gap, int bottomGap);

}  // namespace pelikon
