#pragma once

#include <QDialog>

namespace pelikon {

// Writes a message and sends it to a contact or a group.
class TForm5 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm5(QWidget* parent = nullptr);
};

}  // namespace pelikon
