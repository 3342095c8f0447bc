#pragma once

#include <span>
#include <vector>

#include "contacts/core/contact_book.h"

namespace pelikon {

// The rows of `kontakt` in table order, with the two lookups the cursor and the tree need:
// row by id, and the rows under a kod. Built in one pass over the rows and never changed, so the
// cursor and the tree can share it without copying.
class ContactSnapshot {
  public:
    ContactSnapshot() = default;
    explicit ContactSnapshot(std::vector<ContactRow> rows);

    int size() const { return static_cast<int>(rows_.size()); }
    const ContactRow& at(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const std::vector<ContactRow>& rows() const { return rows_; }

    // The row number of the row with this id, -1 when there is none.
    int rowOfId(int id) const;
    // The row numbers of the rows whose kod is `kod`, ascending (table order).
    std::span<const int> rowsUnder(int kod) const;
    // Whether at least one row names `id` as its kod.
    bool hasRowsUnder(int id) const { return !rowsUnder(id).empty(); }

  private:
    struct KodRange {
        int kod;
        int begin;
        int end;
    };

    std::vector<ContactRow> rows_;
    // Row numbers ordered by id; empty when the rows already come in id order, which is the
    // normal case since the table yields rows in rowid order and id is the rowid.
    std::vector<int> byId_;
    // Row numbers grouped by kod (table order inside a group), and the group bounds by kod.
    std::vector<int> underKod_;
    std::vector<KodRange> kods_;
};

}  // namespace pelikon
