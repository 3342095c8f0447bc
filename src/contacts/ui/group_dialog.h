#pragma once

#include <QDialog>

namespace pelikon {

// Adds a group of contacts to the book.
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);
};

}  // namespace pelikon
