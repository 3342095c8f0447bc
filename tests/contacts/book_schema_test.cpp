/*
 * Checks what opening a book file does to its schema, and how templates are kept in it. The schema
 * tests build a file by hand through plain SQL, open it as a ContactBook, and then look at the
 * file itself, so that they see what is stored and not just what the book reports. An older
 * version must be raised with its rows unchanged, and a newer one refused without a byte altered.
 * The template tests work on a fresh book instead.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "book_fixture.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/spend_report.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::BookTest;
using test::DiskProbe;

// A book as every earlier Pelikon left it: the two designed tables, no version, some rows.
void makeVersionZeroBook(const QString& path, int version = 0) {
    {
        // The connection and the query live in this inner block because Qt wants no open handle
        // left when removeDatabase is called by name after it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "by-hand");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The order matters: "Общая" is the first row and gets id 1, which is the kod that Анна's
        // row then gives as her group.
        for (const char* statement :
             {"CREATE TABLE kontakt (id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " kod INTEGER NOT NULL DEFAULT 0, name TEXT, tel TEXT)",
              "CREATE TABLE report (id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " dates DATE NOT NULL DEFAULT (date('now','localtime')),"
              " times TIME NOT NULL DEFAULT (time('now','localtime')), komu TEXT, txt TEXT)",
              "INSERT INTO kontakt (kod, name) VALUES (0, 'Общая')",
              "INSERT INTO kontakt (kod, name, tel) VALUES (1, 'Анна', '79161112233')",
              "INSERT INTO report (dates, times, komu, txt)"
              " VALUES ('2020-01-02', '10:11:12', 'Анна (+79161112233)', 'Привет')"})
            ASSERT_TRUE(query.exec(QString::fromUtf8(statement)))
                << query.lastError().text().toStdString();
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("by-hand"));
}

TEST(BookSchema, AnEarlierBookIsUpgradedWithEveryRowIntact) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelko.lst"));
    makeVersionZeroBook(path);
    {
        // The book lives only in this block and is gone before the probe opens the same file.
        ContactBook book;
        book.open(path);
        EXPECT_EQ(book.snapshot()->size(), 2);
        const auto history = book.readHistory({});
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].text, "Привет");
        EXPECT_FALSE(history[0].cost);  // sent before costs were recorded: unknown
        const QDate day(2020, 1, 2);
        // The range starts and ends on the row's own day, so both ends count. The row is in the
        // totals although its cost is unknown.
        EXPECT_EQ(readSpend(book.file(), {day, day, SpendStep::Day, {}}).totals,
                  (SpendFigures{1, 0, 0, 1}));
        // The file made by hand has no table for templates, so this save works only if the upgrade
        // added what it needs.
        book.saveTemplate(QStringLiteral("Скидка"), QStringLiteral("Скидка 10%"));
    }
    const DiskProbe probe(path);
    EXPECT_EQ(probe.select("PRAGMA user_version").front()[0].toInt(), ContactBook::schemaVersion());
    QStringList contacts;
    // Each row becomes one string, with a NULL phone spelled out as "null", so a group whose phone
    // turned into an empty string would not pass for unchanged.
    for (const QVariantList& row :
         probe.select("SELECT id, kod, name, tel FROM kontakt ORDER BY id"))
        contacts << QStringLiteral("%1|%2|%3|%4")
                        .arg(row[0].toInt())
                        .arg(row[1].toInt())
                        .arg(row[2].toString(),
                             row[3].isNull() ? QStringLiteral("null") : row[3].toString());
    EXPECT_EQ(contacts, (QStringList{"1|0|Общая|null", "2|1|Анна|79161112233"}));
    EXPECT_EQ(probe.select("SELECT dates, times, komu, txt FROM report").front(),
              (QVariantList{"2020-01-02", "10:11:12", "Анна (+79161112233)", "Привет"}));
}

TEST(BookSchema, ABookOfANewerPelikonIsRefusedAndLeftAsItIs) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelko.lst"));
    // One above the current version is the smallest that counts as newer, and it stays so when the
    // schema version grows.
    makeVersionZeroBook(path, ContactBook::schemaVersion() + 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    ContactBook book;
    // Caught by hand and not with EXPECT_THROW, since the message is checked too. FAIL returns
    // from the test without throwing, so the catch cannot swallow it.
    try {
        book.open(path);
        FAIL() << "a newer book was opened";
    } catch (const BookError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("более новой версией Pelikon")))
            << error.text().toStdString();
    }
    EXPECT_FALSE(book.isOpen());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

class TemplatesTest : public BookTest {
  protected:
    // Keeps the order templates() gives, which the expectations below rely on.
    std::vector<std::pair<QString, QString>> saved() {
        std::vector<std::pair<QString, QString>> found;
        for (const MessageTemplate& t : book.templates()) found.emplace_back(t.name, t.text);
        return found;
    }
};

TEST_F(TemplatesTest, AreSavedUnderANameReplacedRenamedAndDeleted) {
    book.saveTemplate(QStringLiteral("Напоминание"), QStringLiteral("Ждём вас завтра"));
    book.saveTemplate(QStringLiteral("Акция"), QStringLiteral("Скидка 10%"));
    // The second save under "Акция" replaces the text and adds no row. "Напоминание" was saved
    // first yet is listed last, so the order is by name.
    book.saveTemplate(QStringLiteral("Акция"), QStringLiteral("Скидка 20%"));
    using Saved = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(saved(), (Saved{{"Акция", "Скидка 20%"}, {"Напоминание", "Ждём вас завтра"}}));

    // The last by name is "Напоминание". Its id is taken now, because the rename below must reach
    // the same row under its new name.
    const int reminder = book.templates().back().id;
    // A name already in use and an empty one are both refused; the final comparison would show it
    // if either attempt had changed a row.
    EXPECT_THROW(book.renameTemplate(reminder, QStringLiteral("Акция")), BookError);
    EXPECT_THROW(book.renameTemplate(reminder, QString()), BookError);
    book.renameTemplate(reminder, QStringLiteral("Визит"));
    // "Акция" still sorts before "Визит", so the front one is the template to delete.
    book.deleteTemplate(book.templates().front().id);
    EXPECT_EQ(saved(), (Saved{{"Визит", "Ждём вас завтра"}}));
}

}  // namespace
}  // namespace pelikon
