// "Расходы SMS" over the program's real windows and a real book: its table is the spend the
// book holds, the same the command line prints.
#include "contacts/ui/spend_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include "base/values_in_effect.h"
#include "contact_windows_fixture.h"
#include "contacts/core/balance_log.h"
#include "contacts/core/contact_export.h"
#include "contacts/ui/history_window.h"
#include "gateway/core/account.h"
#include "widgets/file_chooser.h"

namespace pelikon {
namespace {

using test::control;

// Checks the spend window against a book filled with known messages and balances. SetUp() writes
// three messages and two balance records; a test then opens the window, waits in awaitFigures()
// for the figures to be read, and compares tableRows(), the text on screen, with another source.
// That source is bookRows(), which reads the same book directly, or the JSON printed by the
// program's stats command. The wait has to follow each opening or change of step, because the
// figures arrive later.
class SpendWindowTest : public test::ContactWindowsTest {
  protected:
    void SetUp() override {
        ContactWindowsTest::SetUp();
        program_.objects().values.setLogin(QStringLiteral("shop@pelikon.example"));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString lastWeek = QDate::currentDate().addDays(-7).toString(Qt::ISODate);
        // The braces hold the cost first and then the number of recipients: 6 SMS to 3 contacts
        // here, and 1 SMS to 1 contact in the next entry, which has no group.
        book().appendHistory(QStringLiteral("Группа : Клиенты (контактов 3)"),
                             QStringLiteral("Скидка"),
                             {6, 3, QStringLiteral("Info"), login(), QStringLiteral("Клиенты")});
        book().appendHistory(QStringLiteral("Иван (+79001234567)"), QStringLiteral("Привет"),
                             {1, 1, QStringLiteral("Info"), login(), {}});
        // Written as raw SQL because appendHistory() takes a cost, and this row must have none.
        // Seven days back still falls within the last 30 days, so it counts as a message of
        // unknown cost.
        book().execute(QStringLiteral("INSERT INTO report (dates, times, komu, txt)"
                                      " VALUES (?, '10:00:00', 'Опт', 'Старое')"),
                       {lastWeek});  // from before costs were recorded
        // The two balances agree with the messages: 120 before them, less the 7 SMS sent today,
        // leaves 113.
        BalanceLog(book().file()).record(login(), 120, QDateTime::currentDateTimeUtc().addDays(-8));
        BalanceLog(book().file()).record(login(), 113, QDateTime::currentDateTimeUtc());
    }

    QString login() { return program_.objects().account.login(); }
    SpendWindow& window() { return *dialogs().spend; }
    // Waits for the figures the window is reading.
    void awaitFigures() {
        // The spy sees only signals emitted after it is made, so call this straight after the
        // action that starts the reading, with no events processed in between. If the signal had
        // already gone out, the wait would run its full 10 seconds and fail.
        QSignalSpy shown(&window(), &SpendWindow::reportShown);
        ASSERT_TRUE(shown.wait(10000));
    }
    // The table beside the chart, titles first.
    std::vector<QStringList> tableRows() {
        const QAbstractItemModel& model = *control<QTableView>(window(), "Table")->model();
        // Starts with one empty row for the titles, so row r of the model ends up at r + 1.
        std::vector<QStringList> rows(1);
        for (int c = 0; c < model.columnCount(); ++c)
            rows[0] << model.headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model.columnCount(); ++c)
                row << model.index(r, c).data().toString();
            rows.push_back(row);
        }
        return rows;
    }
    // What the book holds for the period the window shows.
    std::vector<QStringList> bookRows() {
        // Reads the file afresh but takes the period from the window, so both sides cover the same
        // days and step, and a difference can come only from the figures.
        return spendTableRows(readSpend(book().file(), window().period()), window().period().step);
    }
};

TEST_F(SpendWindowTest, ItsTableHoldsTheBooksFiguresForEachStep) {
    main().SpendClick();  // "Расходы SMS" in the balance menu
    awaitFigures();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Расходы SMS"));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().period().step, SpendStep::Day);
    EXPECT_EQ(window().period().account, login());
    ASSERT_EQ(tableRows().size(), 31u);  // the titles and the last 30 days
    EXPECT_EQ(tableRows(), bookRows());
    // The first column is cut off because it names the day, which changes with the date of the
    // run. The rest is 6 + 1 = 7 SMS, 2 messages, 3 + 1 = 4 recipients, none of unknown cost, and
    // the latest balance.
    EXPECT_EQ(tableRows().back().mid(1),
              (QStringList{"7", "2", "4", "0", "113"}));  // today: the two sent with their cost
    // Over the whole period the older message joins in: 3 messages, 7 SMS, 4 recipients and 1
    // message of unknown cost. It adds to neither the SMS nor the recipients.
    EXPECT_EQ(window().report().totals, (SpendFigures{3, 7, 4, 1}));
    EXPECT_TRUE(control<QLabel>(window(), "Totals")->text().contains(QStringLiteral("SMS 7")));
    const QAbstractItemModel& groups = *control<QTableView>(window(), "Groups")->model();
    // Only the message sent to a group makes a row; the one to a single contact was stored with an
    // empty group.
    ASSERT_EQ(groups.rowCount(), 1);
    EXPECT_EQ(groups.index(0, 0).data().toString(), QStringLiteral("Клиенты"));

    // The window opens by day, so each index here is a real change and starts a new reading for
    // awaitFigures() to catch.
    for (const int step : {1, 2}) {  // by week, by month
        control<QComboBox>(window(), "Step")->setCurrentIndex(step);
        awaitFigures();
        EXPECT_EQ(window().period().step, step == 1 ? SpendStep::Week : SpendStep::Month);
        EXPECT_EQ(tableRows(), bookRows());
    }

    // "Экспорт в CSV..." saves the table as it shows.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("spend.csv"));
    // The handler answers the request for a file name in place of a chooser. It holds file by
    // reference, so it must not outlive this test, and the previous one is put back right after
    // the click, before any fatal check could leave early.
    const FileHandler previous = setFileHandler([&](const FileRequest&) { return file; });
    control<QPushButton>(window(), "ExportSpend")->click();
    setFileHandler(previous);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), spreadsheetCsv(tableRows()));
}

TEST_F(SpendWindowTest, TheHistoryWindowsMenuOpensIt) {
    // Looked up by object name, which ties this test to "ShowSpend" staying the name of the
    // action.
    QAction* item = dialogs().history->findChild<QAction*>(QStringLiteral("ShowSpend"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Расходы SMS"));
    item->trigger();
    awaitFigures();
    EXPECT_TRUE(window().isVisible());
}

TEST_F(SpendWindowTest, TheCommandLineShowsTheSameFigures) {
    main().SpendClick();
    awaitFigures();
    // By week, to match the "--by week" given to the command below.
    control<QComboBox>(window(), "Step")->setCurrentIndex(1);
    awaitFigures();

    QProcess process;
    // The exact bounds shown in the window are passed on, so the command does not choose a period
    // of its own and its buckets line up with the table's rows.
    const SpendPeriod period = window().period();
    process.start(
        QStringLiteral(PELIKON_PROGRAM),
        {"stats", "--by", "week", "--since", period.since.toString(Qt::ISODate), "--until",
         period.until.toString(Qt::ISODate), "--json", "--database", bookPath()});
    // False also when the program could not be started, so the exit code is read only after a real
    // run.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject document = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray buckets = document.value(QStringLiteral("buckets")).toArray();
    const std::vector<QStringList> rows = tableRows();
    // The table has one row more than the buckets, for its titles. The check is fatal because the
    // loop indexes rows by i + 1 and would run past the end if the counts differed.
    ASSERT_EQ(std::size_t(buckets.size()) + 1, rows.size());
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const QJsonObject bucket = buckets.at(i).toObject();
        const QStringList& row = rows[std::size_t(i) + 1];
        // The table gives display text, so the JSON numbers are turned into strings before
        // comparing. Columns 1 to 4 are SMS, messages, recipients and messages of unknown cost;
        // column 0 is the period's label.
        EXPECT_EQ(QString::number(bucket.value(QStringLiteral("sms")).toInteger()), row[1]);
        EXPECT_EQ(QString::number(bucket.value(QStringLiteral("messages")).toInteger()), row[2]);
        EXPECT_EQ(QString::number(bucket.value(QStringLiteral("recipients")).toInteger()), row[3]);
        EXPECT_EQ(QString::number(bucket.value(QStringLiteral("unknown")).toInteger()), row[4]);
    }
    // Again 6 + 1: the message without a recorded cost adds nothing to the total.
    EXPECT_EQ(document.value(QStringLiteral("totals")).toObject().value("sms").toInteger(), 7);
}

}  // namespace
}  // namespace pelikon
