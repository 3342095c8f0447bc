#include "contacts/ui/history_window.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "contacts/core/contact_book.h"
#include "widgets/edge_placement.h"
#include "widgets/icons.h"
#include "widgets/look.h"

namespace pelikon {
namespace {

// The gap between this window and the main window, and the room left under both.
constexpr int kGap = 5;
constexpr int kBottomGap = 30;
// "Дата", "Время", "Телефон", "SMS".
constexpr int kColumnWidths[] = {60, 46, 123, 250};

}  // namespace

TForm9::TForm9(const ProgramObjects& objects, HistoryContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("История сообщений"));
    setWindowIcon(themedIcon(QStringLiteral("document-open-recent")));
    setFont(windowFont());
    resize(395, 399);
    buildLayout(objects);
}

void TForm9::buildLayout(const ProgramObjects& objects) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The model reads rows as the grid scrolls to them: a long history opens at once.
    DBGrid1->setModel(objects.book.history());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    // A text wider than its column is cut at the column's edge; widening the column shows it.
    DBGrid1->setTextElideMode(Qt::ElideNone);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    layout->addWidget(DBGrid1);
}

void TForm9::showEvent(QShowEvent* event) {
    // Only the program's own showing places the window, not the desktop restoring it.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TForm9::FormShow() {
    placeLeftOfRightEdge(*this, context_.mainWindowWidth ? context_.mainWindowWidth() : 0, kGap,
                         kBottomGap);
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
        DBGrid1->setColumnWidth(c, kColumnWidths[c]);
}

}  // namespace pelikon
