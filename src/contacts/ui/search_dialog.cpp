#include "contacts/ui/search_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_search.h"
#include "widgets/icons.h"
#include "widgets/message_box.h"
#include "widgets/placed.h"

namespace pelikon {
namespace {

// The walk lets the windows repaint and the user type about once per screen frame: often
// enough that the bar and the tree move smoothly, rare enough that a large book is walked
// quickly.
constexpr qint64 kFrameMs = 16;

}  // namespace

TForm7::TForm7(const ProgramObjects& objects, QWidget* parent)
    // No buttons in the caption: no system menu, no close box.
    : ContactBookDialog(QStringLiteral("TForm7"), QStringLiteral("Поиск контакта"), {329, 86},
                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, parent),
      book_(objects.book) {
    buildLayout();
}

void TForm7::buildLayout() {
    placedPicture(this, "Image2", themedIcon(QStringLiteral("edit-find")), {16, 16});
    placedPicture(this, "Image1", themedIcon(QStringLiteral("avatar-default")), {24, 32});
    QLabel* label1 =
        placedLabel(this, "Label1", QStringLiteral("Имя или номер телефона:"), {64, 16});
    Edit1 = placed<QLineEdit>(this, "Edit1", {64, 32, 169, 21});
    label1->setBuddy(Edit1);
    Button1 = placed<QPushButton>(this, "Button1", {248, 16, 75, 25}, QStringLiteral("ОК"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = placed<QPushButton>(this, "Button2", {248, 49, 75, 25}, QStringLiteral("Отмена"));
    ProgressBar1 = placed<QProgressBar>(this, "ProgressBar1", {64, 61, 169, 7});
    ProgressBar1->setRange(1, 1);
    ProgressBar1->setValue(1);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    connect(Edit1, &QLineEdit::textChanged, this, &TForm7::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm7::Button2Click);
}

void TForm7::FormShow() {
    Edit1->clear();
    Edit1->setFocus();
}

void TForm7::Edit1Change() {
    Button1->setEnabled(!searching_ && !Edit1->text().isEmpty());
}

void TForm7::Button2Click() {
    reject();
}

void TForm7::reject() {
    // A walk under way stops at its next row and leaves the selection where it got to.
    if (searching_) cancelled_ = true;
    QDialog::reject();
}

void TForm7::Button1Click() {
    if (searching_) return;
    const int count = book_.recordCount();
    // The bar shows empty, then fills row by row. A range of 0..0 would make it a busy
    // indicator, so an empty book keeps a maximum of 1.
    ProgressBar1->setRange(0, std::max(count, 1));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    searching_ = true;
    cancelled_ = false;
    Button1->setEnabled(false);

    const QPointer<TForm7> alive(this);
    QElapsedTimer frame;
    const SearchOutcome outcome = searchContacts(
        book_, [this] { return Edit1->text(); },
        [this, &alive, &frame](int record) {
            ProgressBar1->setValue(record);
            if (!frame.isValid() || frame.elapsed() >= kFrameMs) {
                QCoreApplication::processEvents();
                frame.start();
            }
            return alive && !cancelled_;
        });
    if (!alive) return;

    searching_ = false;
    ProgressBar1->hide();
    Edit1Change();
    switch (outcome) {
        case SearchOutcome::Found:
            accept();
            break;
        case SearchOutcome::NotFound:
            showInformation(this, QStringLiteral("Данный контакт (телефон) не найден!"));
            Edit1->setFocus();
            Edit1->selectAll();
            break;
        case SearchOutcome::Stopped:
            break;
    }
}

}  // namespace pelikon
