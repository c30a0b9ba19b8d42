// The user's own presence and custom status text.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "signin/AccountManager.h"

#include <algorithm>

namespace tovik {
namespace {

constexpr int kAvailable = 1;
constexpr int kBusy = 2;
constexpr int kAway = 3;
constexpr int kHeadphones = 4;

}  // namespace

void TovikClient::setOnlineStatus(int status) {
    if (status < kAvailable || status > kHeadphones) status = kAvailable;
    // One exchange, so that of two callers racing with the same value one announces it.
    if (onlineStatus_.exchange(status) == status) return;
    AccountManager::setOnlineStatus(status);
    sendEvent(std::make_shared<Event>(EVENT_ONLINE_STATUS_CHANGED));
    updateStatus();
}

void TovikClient::updateStatus() {
    if (signedIn()) queueCommand(std::make_shared<Command>(InternalCommandId::UPDATE_STATUS));
}

bool TovikClient::isBusy() const {
    const int status = onlineStatus_;
    return status == kBusy || status == kAway;
}

bool TovikClient::isOnline() const { return signedIn() && !signingIn() && !signingOut(); }

std::string TovikClient::getCustomStatusText() const {
    std::lock_guard lock(stateMutex_);
    return statusText_;
}

void TovikClient::setCustomStatusText(const std::string& text) {
    if (text.empty()) return;
    std::string oneLine = text;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    storeCustomStatusText(oneLine);
}

void TovikClient::clearCustomStatusText() { storeCustomStatusText(""); }

void TovikClient::storeCustomStatusText(const std::string& oneLine) {
    if (!takeCustomStatusText(oneLine)) return;
    AccountManager::setCustomStatusText(oneLine);
    updateStatus();
}

bool TovikClient::takeCustomStatusText(const std::string& text) {
    {
        std::lock_guard lock(stateMutex_);
        if (statusText_ == text) return false;
        statusText_ = text;
    }
    auto* config = TovikConfig::get();
    (*config->getConfig())[TovikConfigKeys::cScustomstatustext()] = text;
    config->saveConfig();
    return true;
}

}  // namespace tovik
