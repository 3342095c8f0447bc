#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "base/program_objects.h"

class QTableView;

namespace pelikon {

// What the history window needs of the main window.
struct HistoryContext {
    // The main window's outer width: the history stands just left of it.
    std::function<int()> mainWindowWidth;
    // "Расходы SMS": what the messages cost.
    std::function<void()> showSpend;
};

// "История сообщений": the messages sent, newest first, in a read-only grid over the book's
// history query. Shown without blocking the main window; a message recorded while it is open
// appears at the top at once, as the book reopens the query; the column widths in use stay.
class TForm9 : public QDialog {
    Q_OBJECT
  public:
    TForm9(const ProgramObjects& objects, HistoryContext context, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildLayout(const ProgramObjects& objects);
    void FormShow();
    // "Экспорт в CSV...": the selected rows, or every row when at most one is selected.
    void exportRows();
    // "Копировать": the selected rows as tab-separated lines.
    void copyRows();
    QList<int> selectedRows() const;

    HistoryContext context_;
    ContactBook& book_;
    QTableView* DBGrid1 = nullptr;
};

}  // namespace pelikon
