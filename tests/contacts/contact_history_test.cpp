/*
 * Checks the history of sent messages from the write to the screen. Rows go into the report table
 * through appendHistory or plain SQL, and are read back either from the book's item model or
 * straight from the file with a DiskProbe. The model shows the rows as they were at the last
 * reopenHistory and loads them in batches, so a test writes, reopens, fetches the rest and only
 * then counts. The last tests need no book: they check how a time is turned into text in a locale
 * and how the zone is taken out of a time format.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>

#include "book_fixture.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/history_time.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::BookTest;

// True when `text` holds no half of a character: every surrogate is part of a whole pair.
bool wholeCharacters(const QString& text) {
    // The ++i in the condition steps over the second half of a pair, so a low surrogate met at the
    // top of the loop has no high one before it. A high surrogate at the very end fails because
    // ++i reaches the size.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate()) return false;
        if (text[i].isHighSurrogate() && (++i == text.size() || !text[i].isLowSurrogate()))
            return false;
    }
    return true;
}

// True when `text` shows no time zone: neither UTC nor the local zone's abbreviation, and no
// letters besides the locale's AM and PM markers.
bool withoutZone(const QString& text, const QLocale& locale) {
    QString rest = text;
    // An abbreviation may be a bare offset such as "+03", which has no letters and would pass the
    // last check, so it is looked for by itself. An empty one is passed over, since every string
    // contains it.
    for (const QString& zone :
         {QStringLiteral("UTC"), QDateTime::currentDateTime().timeZoneAbbreviation()})
        if (!zone.isEmpty() && rest.contains(zone)) return false;
    for (const QString& marker : {locale.amText(), locale.pmText()})
        if (!marker.isEmpty()) rest.remove(marker);
    // Any letter still left counts as a zone, so a locale whose time format holds words of its own
    // would fail here too.
    return std::none_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetter(); });
}

// Adds to the book fixture two ways of putting in a history row and the means to read rows through
// the model. The model is asked for anew at each call, so no test holds on to one from before a
// reopenHistory.
class ContactHistory : public BookTest {
  protected:
    // Goes the program's own way, where the engine sets the date and time.
    void record(const QString& komu, const QString& txt) { book.appendHistory(komu, txt, {}); }
    // Writes to the table directly, because appendHistory gives no choice of date and time here.
    // The forms, an ISO date and HH:mm:ss, are those the engine itself stores.
    void recordAt(const QDate& date, const QTime& time, const QString& komu) {
        book.execute(
            QStringLiteral("INSERT INTO report (dates, times, komu, txt) VALUES (?, ?, ?, ?)"),
            {date.toString(Qt::ISODate), time.toString(QStringLiteral("HH:mm:ss")), komu,
             QStringLiteral("текст")});
    }
    QAbstractItemModel& history() { return *book.history(); }
    QVariant cell(int row, int column) { return history().data(history().index(row, column)); }
    // The row count covers only what has been fetched so far, so this comes before any check of a
    // total or of the last row.
    void fetchAll() {
        while (history().canFetchMore({})) history().fetchMore({});
    }
};

TEST_F(ContactHistory, ShowsFourTitledReadOnlyColumns) {
    record(QStringLiteral("Петя (+79001234567)"), QStringLiteral("Привет"));
    // The model takes in new rows when it is reopened.
    book.reopenHistory();

    ASSERT_EQ(history().columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < 4; ++c) titles << history().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Дата", "Время", "Телефон", "SMS"}));
    EXPECT_FALSE(history().flags(history().index(0, 3)) & Qt::ItemIsEditable);
    // A refused edit must return false and also leave the cell as it was, which the next line
    // checks.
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
    // By the stored stamps, newest first, the order would be первая, третья, вторая; by id it is
    // третья, вторая, первая, so the two cannot be confused.
    for (const auto& row : rows) recordAt(row.date, row.time, QString::fromUtf8(row.komu));
    book.reopenHistory();
    fetchAll();

    ASSERT_EQ(history().rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The view runs against the order of insertion: row 0 shows rows[2].
        const auto& expected = rows[2 - i];
        SCOPED_TRACE(expected.komu);
        const QVariant date = cell(i, 0);
        // toDate() would also accept an ISO string, so the type is checked apart: the model must
        // give out a real date, whereas the time comes as finished text.
        EXPECT_EQ(date.metaType(), QMetaType::fromType<QDate>());
        EXPECT_EQ(date.toDate(), expected.date);
        EXPECT_EQ(cell(i, 1).toString(), historyTime(expected.time, QLocale::system()));
        EXPECT_TRUE(withoutZone(cell(i, 1).toString(), QLocale::system()))
            << cell(i, 1).toString().toStdString();
        EXPECT_EQ(cell(i, 2).toString(), QString::fromUtf8(expected.komu));
    }
}

TEST_F(ContactHistory, TheEngineFillsInTheDateAndTimeOfTheInsert) {
    // The stored time has whole seconds. A row written at 11:13:29.9 reads back as 11:13:29.0,
    // earlier than an exact "before", hence the second of slack.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    record(QStringLiteral("Петя"), QStringLiteral("Привет"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // Reads the table by the file's path, so the check does not lean on the model.
    const auto stored =
        test::DiskProbe(path).select(QStringLiteral("SELECT dates, times FROM report"));
    ASSERT_EQ(stored.size(), 1u);
    const QDateTime at(QDate::fromString(stored[0][0].toString(), Qt::ISODate),
                       QTime::fromString(stored[0][1].toString(), QStringLiteral("HH:mm:ss")));
    // A date or time in another form would not parse, and the comparisons below would mean
    // nothing; the stored strings are printed to show what came instead.
    ASSERT_TRUE(at.isValid()) << stored[0][0].toString().toStdString() << " "
                              << stored[0][1].toString().toStdString();
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);

    book.reopenHistory();
    EXPECT_EQ(cell(0, 0).toDate(), at.date());
    EXPECT_EQ(cell(0, 1).toString(), historyTime(at.time(), QLocale::system()));
}

TEST_F(ContactHistory, ReopeningShowsNewRowsOnTopAndEveryRowCanBeReached) {
    const int total = 700;  // several of the model's fetch batches
    // One transaction round all the inserts spares a commit for each of the 700 rows.
    book.execute(QStringLiteral("BEGIN"), {});
    for (int i = 1; i <= total; ++i) record(QString::number(i), QStringLiteral("текст"));
    book.execute(QStringLiteral("COMMIT"), {});
    book.reopenHistory();
    fetchAll();
    ASSERT_EQ(history().rowCount(), total);
    // Each recipient is its own insertion number, so 700 on top and 1 at the bottom show that both
    // ends were reached in the right order.
    EXPECT_EQ(cell(0, 2).toString(), QString::number(total));
    EXPECT_EQ(cell(total - 1, 2).toString(), QStringLiteral("1"));

    record(QStringLiteral("новая"), QStringLiteral("текст"));
    book.reopenHistory();
    fetchAll();
    EXPECT_EQ(history().rowCount(), total + 1);
    EXPECT_EQ(cell(0, 2).toString(), QStringLiteral("новая"));
}

// The history window shows a long history a batch at a time and stays open for the whole run;
// meanwhile a script writes to the book. The program's own next write must still go in: a
// read left open over the history would fail it at once ("database is locked").
TEST_F(ContactHistory, AnOpenHistoryNeverStopsTheProgramsWritesAfterAnotherProgramWrote) {
    // One statement makes the 1000 rows, counting i upwards, so "Клиент 1" is the oldest and
    // belongs at the very bottom.
    book.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                " WHERE i < 1000) INSERT INTO report (komu, txt)"
                                " SELECT 'Клиент ' || i, 'текст' FROM n"),
                 {});
    book.reopenHistory();
    // The case needs a history that is only partly read; if the first batch held all the rows,
    // there would be nothing left open to get in the way.
    ASSERT_TRUE(history().canFetchMore({}));
    ASSERT_LT(history().rowCount(), 1000);

    {
        // A second book on the same file plays the other program. The block ends its life before
        // the first book writes again.
        ContactBook script;
        script.open(path);
        script.appendHistory(QStringLiteral("Скрипт"), QStringLiteral("рассылка"), {});
    }
    // Two kinds of write are tried, one to the contacts and one to the history, since either would
    // throw on a locked file.
    EXPECT_NO_THROW(book.addGroup(QStringLiteral("После скрипта")));
    EXPECT_NO_THROW(record(QStringLiteral("Окно"), QStringLiteral("ответ")));

    fetchAll();
    EXPECT_EQ(history().rowCount(), 1000);  // as read when opened
    book.reopenHistory();
    fetchAll();
    // 1000 rows, one from the script and one from the program make 1002. The program wrote last
    // and comes first; "Клиент 1" ends up at index 1001.
    EXPECT_EQ(history().rowCount(), 1002);
    EXPECT_EQ(cell(0, 2).toString(), QStringLiteral("Окно"));
    EXPECT_EQ(cell(1001, 2).toString(), QStringLiteral("Клиент 1"));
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
    // One character, but two UTF-16 units, so smiles(n) is 2n units long.
    const QString smile = QStringLiteral("😀");
    const auto smiles = [&smile](int n) { return smile.repeated(n); };
    // With widths of 25 and 255 units: "Группа: Друзья" is 14 units and six smiles make it 26, so
    // five stay and 24 are stored. 254 letters and a smile make 256, so the smile goes and so does
    // the tail after it. 13 smiles are 26 units and become 12; 128 are 256 and become 127. The
    // stored string may thus be one unit shorter than the width.
    const Case cases[] = {
        {"short", QStringLiteral("Иван (+79001234567)"), QStringLiteral("Как дела*1 a*2b  c"),
         QStringLiteral("Иван (+79001234567)"), QStringLiteral("Как дела*1 a*2b  c")},
        {"exactly the widths", QString(25, QChar(u'к')), QString(255, QChar(u'т')),
         QString(25, QChar(u'к')), QString(255, QChar(u'т'))},
        {"longer", group40, text300, group40.left(25), text300.left(255)},
        {"empty", QString(), QString(), QString(), QString()},
        // The widths count UTF-16 units; a character of two (a surrogate pair) that the cut
        // would split is left out whole.
        {"a pair ending exactly at the widths", QString(23, QChar(u'к')) + smile,
         QString(253, QChar(u'т')) + smile, QString(23, QChar(u'к')) + smile,
         QString(253, QChar(u'т')) + smile},
        {"a pair across the recipient's width", QStringLiteral("Группа: Друзья") + smiles(6),
         QStringLiteral("Привет"), QStringLiteral("Группа: Друзья") + smiles(5),
         QStringLiteral("Привет")},
        {"a pair across the text's width", QStringLiteral("Иван"),
         QString(254, QChar(u'т')) + smile + QStringLiteral("хвост"), QStringLiteral("Иван"),
         QString(254, QChar(u'т'))},
        {"pairs only", smiles(13), smiles(128), smiles(12), smiles(127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book.appendHistory(c.recipient, c.text, {});
        // The rows of earlier cases stay in the table; the highest id is the one just written.
        const auto stored = test::DiskProbe(path).select(
            QStringLiteral("SELECT komu, txt, dates, times FROM report ORDER BY id DESC LIMIT 1"));
        ASSERT_EQ(stored.size(), 1u);
        const QString komu = stored[0][0].toString(), txt = stored[0][1].toString();
        EXPECT_EQ(komu, c.storedRecipient);
        EXPECT_EQ(txt, c.storedText);
        // The cases above hold 25 and 255 as plain numbers, so a change of these constants has to
        // be made there as well.
        EXPECT_LE(komu.size(), kHistoryRecipientLength);
        EXPECT_LE(txt.size(), kHistoryTextLength);
        EXPECT_TRUE(wholeCharacters(komu)) << komu.toStdString();
        EXPECT_TRUE(wholeCharacters(txt)) << txt.toStdString();
        // The engine stamps the row itself.
        EXPECT_TRUE(QDate::fromString(stored[0][2].toString(), Qt::ISODate).isValid());
        EXPECT_TRUE(QTime::fromString(stored[0][3].toString(), Qt::ISODate).isValid());
    }
}

TEST(HistoryTime, TheLongTimeKeepsTheLocalesFieldsWithoutTheZone) {
    const struct {
        const char* locale;
        QTime time;
        const char* shown;  // blanks of any width written as one space
    } cases[] = {
        {"ru_RU", QTime(11, 13, 29), "11:13:29"},    {"ru_RU", QTime(9, 5, 7), "09:05:07"},
        {"en_US", QTime(11, 13, 29), "11:13:29 AM"}, {"en_US", QTime(23, 5, 7), "11:05:07 PM"},
        {"C", QTime(11, 13, 29), "11:13:29"},        {"C", QTime(0, 0, 0), "00:00:00"},
        {"de_DE", QTime(11, 13, 29), "11:13:29"},    {"de_DE", QTime(23, 59, 59), "23:59:59"},
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const QString shown = historyTime(c.time, locale);
        SCOPED_TRACE(std::string(c.locale) + " " + shown.toStdString());
        EXPECT_TRUE(withoutZone(shown, locale));
        QString blanksAsSpaces = shown;
        // Locale data may put a no-break or a narrow blank before AM and PM. isSpace() knows them
        // all, and each is replaced one for one, so a doubled blank would still show.
        for (QChar& ch : blanksAsSpaces)
            if (ch.isSpace()) ch = u' ';
        EXPECT_EQ(blanksAsSpaces, QString::fromUtf8(c.shown));
    }
}

TEST(HistoryTime, NoLocaleShowsAZone) {
    // Every locale Qt knows, in its own digits: hours, minutes and seconds stay, the zone goes.
    const QTime time(11, 13, 29);
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        const QString shown = historyTime(time, locale);
        SCOPED_TRACE(locale.name().toStdString() + " " + shown.toStdString());
        // withoutZone is not used here, because a locale's format may hold words of its own, which
        // it would take for a zone.
        EXPECT_FALSE(shown.contains(QStringLiteral("UTC")));
        EXPECT_FALSE(shown.contains(QDateTime::currentDateTime().timeZoneAbbreviation()));
        // A zone taken from either end must take its blank along.
        EXPECT_EQ(shown, shown.trimmed());
        // All three values have two digits, so padding makes no difference, and 11 in the morning
        // is 11 on a 12-hour clock as well as on a 24-hour one.
        for (const int field : {11, 13, 29})
            EXPECT_TRUE(shown.contains(locale.toString(field))) << field;
    }
}

TEST(HistoryTime, TheZoneFieldLeavesWithItsSeparatorAndBrackets) {
    // At the end the zone takes the blank, comma or brackets round it; at the start the blank
    // after it; in the middle one of the two blanks. The dot after the quoted 'ч' is kept, though
    // a comma would go. A run such as tttt is one field. Quoted text is left alone, and a doubled
    // quote does not end it: in 'o''clock' t only the last t goes.
    const struct {
        const char* format;
        const char* without;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},
        {"h:mm:ss AP t", "h:mm:ss AP"},
        {"h:mm:ss AP, t", "h:mm:ss AP"},
        {"HH:mm:ss (t)", "HH:mm:ss"},
        {"APh:mm:ss [t]", "APh:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},
        {"t APh:mm:ss", "APh:mm:ss"},
        {"h:mm:ss t AP", "h:mm:ss AP"},
        {"HH:mm:ss tttt", "HH:mm:ss"},
        {"H:mm:ss 'ч'. t", "H:mm:ss 'ч'."},
        {"HH 'h' mm 'min' ss 's' t", "HH 'h' mm 'min' ss 's'"},
        {"'at' h 'o''clock' t", "'at' h 'o''clock'"},
        {"HH:mm:ss 'tt'", "HH:mm:ss 'tt'"},  // quoted: text, not the zone
        {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeFormatWithoutZone(QString::fromUtf8(c.format)), QString::fromUtf8(c.without))
            << c.format;
}

}  // namespace
}  // namespace pelikon
