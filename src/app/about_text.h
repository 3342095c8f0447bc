#pragma once

#include <QString>

namespace pelikon {

// The About box text, line by line.
QString aboutText();
// The program's page on the service's web site `site`.
QString programPageAddress(const QString& site);

}  // namespace pelikon
