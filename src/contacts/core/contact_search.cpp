#include "contacts/core/contact_search.h"

#include "contacts/core/contact_book.h"

namespace pelikon {

bool answersSearch(const ContactRow& row, const QString& text) {
    // A Null phone marks a group; an empty one holds nothing a search could mean.
    if (row.tel.isEmpty()) return false;
    return row.name == text || row.tel == text;
}

SearchOutcome searchContacts(ContactBook& book, const std::function<QString()>& text,
                             const std::function<bool(int record)>& afterMove) {
    const int count = book.recordCount();
    for (int record = 1; record <= count && record <= book.recordCount(); ++record) {
        book.moveTo(record);
        if (!afterMove(record)) return SearchOutcome::Stopped;
        // Both the walk's events and the user may have changed things meanwhile: read afresh.
        const auto row = book.current();
        if (row && answersSearch(*row, text())) return SearchOutcome::Found;
    }
    book.moveTo(1);
    return SearchOutcome::NotFound;
}

}  // namespace pelikon
