#pragma once

#include "base/program_objects.h"
#include "contacts/ui/contact_book_dialog.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace pelikon {

// "Поиск контакта": walks the contact cursor row by row, so the tree walks along, until a
// contact's whole name or whole phone equals the text typed; the dialog then closes with that
// contact selected. Nothing found leaves the first row selected, says so, and keeps the dialog
// open with the text selected for another try.
class TForm7 : public ContactBookDialog {
    Q_OBJECT
  public:
    explicit TForm7(const ProgramObjects& objects, QWidget* parent = nullptr);

  protected:
    void reject() override;

  private:
    void buildLayout();
    void FormShow() override;
    void Edit1Change();
    void Button1Click();
    void Button2Click();

    ContactBook& book_;
    // A search is walking: "ОК" stays off so it cannot start another one inside it.
    bool searching_ = false;
    // "Отмена" or Esc came while the search was walking.
    bool cancelled_ = false;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;  // "ОК"
    QPushButton* Button2 = nullptr;  // "Отмена"
    QProgressBar* ProgressBar1 = nullptr;
};

}  // namespace pelikon
