/*
 * Asks for a name and adds a group under it to the contact book. The OK button follows the field
 * through textChanged, so an empty name cannot be sent. Button1Click inserts first and reopens the
 * book only after that succeeded, then clears the field and closes.
 */
#include "contacts/ui/group_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "contacts/core/contact_book.h"
#include "contacts/ui/reopen_after_insert.h"
#include "widgets/icons.h"
#include "widgets/message_box.h"
#include "widgets/placed.h"

namespace pelikon {

TForm2::TForm2(const ProgramObjects& objects, QWidget* parent)
    : ContactBookDialog(QStringLiteral("TForm2"), QStringLiteral("Создание группы контактов"),
                        {341, 87}, kToolWindow, parent),
      book_(objects.book) {
    buildLayout();
}

void TForm2::buildLayout() {
    placedPicture(this, "Image1", themedIcon(QStringLiteral("folder")), {16, 16});
    placedPicture(this, "Image2", themedIcon(QStringLiteral("folder-new")), {24, 24});
    QLabel* label1 = placedLabel(this, "Label1", QStringLiteral("Наименование группы:"), {64, 16});
    Edit1 = placed<QLineEdit>(this, "Edit1", {64, 32, 169, 21});
    label1->setBuddy(Edit1);
    Button1 = placed<QPushButton>(this, "Button1", {248, 16, 75, 25}, QStringLiteral("ОК"));
    Button1->setDefault(true);
    // The field starts empty and textChanged has not fired yet, so the button must be disabled by
    // hand.
    Button1->setEnabled(false);
    Button2 = placed<QPushButton>(this, "Button2", {248, 48, 75, 25}, QStringLiteral("Отмена"));

    connect(Edit1, &QLineEdit::textChanged, this, &TForm2::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Run by the base class whenever the program shows the dialog: text left by a cancelled entry is
// removed, which also disables OK through Edit1Change.
void TForm2::FormShow() {
    Edit1->clear();
    Edit1->setFocus();
}

void TForm2::Edit1Change() {
    // Blanks are a name too: the group is stored exactly as typed.
    Button1->setEnabled(!Edit1->text().isEmpty());
}

void TForm2::Button1Click() {
    // A refused name makes guarded return false after showing the error; the early return keeps
    // the dialog open with the text for another try.
    if (!guarded(this, [this] { book_.addGroup(Edit1->text()); })) return;
    // The group is in the book: from here on the dialog closes, whatever the reopen says.
    reopenAfterInsert(this, book_, QStringLiteral("Группа добавлена в книгу контактов"));
    Edit1->clear();
    accept();
}

}  // namespace pelikon
