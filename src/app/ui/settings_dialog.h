#pragma once

#include <QDialog>

namespace pelikon {

// Edits the stored settings and the values in effect.
class TForm4 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm4(QWidget* parent = nullptr);
};

}  // namespace pelikon
