#pragma once

#include <QDialog>

namespace pelikon {

// Shows the messages sent, newest first.
class TForm9 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm9(QWidget* parent = nullptr);
};

}  // namespace pelikon
