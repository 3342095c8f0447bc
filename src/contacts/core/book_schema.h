#pragma once

#include <QString>

class QSqlDatabase;

namespace pelikon {

// The group every book has and that is never deleted.
inline const QString kGeneralGroup = QStringLiteral("Общая");

// The version of the book's tables this program writes (PRAGMA user_version).
int bookSchemaVersion();

// A new book's tables, as version 0 (the two designed tables), with the group "Общая"; the
// upgrades then bring it to the current version. One transaction.
void createBookTables(QSqlDatabase& db);

// Brings a book of an earlier version up to this one, every step in one transaction. A book of
// a later version is refused (BookError naming `shownFile`) and left as it is.
void upgradeBookSchema(QSqlDatabase& db, const QString& shownFile);

}  // namespace pelikon
