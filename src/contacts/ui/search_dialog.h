#pragma once

#include <QDialog>

namespace pelikon {

// Finds a contact by name or number and selects it in the tree.
class TForm7 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm7(QWidget* parent = nullptr);
};

}  // namespace pelikon
