// Per-kind limits of History and the pruning of its media folder.
#include <limits>

#include "foundation/FileImpl.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemMedia.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

// Passed as the count of a type query, which examines at most that many entries; at 2147483647 the
// walk reaches the whole list.
constexpr int kEveryEntry = std::numeric_limits<int32_t>::max();
// One pruning call deletes at most ten picture entries; with 25 stored, 15 remain.
constexpr size_t kPruneBatch = 10;

}  // namespace

// Nothing is deleted here. A lowered limit takes effect when applyLimits next runs for an entry of
// that group.
void History::setLimits(int32_t maxImageSize, int32_t maxAlertSize, int32_t maxAdminSize, int32_t maxLocationSize) {
    std::lock_guard guard(items_);
    maxImages_ = normalizeHistorySize(maxImageSize);
    maxAlerts_ = normalizeHistorySize(maxAlertSize);
    maxAdmins_ = normalizeHistorySize(maxAdminSize);
    maxLocations_ = normalizeHistorySize(maxLocationSize);
}

// Returns a copy taken under the list's guard, so the four counters belong to the same moment.
History::GroupCounts History::groupCounts() const {
    std::lock_guard guard(items_);
    return counts_;
}

// A deleted entry leaves room for a new one: the counter is the group's growth since
// the history was opened, which a deletion of a loaded entry may take below zero.
void History::uncount(const std::shared_ptr<HistoryItem>& entry) {
    if (entry->isAlertType()) --counts_.alerts;
    else if (entry->isImageType()) --counts_.images;
    else if (entry->isAdminType()) --counts_.admins;
    else if (entry->isLocationType()) --counts_.locations;
}

// Counts the new entry in its group, then removes the group's oldest entries until the counter is
// back at the limit. With a limit of 3 and a counter of 3, a new alert makes it 4, the oldest
// alert goes, and the counter is 3 again. Removed entries are appended to `deleted` for the
// caller. No guard is taken here, so the caller must hold the list's.
void History::applyLimits(const std::shared_ptr<HistoryItem>& entry,
                          std::vector<std::shared_ptr<HistoryItem>>& deleted) {
    // Predicate, counter and limit are picked together once, so the loop below serves all four
    // groups.
    bool (HistoryItem::*inGroup)() const = nullptr;
    int64_t* counter = nullptr;
    int32_t limit = 0;
    if (entry->isAlertType()) {
        inGroup = &HistoryItem::isAlertType, counter = &counts_.alerts, limit = maxAlerts_;
    } else if (entry->isImageType()) {
        inGroup = &HistoryItem::isImageType, counter = &counts_.images, limit = maxImages_;
    } else if (entry->isAdminType()) {
        inGroup = &HistoryItem::isAdminType, counter = &counts_.admins, limit = maxAdmins_;
    } else if (entry->isLocationType()) {
        inGroup = &HistoryItem::isLocationType, counter = &counts_.locations, limit = maxLocations_;
    } else {
        // An entry outside the four groups is neither counted nor limited.
        return;
    }
    ++*counter;
    // From the oldest entry on; a group with no entry left ends the walk over the limit.
    for (int64_t index = 0; *counter > limit && index < items_.size();) {
        auto oldest = items_.getAtIndex(index);
        if (!((*oldest).*inGroup)()) {
            // The index moves only past entries of other groups. After a removal the next entry
            // slides into the same index and must be looked at there.
            ++index;
            continue;
        }
        deleted.push_back(oldest);
        items_.removeAtIndex(index);
        --*counter;
        if (auto media = std::dynamic_pointer_cast<HistoryItemMedia>(oldest)) media->deleteMediaFiles();
    }
}

void History::removeOldestMediaFiles() {
    auto snapshot = getMessagesByType(HistoryItemKindImage, kEveryEntry);
    if (!snapshot) {
        TLOG_ERROR("[HSTRY] removeOldestMediaFiles - Failed to get snapshot");
        return;
    }
    // Sorting and cutting work on a copy of the queue. The sort is stable, so entries that compare
    // equal in time keep their order.
    auto oldest = snapshot->items()->queue();
    std::stable_sort(oldest.begin(), oldest.end(), HistoryItem::getCompareBlockTime().less());
    if (oldest.size() > kPruneBatch) oldest.resize(kPruneBatch);
    for (const auto& entry : oldest) {
        TLOG_ERROR("[HSTRY] removeOldestMediaFiles - Removing {}", entry->contactName().value_or(""));
        deleteMessage(entry);
    }
}

void History::removeMediaFiles() {
    auto snapshot = getMessagesByType(HistoryItemKindImage, kEveryEntry);
    if (!snapshot) {
        TLOG_ERROR("[HSTRY] removeMediaFiles - Failed to get snapshot");
        return;
    }
    for (const auto& entry : snapshot->items()->queue()) {
        TLOG_ERROR("[HSTRY] removeMediaFiles - Removing {}", entry->contactName().value_or(""));
        deleteMessage(entry);
    }
    // Deleting the folder as a whole also removes files that no entry refers to; it is then
    // created again, empty, for later pictures.
    const auto folder = getHistoryMediaPath();
    if (!folder) return;
    FileImpl::deleteItem(*folder);
    FileImpl::mkdirs(*folder);
}

}  // namespace tovik
