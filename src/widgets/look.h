#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QRect;
class QWidget;

namespace pelikon {

// The program's look, shared by its windows.

// The windows' default type: "MS Sans Serif" at 11 pixels (the desktop substitutes its own).
QFont windowFont();
// "Tahoma" at a pixel size, for banners and headers.
QFont tahoma(int pixels, bool bold = false);
// A white band with black text, as the banners and the account bar are.
void paintWhite(QWidget& band);
// A password field: every character shows as "*", not as the style's own bullet.
void showAsPassword(QLineEdit& edit);
// The widget's own font, bold.
void makeBold(QWidget& widget);
// Text in the warning colour (a dark red that reads on every light theme), or back in the
// style's own.
void showAsWarning(QWidget& widget, bool warning);
// Places a word-wrapped label in `room` in `font`, a pixel smaller at a time (down to 8) until
// its text fits: where Tahoma is missing a wider face stands in, and the text must still fit.
void fitWrapped(QLabel& label, const QRect& room, QFont font);
// A label of a window laid out by layouts: it gets its name, the layout its place. Its text
// is plain text, never markup.
QLabel* namedLabel(const char* name, const QString& text, QWidget* parent);

}  // namespace pelikon
