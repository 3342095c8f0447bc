#pragma once

#include <QDialog>

namespace pelikon {

// Buys messages in the service's shop.
class TForm10 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm10(QWidget* parent = nullptr);
};

}  // namespace pelikon
