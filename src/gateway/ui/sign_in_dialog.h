#pragma once

#include <QDialog>

namespace pelikon {

// Sign-in, registration and password recovery.
class TForm6 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm6(QWidget* parent = nullptr);
};

}  // namespace pelikon
