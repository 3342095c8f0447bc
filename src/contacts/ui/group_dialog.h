#pragma once

#include "base/program_objects.h"
#include "contacts/ui/contact_book_dialog.h"

class QLineEdit;
class QPushButton;

namespace pelikon {

// "Создание группы контактов": adds a group to the contact book under the name typed, then
// reopens the contact cursor so the tree shows it. A refused insertion is shown and the
// dialog stays open with the name; once the row is in, the dialog closes, and a failed reopen
// is shown on its own.
class TForm2 : public ContactBookDialog {
    Q_OBJECT
  public:
    explicit TForm2(const ProgramObjects& objects, QWidget* parent = nullptr);

  private:
    void buildLayout();
    void FormShow() override;
    void Edit1Change();
    void Button1Click();

    ContactBook& book_;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;  // "ОК"
    QPushButton* Button2 = nullptr;  // "Отмена"
};

}  // namespace pelikon
