#include "widgets/icons.h"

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
}  // namespace

QIcon themedIcon(const QString& name) {
    ensureResources();
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.png").arg(name)));
}

QIcon programIcon() {
    // Decoded once: the application, the main window and the tray icon each hold it, and an
    // icon decodes its images as they are added.
    static const QIcon icon = [] {
        ensureResources();
        QIcon sizes;
        for (int size : {32, 64, 128})
            sizes.addFile(QStringLiteral(":/icons/pelikon-%1.png").arg(size));
        return sizes;
    }();
    return icon;
}

QPixmap bannerLogo() {
    ensureResources();
    return QPixmap(QStringLiteral(":/icons/logo.png"));
}

}  // namespace pelikon
