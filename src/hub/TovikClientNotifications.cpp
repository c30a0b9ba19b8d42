// The contact requests waiting for the user: storing, rate-limited announcing and
// the screens' queries.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/NotificationsManager.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoopTimer.h"

namespace tovik {

namespace {
constexpr double kAnnounceIntervalSeconds = 5;
constexpr double kQuietAfterSignInSeconds = 20;
constexpr double kDeferredAnnounceSeconds = 5;
}  // namespace

void TovikClient::saveNotification(const std::shared_ptr<NotificationEvent>& notification) {
    if (!signedIn() && !signingIn()) {
        stopContactNotificationTimer();
        return;
    }
    bool isNew = false;
    const auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
    if (notification) {
        std::scoped_lock lock(*notificationsManager_);
        isNew = request ? notificationsManager_->add(notification, ContactRequestNotificationEvent::getCompareBlock())
                        : notificationsManager_->add(notification);
    }
    const double now = kit::Clock::nowSinceReferenceDate();
    if (now - lastContactNotificationUpdateTime_ > kAnnounceIntervalSeconds &&
        now - signInTime_ > kQuietAfterSignInSeconds && signedIn()) {
        lastContactNotificationUpdateTime_ = now;
        if (isNew) {
            sendEvent(notification);
            if (request && TovikConfig::get()->allowIncomingContacts()) {
                sendEvent(InfoEvent::initWithType(
                    InfoEvent::INFO_CONTACT_REQUEST,
                    SystemHelper::localize("statusbar_contact_request", "%user%", request->contactName()),
                    request->contactName()));
            }
        }
        stopContactNotificationTimer();
        return;
    }
    std::lock_guard lock(contactNotificationTimerMutex_);
    if (contactNotificationTimer_) return;
    start();
    contactNotificationTimer_ = kit::RunLoopTimer::schedule(
        getClientRunloop(), kDeferredAnnounceSeconds, false,
        [weakHub = weak_from_this()] {
            if (auto hub = weakHub.lock()) hub->sendCachedContactNotification();
        });
}

void TovikClient::sendCachedContactNotification() {
    stopContactNotificationTimer();
    sendEvent(ContactRequestNotificationEvent::initWithName(std::string(), 0));
}

void TovikClient::stopContactNotificationTimer() {
    std::shared_ptr<kit::RunLoopTimer> timer;
    {
        std::lock_guard lock(contactNotificationTimerMutex_);
        timer = std::move(contactNotificationTimer_);
    }
    if (timer) timer->invalidate();
}

bool TovikClient::forgetNotification(const std::shared_ptr<NotificationEvent>& notification) {
    if (!notification) return false;
    std::scoped_lock lock(*notificationsManager_);
    return notificationsManager_->remove(notification);
}

int64_t TovikClient::getContactRequestNotificationCount() const {
    std::scoped_lock lock(*notificationsManager_);
    return notificationsManager_->count();
}

std::vector<std::shared_ptr<NotificationEvent>> TovikClient::getNotifications() {
    const auto contacts = getContactList();
    std::vector<std::shared_ptr<NotificationEvent>> pending;
    std::scoped_lock lock(*notificationsManager_);
    for (const auto& notification : notificationsManager_->list()) {
        const auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
        if (request && contacts->getUser(request->contactName())) {
            notificationsManager_->remove(notification);
        } else {
            pending.push_back(notification);
        }
    }
    return pending;
}

}  // namespace tovik
