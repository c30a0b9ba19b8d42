#include <atomic>
#include <mutex>

#include "contacts/ContactList.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"

namespace tovik {

std::atomic<int32_t> ContactList::nextBlockedChannelPosition_{0};

namespace {

std::shared_ptr<BlockedChannelEntry> probe(const std::string& name) {
    return BlockedChannelEntry::initWithName(name, 0);
}

}  // namespace

// ---- Ignored users ------------------------------------------------------------------

void ContactList::addIgnore(const std::string& name) {
    std::lock_guard lock(ignores_);
    if (ignores_.findStringIgnoreCase(name) < 0) ignores_.add(name);
}

void ContactList::addIgnores(const std::vector<std::string>& names) {
    std::lock_guard lock(ignores_);
    for (const auto& name : names) addIgnore(name);
    ignores_.sortStringData();
}

bool ContactList::removeIgnore(const std::string& name) {
    std::lock_guard lock(ignores_);
    int64_t index = ignores_.findStringIgnoreCase(name);
    if (index < 0) return false;
    ignores_.removeAtIndex(index);
    return true;
}

void ContactList::removeIgnores(const std::vector<std::string>& names) {
    for (const auto& name : names) removeIgnore(name);
}

bool ContactList::isIgnored(const std::string& name) const { return ignores_.findStringIgnoreCase(name) >= 0; }

// ---- Muted users --------------------------------------------------------------------

void ContactList::addMuted(const std::string& name) {
    std::lock_guard lock(mutedUsersList_);
    if (mutedUsersList_.findString(name) >= 0) return;
    mutedUsersList_.add(name);
    if (mutedUsersList_.size() > kMaxMutedUsers) mutedUsersList_.removeAtIndex(0);
}

void ContactList::addMutedUsers(const std::vector<std::string>& names) {
    std::lock_guard lock(mutedUsersList_);
    for (const auto& name : names) addMuted(name);
}

bool ContactList::removeMuted(const std::string& name) {
    std::lock_guard lock(mutedUsersList_);
    int64_t index = mutedUsersList_.findString(name);
    if (index < 0) return false;
    mutedUsersList_.removeAtIndex(index);
    return true;
}

void ContactList::removeMutedUsers(const std::vector<std::string>& names) {
    std::lock_guard lock(mutedUsersList_);
    for (const auto& name : names) removeMuted(name);
}

bool ContactList::isUserMuted(const std::string& name) const { return mutedUsersList_.findString(name) >= 0; }

// ---- Blocked channels ---------------------------------------------------------------

void ContactList::addBlockedChannel(const std::string& name) {
    std::lock_guard lock(blockedChannels_);
    auto entry = BlockedChannelEntry::initWithName(name, nextBlockedChannelPosition_++);
    if (blockedChannels_.sortedIndex(BlockedChannelEntry::getCbName(), entry) != kNotFound) return;
    if (blockedChannels_.size() >= kMaxBlockedChannels) removeOldestBlockedChannel();
    blockedChannels_.addSorted(entry, BlockedChannelEntry::getCbName());
}

void ContactList::removeOldestBlockedChannel() {
    std::lock_guard lock(blockedChannels_);
    auto byPosition = blockedChannels_.copy();
    if (byPosition->empty()) return;
    byPosition->sort(BlockedChannelEntry::getCbPosition());
    blockedChannels_.remove(byPosition->get(0));
}

void ContactList::removeBlockedChannel(const std::string& name) {
    std::lock_guard lock(blockedChannels_);
    int64_t index = blockedChannels_.sortedIndex(BlockedChannelEntry::getCbName(), probe(name));
    if (index != kNotFound) blockedChannels_.removeAtIndex(index);
}

bool ContactList::isChannelBlocked(const std::string& name) const {
    return blockedChannels_.sortedIndex(BlockedChannelEntry::getCbName(), probe(name)) != kNotFound;
}

void ContactList::showBlockedChannels() const {
    TLOG_INFO("Blocked Channels: ");
    for (const auto& entry : blockedChannels_.getArray()) TLOG_INFO("{} - {}", entry->name, entry->position);
}

nlohmann::json ContactList::blockedChannelsToJson() const {
    auto byPosition = blockedChannels_.copy();
    byPosition->sort(BlockedChannelEntry::getCbPosition());
    auto array = nlohmann::json::array();
    for (const auto& entry : byPosition->getArray()) array.push_back({{"name", entry->name}});
    return array;
}

// ---- Trending channels --------------------------------------------------------------

bool ContactList::addTrendingChannel(const std::shared_ptr<Channel>& channel) {
    if (!channel) return false;
    std::lock_guard lock(trendingChannels_);
    if (trendingChannels_.contains(channel)) return false;
    trendingChannels_.add(channel);
    return true;
}

void ContactList::removeTrendingChannel(const std::shared_ptr<Channel>& channel) {
    if (!channel) return;
    std::lock_guard lock(trendingChannels_);
    if (!trendingChannels_.contains(channel)) return;
    channel->setStatus(ContactStatusOffline);
    trendingChannels_.remove(channel);
}

void ContactList::removeTrendingDisconnectedChannels() {
    std::vector<std::shared_ptr<Channel>> marked;
    // The contacts are looked up without the trending lock: the contacts lock comes first.
    for (const auto& channel : trendingChannels_.getArray()) {
        if (!channel->isOnline() || getChannel(channel->name().value_or(std::string()))) marked.push_back(channel);
    }
    trendingChannels_.removeObjectsInArray(marked);
}

std::shared_ptr<Channel> ContactList::getTrendingChannel(const std::string& name) const {
    for (const auto& channel : trendingChannels_.getArray()) {
        if (channel->isSameName(name)) return channel;
    }
    return nullptr;
}

}  // namespace tovik
