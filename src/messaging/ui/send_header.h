#pragma once

#include <QWidget>

class QToolButton;

namespace pelikon {

// The send dialog's white header ("Shape1"): its picture, title and the rule on the length of
// an SMS, with the tools right of the title: "Шаблоны" (its menu is the dialog's),
// "Предпросмотр" and "Отправить позже...".
class SendHeader : public QWidget {
    Q_OBJECT
  public:
    SendHeader(int width, QWidget* parent);

    QToolButton* templatesButton() const { return templatesButton_; }

  Q_SIGNALS:
    void previewRequested();
    void sendLaterRequested();

  private:
    QToolButton* templatesButton_ = nullptr;
};

}  // namespace pelikon
