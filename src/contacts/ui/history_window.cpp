#include "contacts/ui/history_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"
#include "contacts/core/history_time.h"
#include "contacts/ui/contact_files.h"
#include "widgets/edge_placement.h"
#include "widgets/file_chooser.h"
#include "widgets/icons.h"
#include "widgets/look.h"

namespace pelikon {
namespace {

// The gap between this window and the main window, and the room left under both.
constexpr int kGap = 5;
constexpr int kBottomGap = 30;
// "Дата", "Время", "Телефон", "SMS".
constexpr int kColumnWidths[] = {60, 46, 123, 250};

// What column `column` of `grid` needs to show its title, the rows read and `sample` whole.
int wholeWidth(const QTableView& grid, int column, const QString& sample) {
    // As the delegate pads a cell: the focus frame's margin and a pixel on either side.
    const int padding =
        2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    return std::max({grid.horizontalHeader()->sectionSizeHint(column),
                     static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column),
                     grid.fontMetrics().horizontalAdvance(sample) + padding + 1});
}

// The grid's rows `rows` as the grid shows them.
std::vector<ExportedMessage> messagesAt(const QAbstractItemModel& model, const QList<int>& rows) {
    std::vector<ExportedMessage> messages;
    messages.reserve(std::size_t(rows.size()));
    const auto cell = [&](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    for (const int row : rows)
        messages.push_back({cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3)});
    return messages;
}

}  // namespace

TForm9::TForm9(const ProgramObjects& objects, HistoryContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), book_(objects.book) {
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
    // Several rows can be selected to copy or save them.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    // A text wider than its column is cut at the column's edge; widening the column shows it.
    DBGrid1->setTextElideMode(Qt::ElideNone);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    layout->addWidget(DBGrid1);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("HistoryMenu"));
    QAction* save = menu->addAction(QStringLiteral("Экспорт в CSV..."), this, &TForm9::exportRows);
    save->setObjectName(QStringLiteral("ExportHistory"));
    QAction* copy = menu->addAction(QStringLiteral("Копировать"), this, &TForm9::copyRows);
    copy->setObjectName(QStringLiteral("CopyHistory"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    menu->addSeparator();
    QAction* spend = menu->addAction(QStringLiteral("Расходы SMS"), this, [this] {
        if (context_.showSpend) context_.showSpend();
    });
    spend->setObjectName(QStringLiteral("ShowSpend"));
    DBGrid1->addAction(copy);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu, copy](const QPoint& at) {
                copy->setEnabled(DBGrid1->selectionModel()->hasSelection());
                menu->popup(DBGrid1->viewport()->mapToGlobal(at));
            });
}

QList<int> TForm9::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : DBGrid1->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TForm9::exportRows() {
    QAbstractItemModel& model = *DBGrid1->model();
    QList<int> rows = selectedRows();
    // With one row or none selected, the whole history the grid holds, read to its end.
    if (rows.size() <= 1) {
        while (model.canFetchMore({})) model.fetchMore({});
        rows.clear();
        for (int row = 0; row < model.rowCount(); ++row) rows.append(row);
    }
    const QString path =
        chooseFile({this, FileRequest::Mode::Save, QStringLiteral("Экспорт истории"),
                    QStringLiteral("Таблица CSV (*.csv)"), QStringLiteral("История SMS.csv")});
    if (path.isEmpty()) return;
    saveExport(this, book_, path, historyCsv(messagesAt(model, rows)));
}

void TForm9::copyRows() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) return;
    QApplication::clipboard()->setText(historyTabText(messagesAt(*DBGrid1->model(), rows)));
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
    // A date or a time is never cut: where the desktop's face is wider than the designed one,
    // their columns grow to hold them whole.
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(DBGrid1->itemDelegate());
    const QDate date(2026, 12, 28);
    const QString samples[] = {delegate ? delegate->displayText(date, DBGrid1->locale())
                                        : DBGrid1->locale().toString(date, QLocale::ShortFormat),
                               historyTime(QTime(23, 59, 59), QLocale::system())};
    for (int c = 0; c < int(std::size(samples)); ++c)
        DBGrid1->setColumnWidth(
            c, std::max(DBGrid1->columnWidth(c), wholeWidth(*DBGrid1, c, samples[c])));
}

}  // namespace pelikon
