#include "contacts/ui/group_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "contacts/core/contact_book.h"
#include "contacts/ui/reopen_after_insert.h"
#include "widgets/edge_placement.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placed.h"

namespace pelikon {
namespace {

// Room left under the dialog: it stands above the main window in the bottom right corner.
constexpr int kBottomGap = 300;

}  // namespace

TForm2::TForm2(const ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), book_(objects.book) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Создание группы контактов"));
    // A tool window: thin caption with a close box, and a fixed size.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(341, 87);
    setFont(windowFont());
    buildLayout();
    FormCreate();
}

void TForm2::buildLayout() {
    placedPicture(this, "Image1", themedIcon(QStringLiteral("folder")), {16, 16});
    placedPicture(this, "Image2", themedIcon(QStringLiteral("folder-new")), {24, 24});
    QLabel* label1 = placedLabel(this, "Label1", QStringLiteral("Наименование группы:"), {64, 16});
    Edit1 = placed<QLineEdit>(this, "Edit1", {64, 32, 169, 21});
    label1->setBuddy(Edit1);
    Button1 = placed<QPushButton>(this, "Button1", {248, 16, 75, 25}, QStringLiteral("ОК"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = placed<QPushButton>(this, "Button2", {248, 48, 75, 25}, QStringLiteral("Отмена"));

    connect(Edit1, &QLineEdit::textChanged, this, &TForm2::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm2::FormCreate() {
    placeAtRightEdge(*this, kBottomGap);
}

void TForm2::showEvent(QShowEvent* event) {
    // Only the program's own showing clears the field, not the desktop restoring the window.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TForm2::FormShow() {
    Edit1->clear();
    Edit1->setFocus();
}

void TForm2::Edit1Change() {
    // Blanks are a name too: the group is stored exactly as typed.
    Button1->setEnabled(!Edit1->text().isEmpty());
}

void TForm2::Button1Click() {
    if (!guarded(this, [this] { book_.addGroup(Edit1->text()); })) return;
    // The group is in the book: from here on the dialog closes, whatever the reopen says.
    reopenAfterInsert(this, book_, QStringLiteral("Группа добавлена в книгу контактов"));
    Edit1->clear();
    accept();
}

}  // namespace pelikon
