#pragma once

#include <QFont>

class QLineEdit;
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

}  // namespace pelikon
