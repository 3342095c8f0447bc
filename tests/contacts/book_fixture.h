#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"

namespace pelikon::test {

// A second, read-only connection to a book file, to check what really reached the disk.
class DiskProbe {
  public:
    explicit DiskProbe(const QString& path) : name_(QStringLiteral("probe-%1").arg(++count_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok_ = db.open();
    }
    ~DiskProbe() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }

    std::vector<QVariantList> select(const QString& sql) const {
        std::vector<QVariantList> rows;
        QSqlQuery query(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(ok_ && query.exec(sql)) << query.lastError().text().toStdString();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i) row << query.value(i);
            rows.push_back(row);
        }
        return rows;
    }
    QStringList names() const {
        QStringList names;
        for (const auto& row : select(QStringLiteral("SELECT name FROM kontakt ORDER BY id")))
            names << row[0].toString();
        return names;
    }

  private:
    static inline int count_ = 0;
    QString name_;
    bool ok_ = false;
};

// An open book in a fresh temporary folder.
class BookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        book.open(path);
    }

    // Inserts a row the way the group and contact dialogs do, reopens the cursor and returns the
    // new row's id (the table yields rows in id order, so it is the last one).
    int add(int kod, const QString& name, const QVariant& tel = {}) {
        if (kod == 0 && tel.isNull())
            book.addGroup(name);
        else if (tel.isNull())  // a row no dialog makes: under a group, without a phone
            book.execute(QStringLiteral("INSERT INTO kontakt (kod, name) VALUES (?, ?)"),
                         {kod, name});
        else
            book.addContact(kod, name, tel.toString());
        book.reopenContacts();
        return book.snapshot()->rows().back().id;
    }
    int generalGroup() const { return book.snapshot()->rows().front().id; }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pelko.lst"));
    ContactBook book;
};

}  // namespace pelikon::test
