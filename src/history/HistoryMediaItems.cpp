// The history's picture entries, as the picture records mirror their progress.
#include "history/History.h"
#include "history/HistoryItemMedia.h"

#include <algorithm>

namespace tovik {

// This list has its own mutex, apart from the lock of the item list. Null is dropped, as the
// look-up dereferences each element.
void History::addMediaItem(const std::shared_ptr<HistoryItemMedia>& item) {
    if (!item) return;
    std::lock_guard lock(mediaMutex_);
    mediaItems_.push_back(item);
}

// Searches backwards, so of several items with one guid the last added is found.
std::shared_ptr<HistoryItemMedia> History::getMediaMessageUsingGuid(const std::string& guid) const {
    std::lock_guard lock(mediaMutex_);
    auto found = std::find_if(mediaItems_.rbegin(), mediaItems_.rend(),
                              [&](const auto& item) { return item->messageGuid() == guid; });
    return found == mediaItems_.rend() ? nullptr : *found;
}

bool History::updateMediaItemFlags(const std::string& guid, int32_t flags, int32_t retries, const std::string& vid) {
    auto item = getMediaMessageUsingGuid(guid);
    if (!item) return false;
    // The setters run after the look-up has released the mutex; the shared pointer keeps the item
    // alive.
    item->setFlags(flags);
    item->setRetryCount(retries);
    item->setVid(vid);
    return true;
}

}  // namespace tovik
