#include "widgets/icons.h"

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

static void loadBundledIcons() {
    Q_INIT_RESOURCE(pelikon);
}

namespace pelikon {
namespace {
void ensureResources() {
    static const bool loaded = (loadBundledIcons(), true);
    Q_UNUSED(loaded);
}

// A picture bundled with the program, read as the PNG it is: left to guess the format, Qt
// would load and ask every image plugin it has first.
QPixmap bundledPicture(const QString& fileName) {
    ensureResources();
    const QString path = QStringLiteral(":/icons/") + fileName;
    if (!QFile::exists(path)) return {};
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// Whether the desktop names an icon theme of its own. Without one Qt looks in hicolor, where
// by the freedesktop rules programs install their own icons, not the standard names the
// windows ask for, and reads its index (55 KB of settings text) on the way to the first window
// only to find nothing: the bundled copies are the look of such a desktop.
bool desktopHasIconTheme() {
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QLatin1String("hicolor");
}
}  // namespace

bool themeHasIcon(const QString& name) {
    return desktopHasIconTheme() && QIcon::hasThemeIcon(name);
}

QIcon themedIcon(const QString& name) {
    // As QIcon::fromTheme(name, fallback) decides, but the bundled copy is only decoded for a
    // name the theme lacks.
    if (desktopHasIconTheme()) {
        QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull() && !themed.availableSizes().isEmpty()) return themed;
    }
    const QPixmap bundled = bundledPicture(name + QStringLiteral(".png"));
    return bundled.isNull() ? QIcon() : QIcon(bundled);
}

QIcon programIcon() {
    // Decoded once: the application, the main window and the tray icon each hold it, and an
    // icon decodes its images as they are added.
    static const QIcon icon = [] {
        QIcon sizes;
        for (int size : {32, 64, 128})
            sizes.addPixmap(bundledPicture(QStringLiteral("pelikon-%1.png").arg(size)));
        return sizes;
    }();
    return icon;
}

QPixmap bannerLogo() {
    return bundledPicture(QStringLiteral("logo.png"));
}

}  // namespace pelikon
