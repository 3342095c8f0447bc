// The history window over the program's real windows and a real book.
#include "contacts/ui/history_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>
#include <QTime>
#include <algorithm>

#include "contact_windows_fixture.h"
#include "contacts/core/history_time.h"
#include "support/controls.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;

class HistoryWindowTest : public test::ContactWindowsTest {
  protected:
    TForm9& window() { return *dialogs().history; }
    QTableView* grid() { return control<QTableView>(window(), "DBGrid1"); }
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    std::vector<int> widths() {
        std::vector<int> result;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            result.push_back(grid()->columnWidth(c));
        return result;
    }
    // "История сообщений" on the main window's toolbar.
    void open() { main().ToolButton8Click(); }
    // A message the send operation records.
    void record(const QString& komu, const QString& txt) {
        book().appendHistory(komu, txt, {});
        book().reopenHistory();
    }

    // The designed widths; the date and the time get more where the font needs it to show them
    // whole (window_texts_test.cpp).
    void expectDesignedWidths() {
        const std::vector<int> shown = widths();
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_GE(shown[0], 60);
        EXPECT_GE(shown[1], 46);
        EXPECT_EQ(shown[2], 123);
        EXPECT_EQ(shown[3], 250);
    }
};

TEST_F(HistoryWindowTest, AReadOnlyGridOfFourTitledColumnsWithTheirWidths) {
    open();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("История сообщений"));
    ASSERT_TRUE(grid());
    // Modeless: the main window stays usable.
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // An empty history shows only the titles.
    QStringList titles;
    for (int c = 0; c < grid()->model()->columnCount(); ++c)
        titles << grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Дата", "Время", "Телефон", "SMS"}));
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_TRUE(grid()->horizontalHeader()->isVisible());
    EXPECT_FALSE(grid()->verticalHeader()->isVisible());  // no indicator column
    expectDesignedWidths();
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(grid()->showGrid());
    EXPECT_FALSE(grid()->wordWrap());
    EXPECT_EQ(grid()->horizontalHeader()->sectionResizeMode(3), QHeaderView::Interactive);
    // The grid fills the window.
    EXPECT_EQ(grid()->geometry(), window().rect());
}

TEST_F(HistoryWindowTest, PlacedLeftOfTheMainWindowAtEachShowingOnly) {
    const QRect area = screen();
    const auto expected = [&] {
        const int outerWidth = window().frameGeometry().width();
        return QPoint(area.x() + area.width() - main().frameGeometry().width() - 5 - outerWidth,
                      area.y() + area.height() - window().frameGeometry().height() - 30);
    };
    open();
    EXPECT_EQ(window().frameGeometry().topLeft(), expected());

    // Shown again while visible: it only comes forward, where the user put it, and the widths
    // the user chose stay.
    window().move(40, 50);
    grid()->setColumnWidth(3, 400);
    open();
    EXPECT_EQ(window().pos(), QPoint(40, 50));
    EXPECT_EQ(grid()->columnWidth(3), 400);

    // Closed and shown again: placed and sized anew.
    window().close();
    EXPECT_FALSE(window().isVisible());
    open();
    EXPECT_EQ(window().frameGeometry().topLeft(), expected());
    expectDesignedWidths();
}

TEST_F(HistoryWindowTest, AMessageRecordedWhileOpenShowsAtTheTopAtOnce) {
    record(QStringLiteral("Петя (79001112233)"), QStringLiteral("первое"));
    open();
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    grid()->setColumnWidth(2, 200);
    const std::vector<int> inUse = widths();

    const QString longText(255, QChar(u'ш'));
    record(QStringLiteral("Группа: Друзья"), longText);
    ASSERT_EQ(grid()->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 2), QStringLiteral("Группа: Друзья"));
    EXPECT_EQ(cell(0, 3), longText);
    EXPECT_EQ(cell(1, 3), QStringLiteral("первое"));
    EXPECT_FALSE(cell(0, 0).isEmpty());
    EXPECT_FALSE(cell(0, 1).isEmpty());
    // The refresh keeps the widths in use.
    EXPECT_EQ(widths(), inUse);
}

TEST_F(HistoryWindowTest, TheTimeIsShownAsALongTimeWithoutTheZone) {
    book().execute(QStringLiteral("INSERT INTO report (dates, times, komu, txt)"
                                  " VALUES ('2024-05-01', '23:05:07', 'Петя', 'текст')"),
                   {});
    book().reopenHistory();
    open();
    const QString shown = cell(0, 1);
    const QLocale system = QLocale::system();
    // Hours, minutes and seconds as the system writes them, and nothing that names a zone.
    EXPECT_EQ(shown, historyTime(QTime(23, 5, 7), system));
    for (const QString& zone :
         {QStringLiteral("UTC"), QDateTime::currentDateTime().timeZoneAbbreviation()})
        EXPECT_FALSE(shown.contains(zone)) << qPrintable(shown);
    QString letters = shown;
    for (const QString& marker : {system.amText(), system.pmText()}) letters.remove(marker);
    EXPECT_FALSE(std::any_of(letters.begin(), letters.end(), [](QChar c) { return c.isLetter(); }))
        << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("05")) && shown.contains(QStringLiteral("07")))
        << qPrintable(shown);
}

TEST_F(HistoryWindowTest, ALongHistoryOpensWithoutReadingEveryRow) {
    const int total = 2000;
    book().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < ?) INSERT INTO report (komu, txt) "
                                  "SELECT 'Абонент ' || i, 'текст ' || i FROM n"),
                   {total});
    book().reopenHistory();
    open();
    QAbstractItemModel& model = *grid()->model();
    EXPECT_LT(model.rowCount(), total);
    EXPECT_TRUE(model.canFetchMore({}));
    EXPECT_EQ(cell(0, 2), QStringLiteral("Абонент %1").arg(total));  // the newest first
}

}  // namespace
}  // namespace pelikon
