#pragma once

#include <QDialog>

namespace pelikon {

// Adds a contact to the selected group.
class TForm3 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm3(QWidget* parent = nullptr);
};

}  // namespace pelikon
