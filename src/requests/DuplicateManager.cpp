#include "requests/DuplicateManager.h"

#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <vector>

namespace tovik {

std::size_t DuplicateArray::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void DuplicateArray::pruneLocked(double now) {
    std::erase_if(entries_, [&](const auto& held) { return now - held.second->timestamp() >= windowSeconds_; });
}

bool DuplicateManager::isDuplicateRequest(const std::shared_ptr<DuplicateEntry>& entry, DuplicateArray& array) {
    if (!entry) return false;
    std::lock_guard lock(array.mutex_);
    double now = kit::Clock::nowSinceReferenceDate();
    array.pruneLocked(now);
    auto [held, inserted] = array.entries_.try_emplace(entry->identity(), entry);
    if (inserted) return false;
    // A clock set back makes the gap negative, which counts as a duplicate; the
    // refresh brings the stored time back to the clock.
    double sinceLastSeen = now - held->second->timestamp();
    held->second->setTimestamp(now);
    return sinceLastSeen < array.windowSeconds();
}

bool DuplicateManager::isDuplicateChannelInvite(const std::shared_ptr<DuplicateChannelInviteEntry>& entry) {
    return isDuplicateRequest(entry, arrayChannelInvitations_);
}

bool DuplicateManager::isDuplicateResendContactRequest(const std::shared_ptr<DuplicateResendContactRequest>& entry) {
    return isDuplicateRequest(entry, arrayResendContactRequests_);
}

bool DuplicateManager::isDuplicateAlert(const std::shared_ptr<DuplicateAlertEntry>& entry) {
    return isDuplicateRequest(entry, arrayCallAlerts_);
}

bool DuplicateManager::isDuplicateAlertFailure(const std::shared_ptr<DuplicateAlertFailureEntry>& entry) {
    return isDuplicateRequest(entry, arrayCallAlertFailures_);
}

bool DuplicateManager::isDuplicateSendLocation(const std::shared_ptr<DuplicateSendLocation>& entry) {
    return isDuplicateRequest(entry, arraySendLocations_);
}

bool DuplicateManager::isDuplicateSendLocationFailure(
    const std::shared_ptr<DuplicateSendLocationFailureEntry>& entry) {
    return isDuplicateRequest(entry, arraySendLocationFailures_);
}

bool DuplicateManager::isDuplicateContactInvitationResponse(
    const std::shared_ptr<DuplicateContactInvitationResponse>& entry) {
    return isDuplicateRequest(entry, arrayContactInvitationResponses_);
}

bool DuplicateManager::showResendContactRequest(const std::string& username) {
    DuplicateResendContactRequest probe(username);
    std::lock_guard lock(arrayResendContactRequests_.mutex_);
    auto held = arrayResendContactRequests_.entries_.find(probe.identity());
    if (held == arrayResendContactRequests_.entries_.end()) return true;
    return probe.timestamp() - held->second->timestamp() >= arrayResendContactRequests_.windowSeconds();
}

void DuplicateManager::showDuplicateArray(const DuplicateArray& array) {
    std::lock_guard lock(array.mutex_);
    std::vector<std::shared_ptr<DuplicateEntry>> newestFirst;
    for (const auto& held : array.entries_) newestFirst.push_back(held.second);
    auto newer = DuplicateEntry::getCb();
    std::sort(newestFirst.begin(), newestFirst.end(),
              [&](const auto& a, const auto& b) { return newer(*a, *b); });
    for (const auto& entry : newestFirst) TLOG_INFO("[{}] {:f} ", entry->key(), entry->timestamp());
}

}  // namespace tovik
