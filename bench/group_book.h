// A book holding one group of `size` contacts, written in one transaction: what the benchmarks
// of a large send prepare from.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"

namespace pelikon::bench {

// The number of the group's contact `c`: "79000000000" and up, the book's own form.
inline QString groupNumber(int c) {
    return QStringLiteral("79%1").arg(c, 9, 10, QLatin1Char('0'));
}

// Makes the book at `path` with the group "Рассылка" of `size` contacts; returns the group's id.
inline int writeGroupBook(const QString& path, int size) {
    int groupId = 0;
    {
        ContactBook book;
        book.open(path);
        book.addGroup(QStringLiteral("Рассылка"));
        book.reopenContacts();
        groupId = book.snapshot()->rows().back().id;
    }
    const QString connection = QStringLiteral("generate ") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES (?, ?, ?)"));
        for (int c = 0; c < size; ++c) {
            insert.bindValue(0, groupId);
            insert.bindValue(1, QStringLiteral("Контакт %1").arg(c + 1));
            insert.bindValue(2, groupNumber(c));
            if (!insert.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
                std::exit(1);
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return groupId;
}

}  // namespace pelikon::bench
