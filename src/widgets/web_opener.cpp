/*
 * Passes an address to the installed opener or, when that is empty, to the desktop's URL handling;
 * setWebOpener swaps the opener that openWebAddress looks up at each call.
 */
#include "widgets/web_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace pelikon {
namespace {
WebOpener& installedOpener() {
    static WebOpener opener;
    return opener;
}
}  // namespace

void openWebAddress(const QString& address) {
    if (const WebOpener& opener = installedOpener()) {
        opener(address);
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

WebOpener setWebOpener(WebOpener opener) {
    WebOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

}  // namespace pelikon
