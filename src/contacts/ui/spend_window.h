#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <QString>
#include <functional>

#include "contacts/core/spend_report.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace pelikon {

class ContactBook;

// What the spend window needs of the program.
struct SpendContext {
    // The login in effect: whose balance the chart draws.
    std::function<QString()> account;
};

// "Расходы SMS": the SMS sent per day, week or month over a chosen period as bars, the balance
// as a line over the same time, the period's totals and the groups that cost most. A table
// beside the chart holds the same figures (a chart says nothing to a screen reader) and is what
// "Экспорт в CSV..." saves. The figures are read on a thread of their own, through a connection
// of their own: a long history never stops the windows.
class SpendWindow : public QDialog {
    Q_OBJECT
  public:
    SpendWindow(ContactBook& book, SpendContext context, QWidget* parent = nullptr);
    ~SpendWindow() override;

    // Reads the figures of the period and step chosen now; the window shows them when they
    // come (reportShown). A reading still under way is followed by this one.
    void refresh();
    // The report on show, and the period it is of.
    const SpendReport& report() const { return report_; }
    const SpendPeriod& period() const { return shownPeriod_; }

  Q_SIGNALS:
    // The figures of a reading are on show (or why there are none, in the status line).
    void reportShown();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Reading {
        SpendReport report;
        QString error;
    };
    void buildLayout();
    SpendPeriod chosenPeriod() const;
    void readingDone();
    void display(const SpendReport& report, const SpendPeriod& period);
    void showChart(const SpendReport& report, SpendStep step);
    void exportClick();

    ContactBook& book_;
    SpendContext context_;
    SpendReport report_;
    SpendPeriod shownPeriod_;
    SpendPeriod readingPeriod_;
    bool readAgain_ = false;
    QFutureWatcher<Reading> reading_;

    QDateEdit* Since = nullptr;
    QDateEdit* Until = nullptr;
    QComboBox* Step = nullptr;
    QChartView* Chart = nullptr;
    QTableView* Table = nullptr;
    QStandardItemModel* tableModel_ = nullptr;
    QTableView* Groups = nullptr;
    QStandardItemModel* groupsModel_ = nullptr;
    QLabel* Totals = nullptr;
    QLabel* Status = nullptr;
    QPushButton* ExportButton = nullptr;
};

}  // namespace pelikon
