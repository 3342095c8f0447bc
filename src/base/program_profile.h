#pragma once

#include <QString>

#include "pelikon/build_config.h"

namespace pelikon {

// What a run shows of the profile it runs with: the user's own, or the demo's, whose service is
// an emulator inside the process.
struct ProgramProfile {
    // How the windows name the program: the main window's title and the tray icon's hint.
    QString name = QStringLiteral("Pelikon");
    // The service's web site, home of the program page and the shop page.
    QString webSite = QString::fromUtf8(build::kServiceUrl);
};

}  // namespace pelikon
