/*
 * Shows what the sent messages cost over a chosen period, as a chart, two tables and a line of
 * totals, and exports the table by periods. refresh() takes the choice from the widgets and has
 * the figures read on a worker thread; readingDone() receives them on the window's thread and
 * passes them to display(). Only one reading of a window runs at a time: a change made meanwhile
 * sets readAgain_, and the finished reading is then dropped for a new one. report_ and
 * shownPeriod_ hold what was last displayed, and the export is built from them.
 */
#include "contacts/ui/spend_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "base/error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"
#include "contacts/ui/contact_files.h"
#include "widgets/file_chooser.h"
#include "widgets/icons.h"
#include "widgets/look.h"

namespace pelikon {
namespace {

// The chart's view with a size of its own to offer: a graphics view's own asks the screen, and
// while the display is being reconfigured there may be none.
class ChartView : public QChartView {
  public:
    using QChartView::QChartView;
    QSize sizeHint() const override { return {480, 320}; }
};

// The steps in the order the list offers them.
constexpr SpendStep kSteps[] = {SpendStep::Day, SpendStep::Week, SpendStep::Month};

QTableView* readOnlyTable(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(accessibleName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

// `rows` into `model`, the first row as the titles; numbers stand to the right.
void fill(QStandardItemModel& model, const std::vector<QStringList>& rows) {
    // clear() drops the titles as well as the rows, so empty `rows` leave a bare grid. The model
    // owns the items given to appendRow() and deletes them here.
    model.clear();
    if (rows.empty()) return;
    model.setHorizontalHeaderLabels(rows.front());
    for (std::size_t r = 1; r < rows.size(); ++r) {
        QList<QStandardItem*> items;
        // The position alone decides the alignment: column 0 stays left, and a text in a later
        // column would stand to the right too.
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            auto* item = new QStandardItem(rows[r][c]);
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        model.appendRow(items);
    }
}

QString totalsText(const SpendFigures& totals) {
    QString text = QStringLiteral("Итого за период: SMS %1, сообщений %2, получателей %3")
                       .arg(totals.sms)
                       .arg(totals.messages)
                       .arg(totals.recipients);
    // The second line comes only when some messages have no cost on record, so that the total is
    // not taken for the whole cost.
    if (totals.unknown > 0)
        text += QStringLiteral("\nБез данных о стоимости (отправлены до их учёта): %1 сообщ.")
                    .arg(totals.unknown);
    return text;
}

}  // namespace

SpendWindow::SpendWindow(ContactBook& book, SpendContext context, QWidget* parent)
    : QDialog(parent), book_(book), context_(std::move(context)) {
    setObjectName(QStringLiteral("SpendWindow"));
    setWindowTitle(QStringLiteral("Расходы SMS"));
    setWindowIcon(themedIcon(QStringLiteral("document-open-recent")));
    setFont(windowFont());
    resize(980, 560);
    buildLayout();
    // Connected before the first setFuture(), so that even a reading that ends at once is
    // reported. Nothing is read yet: the first showing does that.
    connect(&reading_, &QFutureWatcher<Reading>::finished, this, &SpendWindow::readingDone);
}

SpendWindow::~SpendWindow() {
    // A reading under way keeps its own connection and ends by itself; its result is dropped.
    reading_.disconnect(this);
}

void SpendWindow::buildLayout() {
    auto* layout = new QVBoxLayout(this);

    const SpendPeriod start = defaultSpendPeriod(QDate::currentDate());
    auto* choice = new QHBoxLayout;
    const auto dateField = [&](const char* labelName, const QString& label, const char* name,
                               const QDate& date) {
        auto* field = new QDateEdit(date, this);
        field->setObjectName(QString::fromLatin1(name));
        field->setCalendarPopup(true);
        field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Not plain text: the "&" marks the label's Alt key for its field.
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QString::fromLatin1(labelName));
        caption->setBuddy(field);
        choice->addWidget(caption);
        choice->addWidget(field);
        // Connected once the starting date is in place, so building the window starts no reading.
        connect(field, &QDateEdit::dateChanged, this, &SpendWindow::refresh);
        return field;
    };
    Since = dateField("SinceLabel", QStringLiteral("&С:"), "Since", start.since);
    Until = dateField("UntilLabel", QStringLiteral("&по:"), "Until", start.until);
    // The items must stand in the order of kSteps, because chosenPeriod() uses the list's index
    // there: index 1, "по неделям", is SpendStep::Week.
    Step = new QComboBox(this);
    Step->setObjectName(QStringLiteral("Step"));
    Step->addItems(
        {QStringLiteral("по дням"), QStringLiteral("по неделям"), QStringLiteral("по месяцам")});
    auto* stepLabel = new QLabel(QStringLiteral("&Шаг:"), this);
    stepLabel->setObjectName(QStringLiteral("StepLabel"));
    stepLabel->setBuddy(Step);
    choice->addWidget(stepLabel);
    choice->addWidget(Step);
    connect(Step, &QComboBox::currentIndexChanged, this, &SpendWindow::refresh);
    choice->addStretch(1);
    layout->addLayout(choice);

    auto* split = new QSplitter(Qt::Horizontal, this);
    Chart = new ChartView(split);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setMinimumWidth(360);
    // Beside the chart: the same figures as a table, then the groups that cost most.
    auto* figures = new QWidget(split);
    auto* column = new QVBoxLayout(figures);
    column->setContentsMargins(0, 0, 0, 0);
    Table = readOnlyTable("Table", QStringLiteral("Расходы по периодам"), figures);
    tableModel_ = new QStandardItemModel(this);
    Table->setModel(tableModel_);
    column->addWidget(Table, 3);
    column->addWidget(
        namedLabel("GroupsLabel", QStringLiteral("Группы, которые стоили больше всего:"), figures));
    Groups =
        readOnlyTable("Groups", QStringLiteral("Группы, которые стоили больше всего"), figures);
    groupsModel_ = new QStandardItemModel(this);
    Groups->setModel(groupsModel_);
    column->addWidget(Groups, 1);
    split->addWidget(Chart);
    split->addWidget(figures);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    Totals = namedLabel("Totals", {}, this);
    layout->addWidget(Totals);

    auto* bottom = new QHBoxLayout;
    Status = namedLabel("Status", {}, this);
    bottom->addWidget(Status, 1);
    ExportButton = new QPushButton(QStringLiteral("Экспорт в CSV..."), this);
    ExportButton->setObjectName(QStringLiteral("ExportSpend"));
    connect(ExportButton, &QPushButton::clicked, this, &SpendWindow::exportClick);
    bottom->addWidget(ExportButton);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseSpend"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

SpendPeriod SpendWindow::chosenPeriod() const {
    SpendPeriod period;
    period.since = std::min(Since->date(), Until->date());
    period.until = std::max(Since->date(), Until->date());
    period.step = kSteps[std::clamp(Step->currentIndex(), 0, int(std::size(kSteps)) - 1)];
    period.account = context_.account ? context_.account() : QString();
    return period;
}

// A spontaneous show comes from the window system, as when a minimized window is restored, and
// starts no reading; only a showing by the program does.
void SpendWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The figures as of each showing: messages went and balances moved meanwhile.
    if (!event->spontaneous()) refresh();
}

// Returns at once; the figures arrive later through readingDone(). Every change of a date or the
// step ends up here.
void SpendWindow::refresh() {
    // A function started by QtConcurrent::run() this way cannot be interrupted, so the change is
    // only noted. Ten quick changes during one reading cost one more reading, made with the latest
    // choice, not ten.
    if (reading_.isRunning()) {
        readAgain_ = true;
        return;
    }
    readAgain_ = false;
    // Kept for display(), so that the report is shown with the very step and dates it was read
    // for.
    readingPeriod_ = chosenPeriod();
    showAsWarning(*Status, false);
    Status->setText(QStringLiteral("Подсчёт..."));
    // Stays off until display() has new figures, and so also after a reading that failed.
    ExportButton->setEnabled(false);
    // Taken here, on the window's thread, and copied into the lambda: the worker touches neither
    // book_ nor the widgets and may outlive the window. A closed book gives an empty path, which
    // the worker reports like any other error.
    const QString path = book_.isOpen() ? book_.path() : QString();
    const SpendPeriod period = readingPeriod_;
    reading_.setFuture(QtConcurrent::run([path, period] {
        Reading reading;
        // An Error is caught on the worker and carried back as text; left alone, it would come out
        // of result() in readingDone().
        try {
            if (path.isEmpty()) throw Error(QStringLiteral("Книга контактов не открыта."));
            reading.report = readSpendAt(path, period);
        } catch (const Error& error) {
            reading.error = error.text();
        }
        return reading;
    }));
}

void SpendWindow::readingDone() {
    // The choice changed while this was read: what shows is the latest choice's.
    if (readAgain_) {
        // The reading has finished by now, so this call starts a new one instead of setting the
        // flag again. The dropped result is not shown, and reportShown() waits for the next.
        refresh();
        return;
    }
    const Reading reading = reading_.result();
    // After a failure the former figures stay in view, with the warning below them.
    if (!reading.error.isEmpty()) {
        showAsWarning(*Status, true);
        Status->setText(QStringLiteral("Расходы не прочитаны: ") + reading.error);
    } else {
        display(reading.report, readingPeriod_);
        Status->clear();
    }
    // Emitted after a failed reading too, so it tells that the window has settled, not that there
    // are new figures.
    Q_EMIT reportShown();
}

void SpendWindow::display(const SpendReport& report, const SpendPeriod& period) {
    // The report and its period are stored together, because exportClick() builds its rows from
    // both.
    report_ = report;
    shownPeriod_ = period;
    fill(*tableModel_, spendTableRows(report, period.step));
    // The first entry is the row of titles that fill() expects, so a report without groups still
    // shows its headings.
    std::vector<QStringList> groups{
        {QStringLiteral("Группа"), QStringLiteral("SMS"), QStringLiteral("Сообщений")}};
    for (const GroupSpend& group : report.groups)
        groups.push_back({group.group, QString::number(group.figures.sms),
                          QString::number(group.figures.messages)});
    fill(*groupsModel_, groups);
    Totals->setText(totalsText(report.totals));
    ExportButton->setEnabled(true);
    showChart(report, period.step);
}

// Builds a whole new chart each time instead of emptying the old one, so no series or axis of the
// former report can remain.
void SpendWindow::showChart(const SpendReport& report, SpendStep step) {
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* sms = new QBarSet(QStringLiteral("SMS"));
    auto* balance = new QLineSeries;
    balance->setName(QStringLiteral("Баланс"));
    QStringList labels;
    qint64 most = 0;
    int highest = 0;
    for (std::size_t i = 0; i < report.buckets.size(); ++i) {
        const SpendBucket& bucket = report.buckets[i];
        *sms << double(bucket.figures.sms);
        most = std::max(most, bucket.figures.sms);
        // Short on the axis; the table beside it gives each whole.
        labels << (step == SpendStep::Month ? spendBucketLabel(bucket, step)
                                            : bucket.start.toString(QStringLiteral("dd.MM")));
        // A period without a known balance gets no point, instead of a false 0. The x value is the
        // period's index, not the point's, so each point stays over its bar: with balances for
        // periods 0 and 3 only, the line runs straight from x = 0 to x = 3.
        if (bucket.balance) {
            balance->append(double(i), double(*bucket.balance));
            highest = std::max(highest, *bucket.balance);
        }
    }
    auto* bars = new QBarSeries;
    bars->append(sms);
    chart->addSeries(bars);
    chart->addSeries(balance);

    auto* periods = new QBarCategoryAxis;
    periods->append(labels);
    // Upright labels once they would not fit side by side.
    periods->setLabelsAngle(labels.size() > 4 ? -90 : 0);
    chart->addAxis(periods, Qt::AlignBottom);
    auto* smsAxis = new QValueAxis;
    smsAxis->setTitleText(QStringLiteral("SMS"));
    smsAxis->setLabelFormat(QStringLiteral("%d"));
    // With no messages at all the axis runs from 0 to 1, as a range of 0..0 would have no height.
    // The balance axis does the same.
    smsAxis->setRange(0, double(std::max<qint64>(most, 1)));
    chart->addAxis(smsAxis, Qt::AlignLeft);
    auto* balanceAxis = new QValueAxis;
    balanceAxis->setTitleText(QStringLiteral("Баланс"));
    balanceAxis->setLabelFormat(QStringLiteral("%d"));
    balanceAxis->setRange(0, double(std::max(highest, 1)));
    chart->addAxis(balanceAxis, Qt::AlignRight);
    // attachAxis() needs both the series and the axis to be in the chart already, so it comes
    // last. Bars and line share the periods, but each has its own scale, so a balance in the
    // thousands does not flatten bars of a few SMS.
    bars->attachAxis(periods);
    bars->attachAxis(smsAxis);
    balance->attachAxis(periods);
    balance->attachAxis(balanceAxis);

    // setChart() hands the new chart to the view and leaves the former one to the caller, so
    // without the delete every refresh would leave a chart behind. The swap comes first, as the
    // view must not be left showing a deleted chart.
    QChart* old = Chart->chart();
    Chart->setChart(chart);
    delete old;
}

void SpendWindow::exportClick() {
    const QString path =
        chooseFile({this, FileRequest::Mode::Save, QStringLiteral("Экспорт расходов"),
                    QStringLiteral("Таблица CSV (*.csv)"), QStringLiteral("Расходы SMS.csv")});
    if (path.isEmpty()) return;
    // The rows are made just as display() makes them, from the step the report was read with, so
    // the file matches the table on screen.
    saveExport(this, book_, path, spreadsheetCsv(spendTableRows(report_, shownPeriod_.step)));
}

}  // namespace pelikon
