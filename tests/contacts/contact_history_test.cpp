#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include "book_fixture.h"
#include "contacts/core/contact_book.h"

namespace pelikon {
namespace {

using test::BookTest;

class ContactHistory : public BookTest {
  protected:
    void record(const QString& komu, const QString& txt) { book.appendHistory(komu, txt); }
    void recordAt(const QDate& date, const QTime& time, const QString& komu) {
        book.execute(
            QStringLiteral("INSERT INTO report (dates, times, komu, txt) VALUES (?, ?, ?, ?)"),
            {date.toString(Qt::ISODate), time.toString(QStringLiteral("HH:mm:ss")), komu,
             QStringLiteral("текст")});
    }
    QAbstractItemModel& history() { return *book.history(); }
    QVariant cell(int row, int column) { return history().data(history().index(row, column)); }
    void fetchAll() {
        while (history().canFetchMore({})) history().fetchMore({});
    }
};

TEST_F(ContactHistory, ShowsFourTitledReadOnlyColumns) {
    record(QStringLiteral("Петя (+79001234567)"), QStringLiteral("Привет"));
    book.reopenHistory();

    ASSERT_EQ(history().columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < 4; ++c) titles << history().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Дата", "Время", "Телефон", "SMS"}));
    EXPECT_FALSE(history().flags(history().index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(history().setData(history().index(0, 3), QStringLiteral("другое")));
    EXPECT_EQ(cell(0, 3).toString(), QStringLiteral("Привет"));
}

TEST_F(ContactHistory, ListsTheNewestFirstWithTheDateAndTheSystemsLongTime) {
    // Ids, not the stored date and time, give the order: the last insert is the newest.
    const struct {
        QDate date;
        QTime time;
        const char* komu;
    } rows[] = {
        {QDate(2024, 5, 1), QTime(9, 5, 7), "первая"},
        {QDate(2023, 12, 31), QTime(23, 59, 59), "вторая"},
        {QDate(2024, 5, 1), QTime(0, 0, 0), "третья"},
    };
    for (const auto& row : rows) recordAt(row.date, row.time, QString::fromUtf8(row.komu));
    book.reopenHistory();
    fetchAll();

    ASSERT_EQ(history().rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& expected = rows[2 - i];
        SCOPED_TRACE(expected.komu);
        const QVariant date = cell(i, 0);
        EXPECT_EQ(date.metaType(), QMetaType::fromType<QDate>());
        EXPECT_EQ(date.toDate(), expected.date);
        EXPECT_EQ(cell(i, 1).toString(),
                  QLocale::system().toString(expected.time, QLocale::LongFormat));
        EXPECT_EQ(cell(i, 2).toString(), QString::fromUtf8(expected.komu));
    }
}

TEST_F(ContactHistory, TheEngineFillsInTheDateAndTimeOfTheInsert) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    record(QStringLiteral("Петя"), QStringLiteral("Привет"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const auto stored =
        test::DiskProbe(path).select(QStringLiteral("SELECT dates, times FROM report"));
    ASSERT_EQ(stored.size(), 1u);
    const QDateTime at(QDate::fromString(stored[0][0].toString(), Qt::ISODate),
                       QTime::fromString(stored[0][1].toString(), QStringLiteral("HH:mm:ss")));
    ASSERT_TRUE(at.isValid()) << stored[0][0].toString().toStdString() << " "
                              << stored[0][1].toString().toStdString();
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);

    book.reopenHistory();
    EXPECT_EQ(cell(0, 0).toDate(), at.date());
    EXPECT_EQ(cell(0, 1).toString(), QLocale::system().toString(at.time(), QLocale::LongFormat));
}

TEST_F(ContactHistory, ReopeningShowsNewRowsOnTopAndEveryRowCanBeReached) {
    const int total = 700;  // several of the model's fetch batches
    book.execute(QStringLiteral("BEGIN"), {});
    for (int i = 1; i <= total; ++i) record(QString::number(i), QStringLiteral("текст"));
    book.execute(QStringLiteral("COMMIT"), {});
    book.reopenHistory();
    fetchAll();
    ASSERT_EQ(history().rowCount(), total);
    EXPECT_EQ(cell(0, 2).toString(), QString::number(total));
    EXPECT_EQ(cell(total - 1, 2).toString(), QStringLiteral("1"));

    record(QStringLiteral("новая"), QStringLiteral("текст"));
    book.reopenHistory();
    fetchAll();
    EXPECT_EQ(history().rowCount(), total + 1);
    EXPECT_EQ(cell(0, 2).toString(), QStringLiteral("новая"));
}

TEST_F(ContactHistory, ASentMessageIsKeptCutToTheHistorysWidths) {
    struct Case {
        const char* what;
        QString recipient;
        QString text;
        QString storedRecipient;
        QString storedText;
    };
    const QString group40 = QStringLiteral("Группа : Очень длинное имя (контактов 3)");
    const QString text300 = QString(300, QChar(u'ж'));
    const Case cases[] = {
        {"short", QStringLiteral("Иван (+79001234567)"), QStringLiteral("Как дела*1 a*2b  c"),
         QStringLiteral("Иван (+79001234567)"), QStringLiteral("Как дела*1 a*2b  c")},
        {"exactly the widths", QString(25, QChar(u'к')), QString(255, QChar(u'т')),
         QString(25, QChar(u'к')), QString(255, QChar(u'т'))},
        {"longer", group40, text300, group40.left(25), text300.left(255)},
        {"empty", QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book.appendHistory(c.recipient, c.text);
        const auto stored = test::DiskProbe(path).select(
            QStringLiteral("SELECT komu, txt, dates, times FROM report ORDER BY id DESC LIMIT 1"));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][0].toString(), c.storedRecipient);
        EXPECT_EQ(stored[0][1].toString(), c.storedText);
        // The engine stamps the row itself.
        EXPECT_TRUE(QDate::fromString(stored[0][2].toString(), Qt::ISODate).isValid());
        EXPECT_TRUE(QTime::fromString(stored[0][3].toString(), Qt::ISODate).isValid());
    }
}

}  // namespace
}  // namespace pelikon
