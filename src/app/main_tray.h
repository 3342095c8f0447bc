#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace pelikon {

// The main window's tray icon ("CoolTrayIcon1") with its menu: the desktop's own way to
// activate it opens the window, and a click on the last message runs what that message leads
// to. Where the desktop has no tray, news goes into a notice over the window instead.
class MainTray : public QObject {
    Q_OBJECT
  public:
    struct Options {
        // Whether the desktop has a system tray; unset, the desktop is asked each time.
        std::optional<bool> available;
        QMenu* menu = nullptr;
        // Runs when the icon is activated as the desktop activates icons.
        std::function<void()> activated;
        QWidget* window = nullptr;  // where a notice shows when there is no tray
        // What a click on a message opens until a message says otherwise.
        std::function<void()> messageClicked;
    };

    MainTray(Options options, QObject* parent);

    // A tray may come (or go) at any time, so this is asked when it matters, never remembered.
    bool available() const;
    void setHint(const QString& text);
    // News the user did not ask for: a tray message, or a notice where there is no tray. A
    // click on the tray message runs `onClick`.
    void tell(const QString& text, bool warning, std::function<void()> onClick);
    // Shown whether or not a tray is there now: the icon docks into a tray that comes later.
    void show();

  private:
    Options options_;
    QSystemTrayIcon* CoolTrayIcon1 = nullptr;
    // What a click on the last tray message opens: the click does not say which message it was.
    std::function<void()> messageClick_;
};

}  // namespace pelikon
