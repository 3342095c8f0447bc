/*
 * Builds two indexes over a fixed list of rows, so that finding a row by id or the rows under a
 * kod takes a binary search instead of a scan. The constructor does all the sorting; rowOfId and
 * rowsUnder only read the result. Both indexes hold row numbers into rows_, which itself stays in
 * table order.
 */
#include "contacts/core/contact_snapshot.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace pelikon {

ContactSnapshot::ContactSnapshot(std::vector<ContactRow> rows) : rows_(std::move(rows)) {
    const int n = size();

    const auto byIdLess = [this](int a, int b) { return at(a).id < at(b).id; };
    if (!std::is_sorted(rows_.begin(), rows_.end(),
                        [](const auto& a, const auto& b) { return a.id < b.id; })) {
        byId_.resize(rows_.size());
        std::iota(byId_.begin(), byId_.end(), 0);
        std::sort(byId_.begin(), byId_.end(), byIdLess);
    }

    // Counting sort of the rows by kod: the first pass gives each row the slot of its kod and
    // counts the slots, the second places the rows, keeping table order inside each kod.
    std::unordered_map<int, int> slotOfKod;
    std::vector<int> slotOfRow(rows_.size());
    std::vector<int> kodOfSlot;
    std::vector<int> countOfSlot;
    for (int r = 0; r < n; ++r) {
        const auto [it, added] = slotOfKod.try_emplace(at(r).kod, int(kodOfSlot.size()));
        if (added) {
            kodOfSlot.push_back(at(r).kod);
            countOfSlot.push_back(0);
        }
        slotOfRow[r] = it->second;
        ++countOfSlot[it->second];
    }

    // Slots are numbered by first appearance, so they are put in kod order here: rowsUnder
    // searches kods_ by halving and needs it ascending.
    std::vector<int> slotsByKod(kodOfSlot.size());
    std::iota(slotsByKod.begin(), slotsByKod.end(), 0);
    std::sort(slotsByKod.begin(), slotsByKod.end(),
              [&](int a, int b) { return kodOfSlot[a] < kodOfSlot[b]; });

    std::vector<int> nextOfSlot(kodOfSlot.size());
    kods_.reserve(kodOfSlot.size());
    int begin = 0;
    // With kods 5, 0, 5 in rows 0 to 2, kod 5 has slot 0 and count 2, kod 0 slot 1 and count 1.
    // The ranges become [0, 1) for kod 0 and [1, 3) for kod 5, and underKod_ ends as 1, 0, 2.
    for (int slot : slotsByKod) {
        nextOfSlot[slot] = begin;
        kods_.push_back({kodOfSlot[slot], begin, begin + countOfSlot[slot]});
        begin += countOfSlot[slot];
    }

    underKod_.resize(rows_.size());
    for (int r = 0; r < n; ++r) underKod_[nextOfSlot[slotOfRow[r]]++] = r;
}

int ContactSnapshot::rowOfId(int id) const {
    if (byId_.empty()) {
        const auto it = std::lower_bound(rows_.begin(), rows_.end(), id,
                                         [](const ContactRow& row, int v) { return row.id < v; });
        return it != rows_.end() && it->id == id ? static_cast<int>(it - rows_.begin()) : -1;
    }
    const auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                                     [this](int row, int v) { return at(row).id < v; });
    return it != byId_.end() && at(*it).id == id ? *it : -1;
}

// The span points into underKod_, so it must not outlive this snapshot.
std::span<const int> ContactSnapshot::rowsUnder(int kod) const {
    const auto it = std::lower_bound(kods_.begin(), kods_.end(), kod,
                                     [](const KodRange& range, int v) { return range.kod < v; });
    if (it == kods_.end() || it->kod != kod) return {};
    return std::span<const int>(underKod_).subspan(it->begin, it->end - it->begin);
}

}  // namespace pelikon
