#include "contacts/ui/contact_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"
#include "contacts/ui/digit_filter.h"
#include "contacts/ui/reopen_after_insert.h"
#include "widgets/icons.h"
#include "widgets/message_box.h"
#include "widgets/placed.h"

namespace pelikon {
namespace {

// The national number, without the country digit.
constexpr int kNumberLength = 10;

}  // namespace

TForm3::TForm3(const ProgramObjects& objects, QWidget* parent)
    : ContactBookDialog(QStringLiteral("TForm3"), QStringLiteral("Новый контакт"), {382, 117},
                        kToolWindow, parent),
      book_(objects.book) {
    buildLayout();
}

void TForm3::buildLayout() {
    placedPicture(this, "Image2", themedIcon(QStringLiteral("contact-new")), {16, 16});
    QLabel* label1 =
        placedLabel(this, "Label1", QStringLiteral("Наименование контакта:"), {64, 16});
    Edit1 = placed<QLineEdit>(this, "Edit1", {64, 32, 200, 21});
    label1->setBuddy(Edit1);

    // The phone row reads "+", the country digit, the ten-digit number.
    QLabel* label2 =
        placedLabel(this, "Label2", QStringLiteral("Телефон (в международном формате):"), {64, 64});
    QLabel* label3 = placedLabel(this, "Label3", QStringLiteral("+"), {55, 84});
    Edit3 = placed<QLineEdit>(this, "Edit3", {64, 80, 17, 21}, QStringLiteral("7"));
    Edit3->setMaxLength(1);
    label3->setBuddy(Edit3);
    Edit2 = placed<QLineEdit>(this, "Edit2", {85, 80, 178, 21});
    Edit2->setMaxLength(kNumberLength);
    label2->setBuddy(Edit2);
    new DigitFilter(*Edit3);
    new DigitFilter(*Edit2);

    Button1 = placed<QPushButton>(this, "Button1", {280, 32, 75, 25}, QStringLiteral("ОК"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = placed<QPushButton>(this, "Button2", {280, 64, 75, 25}, QStringLiteral("Отмена"));
    setTabOrder(Edit1, Edit3);
    setTabOrder(Edit3, Edit2);
    setTabOrder(Edit2, Button1);
    setTabOrder(Button1, Button2);

    connect(Edit1, &QLineEdit::textChanged, this, &TForm3::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm3::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm3::FormShow() {
    // The country digit stays as the user left it.
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

void TForm3::Edit1Change() {
    // Blanks are a name too; the number needs all its digits (the field takes no more).
    Button1->setEnabled(!Edit1->text().isEmpty() && Edit2->text().size() >= kNumberLength);
}

void TForm3::Button1Click() {
    const bool added = guarded(this, [this] {
        const auto selected = book_.current();
        if (!selected)
            throw BookError(
                QStringLiteral("Не выбрана группа: в книге контактов нет ни одной записи."));
        // A group (kod 0) takes the contact itself; a contact passes it on to its own group.
        const int group = selected->kod == 0 ? selected->id : selected->kod;
        // Digits only, without "+": the country digit directly followed by the number.
        book_.addContact(group, Edit1->text(), Edit3->text() + Edit2->text());
    });
    if (!added) return;
    // The contact is in the book: from here on the dialog closes, whatever the reopen says.
    reopenAfterInsert(this, book_, QStringLiteral("Контакт добавлен в книгу контактов"));
    Edit1->clear();
    Edit2->clear();
    accept();
}

}  // namespace pelikon
