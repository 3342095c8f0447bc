#pragma once

#include "base/program_objects.h"
#include "contacts/ui/contact_book_dialog.h"

class QLineEdit;
class QPushButton;

namespace pelikon {

// "Новый контакт": adds a contact with a name and a phone to the selected group, or to the
// group of the selected contact, then reopens the contact cursor so the tree shows it. A
// refused insertion is shown and the dialog stays open with the input; once the row is in,
// the dialog closes, and a failed reopen is shown on its own.
class TForm3 : public ContactBookDialog {
    Q_OBJECT
  public:
    explicit TForm3(const ProgramObjects& objects, QWidget* parent = nullptr);

  private:
    void buildLayout();
    void FormShow() override;
    void Edit1Change();
    void Button1Click();

    ContactBook& book_;
    QLineEdit* Edit1 = nullptr;      // name
    QLineEdit* Edit3 = nullptr;      // country digit
    QLineEdit* Edit2 = nullptr;      // national number
    QPushButton* Button1 = nullptr;  // "ОК"
    QPushButton* Button2 = nullptr;  // "Отмена"
};

}  // namespace pelikon
