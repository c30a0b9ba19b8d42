// Talk and listen statistics. The client hub adds to them from the threads on
// which messages end; each addition stores the new total under configSync and
// asks for the next periodic save.
#include "config/TovikConfig.h"

#include <algorithm>
#include <limits>

namespace tovik {

void TovikConfig::addToCounter(std::atomic<int32_t>& counter, const std::string& key, int amount) {
    std::lock_guard lock(configSync);
    // Saturates instead of overflowing: a counter that wrapped would turn negative.
    const int64_t sum = static_cast<int64_t>(counter.load()) + amount;
    const auto total = static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    counter.store(total);
    config[key] = total;
    saveConfigRequired = true;
}

void TovikConfig::saveTalkTime(int seconds) {
    if (seconds < 1) return;
    addToCounter(totalTalkTime, cStalktime(), seconds);
}

int TovikConfig::getTalktime() const { return totalTalkTime; }

void TovikConfig::clearTotalTalkTime() { totalTalkTime = 0; }

void TovikConfig::savePrivateTalkTime(int amount) { addToCounter(privateTalkTime, cSprivateTalkTime(), amount); }
void TovikConfig::savePublicTalkTime(int amount) { addToCounter(publicTalkTime, cSpublicTalkTime(), amount); }
void TovikConfig::savePrivateGroupTalkTime(int amount) {
    addToCounter(privateGroupTalkTime, cSprivateGroupTalkTime(), amount);
}
void TovikConfig::savePrivateListenTime(int amount) { addToCounter(privateListenTime, cSprivateListenTime(), amount); }
void TovikConfig::savePublicListenTime(int amount) { addToCounter(publicListenTime, cSpublicListenTime(), amount); }
void TovikConfig::savePrivateGroupListenTime(int amount) {
    addToCounter(privateGroupListenTime, cSprivateGroupListenTime(), amount);
}

int TovikConfig::getPrivateTalkTime() const { return privateTalkTime; }
int TovikConfig::getPublicTalkTime() const { return publicTalkTime; }
int TovikConfig::getPrivateGroupTalkTime() const { return privateGroupTalkTime; }
int TovikConfig::getPrivateListenTime() const { return privateListenTime; }
int TovikConfig::getPublicListenTime() const { return publicListenTime; }
int TovikConfig::getPrivateGroupListenTime() const { return privateGroupListenTime; }

}  // namespace tovik
