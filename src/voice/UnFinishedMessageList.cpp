#include "voice/UnFinishedMessageList.h"

#include "contacts/Contact.h"
#include "kit/log/Log.h"

#include <mutex>

namespace tovik {

bool UnFinishedMessageList::add(const Record& record) {
    if (!record) return false;
    std::scoped_lock lock(unFinishedMessages_);
    if (indexFromGuid(record->messageGuid()) != kNotFound) return false;
    return unFinishedMessages_.addSorted(record, UnFinishedMessage::getCompareBlock());
}

bool UnFinishedMessageList::remove(const std::string& guid, int) {
    std::scoped_lock lock(unFinishedMessages_);
    const int64_t index = indexFromGuid(guid);
    if (index == kNotFound) return false;
    unFinishedMessages_.removeAtIndex(index);
    return true;
}

UnFinishedMessageList::Record UnFinishedMessageList::get(const std::string& guid, int type) const {
    std::scoped_lock lock(unFinishedMessages_);
    const auto record = unFinishedMessages_.get(indexFromGuid(guid));
    if (record && record->type() != type) {
        TLOG_ERROR("[UFML] Wrong type !!!!");
        return nullptr;
    }
    return record;
}

int64_t UnFinishedMessageList::indexFromGuid(const std::string& guid) const {
    std::scoped_lock lock(unFinishedMessages_);
    const auto records = unFinishedMessages_.getArray();
    for (size_t index = 0; index < records.size(); ++index) {
        if (records[index]->messageGuid() == guid) return static_cast<int64_t>(index);
    }
    return kNotFound;
}

std::shared_ptr<UnFinishedMessageList::Records> UnFinishedMessageList::getList() const {
    return unFinishedMessages_.copy();
}

std::shared_ptr<UnFinishedMessageList::Records> UnFinishedMessageList::getActiveList() const {
    auto active = std::make_shared<Records>();
    std::scoped_lock lock(unFinishedMessages_);
    for (const auto& record : unFinishedMessages_.getArray()) {
        const auto contact = record->contact();
        if ((record->hasFailed() || record->flags() == 0) && contact && contact->isOnline()) active->add(record);
    }
    return active;
}

std::shared_ptr<UnFinishedMessageList::Records> UnFinishedMessageList::getFailedList() const {
    auto failed = std::make_shared<Records>();
    std::scoped_lock lock(unFinishedMessages_);
    for (const auto& record : unFinishedMessages_.getArray()) {
        if (record->hasFailed()) failed->add(record);
    }
    return failed;
}

void UnFinishedMessageList::reset() { unFinishedMessages_.reset(); }

}  // namespace tovik
