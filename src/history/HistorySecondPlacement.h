#pragma once

#include <cstdint>
#include <optional>

namespace tovik {

class HistoryItem;

// Where a new entry goes among the history's entries of its second. The history's
// order knows whole seconds only: a picture or a location is dated in whole seconds by
// its sender and may have been sent at any moment of its second. So an entry dated to
// a fraction of a second goes before the first entry of its second dated to a later
// fraction, and an entry of whole seconds after them all, as it came: alerts that
// arrive out of their order within a second are listed by their times, and a picture
// stays after the alert sent before it. Placing the entries of a second one after the
// other in the order they came gives the same list every time, so a reload that places
// its rows in the order they were written lists them as they were listed live.
class HistorySecondPlacement {
public:
    explicit HistorySecondPlacement(const HistoryItem& entry);

    // Told each entry of the second in turn, from the second's first, with its index,
    // for as long as it looks at them (an entry of whole seconds goes last at once).
    void pass(const HistoryItem& other, int64_t index);
    bool looksAtOthers() const { return fraction_ != 0 && !place_; }
    // The index the entry is inserted at, given the index just past its second.
    int64_t at(int64_t end) const { return place_.value_or(end); }

private:
    double fraction_;
    std::optional<int64_t> place_;
};

}  // namespace tovik
