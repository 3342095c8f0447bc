#pragma once

#include <QDialog>

namespace pelikon {

// Transfers part of the balance to another account.
class TForm8 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm8(QWidget* parent = nullptr);
};

}  // namespace pelikon
