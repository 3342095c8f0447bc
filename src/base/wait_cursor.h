#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace pelikon {

// The wait cursor for as long as it lives, restored however the code that made it ends. Only
// where there are windows: the command line runs in a QCoreApplication, without a cursor.
class WaitCursor {
  public:
    WaitCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool shown_;
};

}  // namespace pelikon
