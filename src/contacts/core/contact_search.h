#pragma once

#include <QString>
#include <functional>

namespace pelikon {

class ContactBook;
struct ContactRow;

// Whether a row answers a search text. Only contacts are compared (a row without a phone is a
// group, and a group is never found), by the whole name or the whole phone against the whole
// text: case matters, nothing is trimmed, nothing is a pattern.
bool answersSearch(const ContactRow& row, const QString& text);

enum class SearchOutcome {
    Found,     // the cursor stays on the row found
    NotFound,  // the cursor is back on the first row
    Stopped,   // the walk was stopped; the cursor stays where the walk had reached
};

// The contact search over the cursor `list`: moves to each record in table order (so the tree
// walks along), calls `afterMove` with the record number, then compares the row with the text
// that `text` gives at that moment. `afterMove` may let pending events run, and returns false
// to stop the walk there. The record count is taken at the start; a cursor that shrinks under
// the walk (reopened meanwhile) ends it early.
SearchOutcome searchContacts(ContactBook& book, const std::function<QString()>& text,
                             const std::function<bool(int record)>& afterMove);

}  // namespace pelikon
