#pragma once

class QLabel;
class QString;
class QWidget;

namespace pelikon {

// Windows of a fixed size give each text the room the designed font (Tahoma, "MS Sans Serif")
// needs; where the desktop stands a wider face in for it, a text would be cut at its control's
// edge. These make the room instead: the window grows, the text is never cut.

// How much wider `control` (a label, a check box, a button) must be to show its whole text on
// one line; 0 when it fits, and for a word-wrapped label, which wraps instead.
int missingWidth(const QWidget& control);

// Widens `window` by `extra` pixels along the vertical line at `x` (in its own coordinates):
// every control placed at a fixed place that the line crosses grows by `extra`, every one to
// the right of it moves right by as much, down through group boxes and the pages of tab
// controls; controls in layouts follow their layouts. A negative `extra` narrows it back.
void widenAcross(QWidget& window, int x, int extra);

// Shows `text` in `label` on one line, `window` widened across `x` (widenAcross) until it fits,
// as far as the screen allows; `widened` holds how much wider than designed the window is, and
// the next text starts from the designed width again. Only a text longer than the screen holds
// is cut, with "…", and is whole in the label's tool tip.
void showWhole(QLabel& label, const QString& text, QWidget& window, int x, int& widened);

}  // namespace pelikon
