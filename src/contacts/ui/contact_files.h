#pragma once

#include <QString>

class QWidget;

namespace pelikon {

class ContactBook;

// "Импорт контактов...": asks for a file, then shows what it would add.
void chooseAndImportContacts(QWidget* parent, ContactBook& book);
// Shows what the file at `path` would add (a file dropped on the tree comes here) and writes
// what the user confirms; the tree then shows the group the contacts went to, and a summary
// tells what was added. `groupId`, when not 0, is the group offered to take them.
void importContactsFromFile(QWidget* parent, ContactBook& book, const QString& path,
                            int groupId = 0);

// "Экспорт контактов...": the selected group or the whole book, as CSV or vCard.
void exportContacts(QWidget* parent, ContactBook& book);

// Writes `bytes` to `path` whole or not at all; a failure is shown in the error box. One of the
// book's own files is refused, the book left as it is.
bool saveExport(QWidget* parent, const ContactBook& book, const QString& path,
                const QByteArray& bytes);

}  // namespace pelikon
