#include "contacts/ContactList.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "hub/HubContactList.h"
#include "hub/TovikClient.h"
#include "hub/events/SessionEvents.h"
#include "kit/crash/CrashReporter.h"
#include "kit/log/Log.h"
#include "media/CallAlertFilter.h"

#include <vector>

namespace tovik {
namespace {

// The method name of the logins and sign-ups reported to the crash reporter.
constexpr const char* kUsageMethod = "Tovik";

}  // namespace

void TovikClient::addListener(const std::shared_ptr<EventListener>& listener) { eventManager_->addListener(listener); }

bool TovikClient::hasListener(const std::shared_ptr<EventListener>& listener) const {
    return eventManager_->hasListener(listener);
}

void TovikClient::removeListener(const std::shared_ptr<EventListener>& listener) {
    eventManager_->removeListener(listener);
}

void TovikClient::sendEvent(std::shared_ptr<const Event> event) {
    if (event == nullptr) return;
    processEvent(*event);
    eventManager_->sendEvent(event);
}

void TovikClient::processEvent(const Event& event) {
    using kit::crash::CrashReporter;
    switch (event.type()) {
        case EVENT_SIGN_IN_COMPLETED:
            checkGeoTracking();
            CrashReporter::logLogin(kUsageMethod, true);
            break;
        case EVENT_SIGN_IN_FAILED:
            CrashReporter::logLogin(kUsageMethod, false);
            break;
        case EVENT_ACCOUNT_CREATED:
            CrashReporter::logSignUp(kUsageMethod, true);
            break;
        case EVENT_SIGN_OUT_COMPLETED: {
            const auto* signOut = dynamic_cast<const SignOutCompletedEvent*>(&event);
            if (signOut != nullptr && signOut->soft())
                suspendGeoTracking();
            else
                stopGeoTracking();
            // Offline or signed out, remembered alerts no longer count as repeats.
            recentCallAlertFilter_->reset();
            pushedCallAlertFilter_->reset();
            break;
        }
        case EVENT_KICKED:
            stopGeoTracking();
            break;
        case EVENT_SAVE_SETTINGS:
            checkGeoTracking();
            break;
        case EVENT_PROFILELIST_UPATED:
            for (const auto& profile : event.eventDataAs<std::vector<std::shared_ptr<Profile>>>())
                if (const auto* user = dynamic_cast<const UserProfile*>(profile.get()))
                    getContactList()->updateConversationImageForChangedUser(user->contactName());
            break;
        default:
            break;
    }
}

void TovikClient::onEvent(const std::shared_ptr<const Event>& event) {
    if (event == nullptr) return;
    TLOG_DEBUG("[TC] login server event: {}", event->toString());
    onLoginServerEvent(event);
}

int TovikClient::lastErrorCode() const {
    const auto event = lastErrorEvent();
    return event != nullptr ? event->errorCode() : CLIENT_ERROR_NONE;
}

void TovikClient::updateLastError(int code) { setLastErrorEvent(ErrorEvent::initWithError(code)); }

int64_t TovikClient::channelInviteCount() const {
    if (Version::isMesh()) return 0;
    const auto list = getContactList();
    return list ? list->getIncomingChannelInviteCount() : 0;
}

std::string TovikClient::username() const {
    std::lock_guard lock(stateMutex_);
    return username_;
}

void TovikClient::setUsername(std::string username) {
    std::lock_guard lock(stateMutex_);
    username_ = std::move(username);
}

std::shared_ptr<History> TovikClient::getHistory() const {
    std::lock_guard lock(stateMutex_);
    return history_;
}

void TovikClient::setHistory(std::shared_ptr<History> history) {
    std::lock_guard lock(stateMutex_);
    history_ = std::move(history);
}

}  // namespace tovik
