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
    ensureResources();
    QIcon icon;
    for (int size : {32, 64, 128}) icon.addFile(QStringLiteral(":/icons/pelikon-%1.png").arg(size));
    return icon;
}

QPixmap bannerLogo() {
    ensureResources();
    return QPixmap(QStringLiteral(":/icons/logo.png"));
}

}  // namespace pelikon
