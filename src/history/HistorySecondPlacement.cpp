/*
 * Remembers the index of the first passed entry with a later fraction.
 */
#include "history/HistorySecondPlacement.h"

#include "history/HistoryItem.h"

namespace tovik {

HistorySecondPlacement::HistorySecondPlacement(const HistoryItem& entry) : fraction_(entry.fractionOfSecond()) {}

void HistorySecondPlacement::pass(const HistoryItem& other, int64_t index) {
    if (!looksAtOthers()) return;
    const double fraction = other.fractionOfSecond();
    // Without the zero test a whole-second entry would count as later than -0.5.
    if (fraction != 0 && fraction > fraction_) place_ = index;
}

}  // namespace tovik
