#include "widgets/window_placer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pelikon {
namespace {

// What the window manager has put around the window; nothing before it has framed it.
QMargins frameMarginsOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

}  // namespace

bool placeWindow(QWidget& window, const PlacementRule& rule) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QMargins frame = frameMarginsOf(window);
    const QPoint frameTopLeft = rule(screen->geometry(), window.size(), frame);
    // The inner window's position: the toolkit keeps it where it is put, and the frame goes
    // around it.
    window.setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window.size()));
    return true;
}

WindowPlacer::WindowPlacer(QWidget& window, PlacementRule rule)
    : QObject(&window), window_(window), rule_(std::move(rule)) {
    place();
    window_.installEventFilter(this);
}

void WindowPlacer::place() {
    if (!placeWindow(window_, rule_)) return;
    placed_ = true;
    placedWith_ = frameMarginsOf(window_);
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show) {
        // Still before the window manager sees the window: a place not taken yet is taken now.
        if (!placed_) place();
        if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
        window_.removeEventFilter(this);
    } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose &&
               window_.windowHandle()->isExposed()) {
        // Framed and about to be painted: the frame is known now.
        if (!placed_ || frameMarginsOf(window_) != placedWith_) place();
        finish();
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacer::finish() {
    if (QWindow* handle = window_.windowHandle()) handle->removeEventFilter(this);
    window_.removeEventFilter(this);
}

}  // namespace pelikon
