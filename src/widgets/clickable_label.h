#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace pelikon {

// A label that reports clicks, for the banner's hot spot and the balance text.
class ClickableLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  Q_SIGNALS:
    void clicked(Qt::MouseButton button, const QPoint& globalPos);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked(event->button(), event->globalPosition().toPoint());
        QLabel::mouseReleaseEvent(event);
    }
};

}  // namespace pelikon
