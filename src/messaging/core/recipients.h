#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pelikon {

class ContactBook;
struct ContactRow;

// One person a message goes to: the number as the book keeps it and the contact's name (empty
// when the number was typed rather than taken from the book).
struct Recipient {
    QString number;
    QString name;
};

// Who a message goes to, as the send dialog shows and sends it.
struct Recipients {
    bool group = false;
    // "Группа : NAME (контактов N)" for a group, "NAME (+TEL)" for a contact.
    QString caption;
    // Each recipient's number followed by ",", in table order; empty for an empty group.
    QString numbers;
    int count = 0;
    // The same recipients one by one, in the same order, for messages filled per person.
    std::vector<Recipient> people;
    // Numbers left out as a repeat of one before them: one number written two ways, or a group
    // that holds it twice, is sent once and counted once (the gateway would charge it twice).
    int repeats = 0;
    // Numbers left out because they are on the stop list (see leaveOutStopped).
    int stopped = 0;
};

// A contact's caption, "NAME (+TEL)", as the send dialog and the history show one recipient.
QString contactCaption(const QString& name, const QString& tel);
// The group's name in a group's caption ("Группа : NAME (контактов N)"); the caption as it is
// when it is not one.
QString groupOfCaption(const QString& caption);

// The recipients of the contact book's current row: a contact is one recipient, a group is
// every contact of it, collected through the book's cursor (so the cursor moves, see
// ContactBook::collectGroupNumbers). Nothing when the book has no current row. The numbers on
// `stopList` are left out as leaveOutStopped() does, a group's while it is collected.
std::optional<Recipients> recipientsOfCurrentRow(ContactBook& book,
                                                 const QSet<QString>& stopList = {});

// Recipients named by the command line, found among the book's rows (`rows`, in table order)
// without moving its cursor, with the caption and numbers the send dialog gives the same
// group or contact. `problem` says why there are none (no such name, two of that name, a
// group without contacts, a number that is not one).
struct RecipientLookup {
    std::optional<Recipients> recipients;
    QString problem;
};
RecipientLookup recipientsOfGroup(const std::vector<ContactRow>& rows, const QString& name);
RecipientLookup recipientsOfContact(const std::vector<ContactRow>& rows, const QString& name);
// Numbers as people write them ("8 916 123-45-67"), each made the book's digits; blank entries
// (a trailing comma) are passed over and a repeat is left out. The caption is the number
// ("+79161234567") for one, "Номера : N" for several.
RecipientLookup recipientsOfNumbers(const QStringList& written);

// Leaves out of `recipients` every number on the stop list (`stopList`: the book's digits), so
// that the request, the count and the cost follow; the caption stays as designed (the history
// records a group send under it). Adds to `recipients.stopped` and returns how many went.
int leaveOutStopped(Recipients& recipients, const QSet<QString>& stopList);
// "3 номера из стоп-листа пропущены", in the number's grammatical form; empty for none.
QString stoppedText(int stopped);
// The refusal of a send whose every recipient is on the stop list.
QString allStoppedText();

}  // namespace pelikon
