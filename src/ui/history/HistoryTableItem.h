#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

class HistoryItem;

// One row of the history screen: the entry it shows, whether it is the active
// (playing or opened) row, ticked, or showing its vote row, how far the active voice
// entry has played, and the row's height once measured.
//
// Two items are the same row when their entries' ids are equal ignoring case, so
// that an item made afresh for an entry finds the row of an older item for it.
// Main thread only.
struct HistoryTableItem {
    static std::shared_ptr<HistoryTableItem> initWithHistoryItem(std::shared_ptr<HistoryItem> item);

    bool isEqual(const HistoryTableItem& other) const;
    // Agrees with isEqual: the hash of the case-folded id.
    size_t hash() const;

    std::shared_ptr<HistoryItem> hi;
    bool active = false;
    bool selected = false;
    // Played time of the active voice entry in milliseconds plus 1; -1 when none.
    int playPosition = -1;
    // Time left of the active voice entry in milliseconds; -1 when none.
    int playTime = -1;
    bool requestedProfile = false;
    bool voteActive = false;
    double cellHeight = -1.0;

private:
    // The case-folded id of the entry, made again only when the entry's id changes:
    // rows are found by comparing against every other row.
    const std::optional<std::string>& foldedId() const;
    mutable std::optional<std::string> id_;
    mutable std::optional<std::string> folded_;
};

// For hashed containers of items, by the rows' equality.
struct HistoryTableItemHash {
    size_t operator()(const std::shared_ptr<HistoryTableItem>& item) const { return item ? item->hash() : 0; }
};
struct HistoryTableItemEqual {
    bool operator()(const std::shared_ptr<HistoryTableItem>& a, const std::shared_ptr<HistoryTableItem>& b) const {
        return a && b ? a->isEqual(*b) : a == b;
    }
};

}  // namespace tovik
