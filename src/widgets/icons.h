#pragma once

#include <QIcon>
#include <QString>

namespace pelikon {

// An icon of the desktop's theme by its freedesktop name, falling back to the copy bundled with
// the program, so the windows look finished on any desktop; where the desktop names no theme
// (Qt's bare hicolor fallback), the bundled copy.
QIcon themedIcon(const QString& name);
// Whether themedIcon() finds `name` in the desktop's theme.
bool themeHasIcon(const QString& name);

// The program's own icon (window, tray) and the banner's logo.
QIcon programIcon();
QPixmap bannerLogo();

}  // namespace pelikon
