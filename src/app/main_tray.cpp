#include "app/main_tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "widgets/icons.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

// What opens the main window from the tray icon: the desktop's own way to activate an icon.
// On Windows that is the double-click; Linux desktops activate on a single click, and a
// StatusNotifierItem host (KDE Plasma) sends nothing else, so there the double-click alone
// would never open the window.
bool opensMainWindow(QSystemTrayIcon::ActivationReason reason) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return reason == QSystemTrayIcon::DoubleClick;
#else
    return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
#endif
}

}  // namespace

MainTray::MainTray(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), messageClick_(options_.messageClicked) {
    CoolTrayIcon1 = new QSystemTrayIcon(programIcon(), this);
    CoolTrayIcon1->setObjectName(QStringLiteral("CoolTrayIcon1"));
    CoolTrayIcon1->setContextMenu(options_.menu);
    connect(CoolTrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (opensMainWindow(reason) && options_.activated) options_.activated();
            });
    connect(CoolTrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] {
        if (messageClick_) messageClick_();
    });
}

bool MainTray::available() const {
    if (options_.available) return *options_.available;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MainTray::setHint(const QString& text) {
    CoolTrayIcon1->setToolTip(text);
}

void MainTray::tell(const QString& text, bool warning, std::function<void()> onClick) {
    if (available()) {
        messageClick_ = std::move(onClick);
        CoolTrayIcon1->showMessage(
            QStringLiteral("Pelikon"), text,
            warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
        return;
    }
    // Nowhere to pop up from: a notice that leaves the program running underneath.
    showNotice({options_.window, QStringLiteral("Pelikon"), text,
                warning ? BoxIcon::Warning : BoxIcon::Information, BoxButtons::Ok});
}

void MainTray::show() {
    CoolTrayIcon1->show();
}

}  // namespace pelikon
