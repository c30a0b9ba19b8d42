// The hub's contact-data timer, the gains and jitter-buffer defaults it hands out,
// and the status update worker, which also brings the voice engine up to date.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/Supernodes.h"
#include "voice/MessageManager.h"

#include <algorithm>

namespace tovik {

namespace {
constexpr double kContactDataSeconds = 5.0;
constexpr int kPlaybackGainLimit = 40;
constexpr int kRecordGainLimit = 20;
constexpr int64_t kJitterBufferMinMs = 1;
constexpr int64_t kJitterBufferMaxMs = 10000;
constexpr double kJitterThreshold = 97.0;
}  // namespace

void addTimerCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::UPDATE_STATUS, [](TovikClient& hub, const CommandValue&) { hub.doUpdateStatus(); });
    table.add(InternalCommandId::REGET_CONTACTS, [](TovikClient& hub, const CommandValue&) { hub.doRegetContacts(); });
}

void TovikClient::startContactDataTimer() {
    std::lock_guard lock(contactDataTimerMutex_);
    if (contactDataTimer_) return;
    contactDataTimer_ = kit::RunLoopTimer::schedule(getClientRunloop(), kContactDataSeconds, false,
                                                    [weakHub = weak_from_this()] {
                                                        if (auto hub = weakHub.lock()) hub->contactDataTimeout();
                                                    });
}

void TovikClient::stopContactDataTimer() {
    std::shared_ptr<kit::RunLoopTimer> timer;
    {
        std::lock_guard lock(contactDataTimerMutex_);
        timer = std::move(contactDataTimer_);
    }
    if (timer) timer->invalidate();
}

void TovikClient::contactDataTimeout() {
    {
        // Fired: the next start makes a new timer.
        std::lock_guard lock(contactDataTimerMutex_);
        contactDataTimer_.reset();
    }
    for (const auto& contact : getContactList()->getContacts()->getArray()) {
        if (std::dynamic_pointer_cast<User>(contact) && contact->status() == 0) contact->setImageSupport(0);
    }
}

int TovikClient::getPlaybackAmplifierGain() const {
    const int gain = static_cast<int>(TovikConfig::get()->getPlaybackAmplifierGain());
    return std::clamp(gain, -kPlaybackGainLimit, kPlaybackGainLimit);
}

int TovikClient::getPlaybackAmplifierGain(const std::string& user) const {
    if (const auto gain = AccountManager::getGainForUser(user))
        return std::clamp(*gain, -kPlaybackGainLimit, kPlaybackGainLimit);
    return getPlaybackAmplifierGain();
}

void TovikClient::setPlaybackAmplifierGain(int gain, const std::string& user) { AccountManager::setGain(gain, user); }

int TovikClient::getRecordAmplifierGain() const {
    const int gain = static_cast<int>(TovikConfig::get()->getRecordAmplifierGain());
    return std::clamp(gain, -kRecordGainLimit, kRecordGainLimit);
}

double TovikClient::getDefaultJitterBufferSize() const {
    int64_t milliseconds = Constants::jitterBufferSize();
    {
        auto config = TovikConfig::get()->getConfig();
        const auto& key = TovikConfigKeys::cSjitterBufferSize();
        if (config->contains(key)) milliseconds = JsonHelper::integerForKey(*config, key, milliseconds);
    }
    return static_cast<double>(std::clamp(milliseconds, kJitterBufferMinMs, kJitterBufferMaxMs)) / 1000.0;
}

double TovikClient::getJitterThreshold() const { return kJitterThreshold; }

bool TovikClient::isSolo() const { return solo_ && activeContact() != nullptr; }

int TovikClient::getOfflineVoiceMessageCount() const { return std::max(0, TovikConfig::get()->offlineUserVoices()); }

void TovikClient::doUpdateStatus() {
    if (!signedIn()) return;
    forceUpdateStatus_ = false;
    if (const auto& engine = getMessageManager()) {
        const bool busy = isBusy();
        engine->checkBusy(busy);
        if (!busy) {
            // The engine keeps the in-call stop while a phone call lasts.
            engine->enableMessagePlayback(PlaybackDisableInCall);
            engine->checkSolo(solo_ ? activeContact() : nullptr);
        }
    }
    const auto stage = supernodes();
    if (!stage) return;
    stage->updateStatus(getOnlineStatus(), getCustomStatusText(), nullptr, nullptr, [weakHub = weak_from_this()] {
        const auto hub = weakHub.lock();
        if (!hub || !hub->signedIn()) return;
        // A refused status brings the fast reconnect.
        hub->forceUpdateStatus_ = true;
        hub->onReconnectRequired();
    });
}

void TovikClient::doRegetContacts() {
    // The connector reports the list as a re-fetch, which onLoginServerEvent takes in.
    if (const auto connector = getLoginServerConnector()) connector->regetContacts();
}

}  // namespace tovik
