#pragma once

#include <QString>
#include <optional>

namespace pelikon {

class ContactBook;

// Who a message goes to, as the send dialog shows and sends it.
struct Recipients {
    bool group = false;
    // "Группа : NAME (контактов N)" for a group, "NAME (+TEL)" for a contact.
    QString caption;
    // Each recipient's number followed by ",", in table order; empty for an empty group.
    QString numbers;
    int count = 0;
};

// The recipients of the contact book's current row: a contact is one recipient, a group is
// every contact of it, collected through the book's cursor (so the cursor moves, see
// ContactBook::collectGroupNumbers). Nothing when the book has no current row.
std::optional<Recipients> recipientsOfCurrentRow(ContactBook& book);

}  // namespace pelikon
