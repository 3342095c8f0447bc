#pragma once

#include <QPushButton>

namespace pelikon {

class ContactBook;

// The button under the main window's tree that says what to do first while the book holds no
// contact yet: load them from a file. It hides once the book has a contact.
class ImportHintButton : public QPushButton {
    Q_OBJECT
  public:
    ImportHintButton(ContactBook& book, QWidget* parent);

    // From now on shown or hidden as the book's contacts are read; call once the book is open.
    void follow();

  private:
    void showOrHide();

    ContactBook& book_;
};

}  // namespace pelikon
