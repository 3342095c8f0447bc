#pragma once

#include <QString>

class QWidget;

namespace pelikon {

// The white band at the top of the account dialogs ("Panel1"): a 32-pixel picture of the theme
// icon `iconName` ("Image1"), the title in large Tahoma ("Label1") and a line that says what to
// do ("Label2", wrapped). The caller places the band.
QWidget* headerBand(QWidget& parent, const QString& iconName, const QString& title,
                    const QString& explanation);

}  // namespace pelikon
