#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace pelikon::test {

// Runs `whileShown` once `dialog` is up in its modal loop; until then (a gateway request may
// let events run before the dialog opens) it looks again a moment later. A dialog the body
// leaves open is closed with -1, so that a test fails on its checks instead of hanging.
inline void whenShown(QDialog& dialog, const std::function<void()>& whileShown, int looks = 2000) {
    QTimer::singleShot(looks == 2000 ? 0 : 5, &dialog, [&dialog, whileShown, looks] {
        if (QApplication::activeModalWidget() != &dialog) {
            if (looks > 0) whenShown(dialog, whileShown, looks - 1);
            return;
        }
        whileShown();
        if (dialog.isVisible()) dialog.done(-1);
    });
}

// Shows `dialog` modally, runs `whileShown` in it and returns what exec() gave.
inline int execWhile(QDialog& dialog, const std::function<void()>& whileShown) {
    whenShown(dialog, whileShown);
    return dialog.exec();
}

// Runs `look` in the modal window of type Modal that `open` brings up; a window `look` leaves
// open is closed with -1, so that a test fails on its checks instead of hanging. Returns
// whether one came up.
template <typename Modal>
bool inModal(const std::function<void()>& open, const std::function<void(Modal&)>& look) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget());
        if (!modal) return;
        poll.stop();
        seen = true;
        look(*modal);
        if (modal->isVisible()) modal->done(-1);
    });
    poll.start();
    open();
    return seen;
}

}  // namespace pelikon::test
