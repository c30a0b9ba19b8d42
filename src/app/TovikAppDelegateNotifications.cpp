// The application delegate's local notifications and dialogs: held back while the
// screens are built, then straight to the contact (tapped in the background) or a
// dialog and a status-bar message (posted in the foreground); the service alert's
// dialog; cancelling the scheduled ones.
#include "app/TovikAppDelegate.h"

#include "hub/Recents.h"
#include "audio/AudioHelperEx.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/JsonHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Alerter.h"
#include "hub/StatusBarFunction.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/UrlOpener.h"
#include "ptt/WatchKitManager.h"
#include "ui/common/Slydeck.h"

#include <algorithm>

namespace tovik {

namespace {

using nlohmann::json;
using kit::notify::LocalNotification;
using kit::notify::LocalNotifications;

constexpr const char* kAuthorMark = " \u27a4 ";
// Where the system keeps the application's own settings page.
constexpr const char* kSettingsUrl = "app-settings:";

std::string textOf(const json& info, const char* key) { return JsonHelper::stringForKey(info, key).value_or(""); }

bool postedInBackground(const json& info) { return JsonHelper::boolForKey(info, "background"); }

std::string idOf(const json& info) {
    const std::string id = textOf(info, "id");
    return id.empty() ? textOf(info, "userid") : id;
}

std::shared_ptr<Contact> contactOf(const json& info) {
    return Tovik::getClient()->getContactList()->findById(textOf(info, "id"));
}

// A picture or a location posted in the foreground: a status-bar message.
json statusBarMessage(const LocalNotification& notification, const Contact& contact, const std::string& data,
                      const char* image, int function) {
    return {{"MessageText", notification.alertBody},  {"MessageString", data},
            {"MessageImageName", image},              {"MessageContactName", contact.name().value_or("")},
            {"MessageContactType", contact.cType()},  {"MessageDuration", 3},
            {"MessageFunction", function},            {"MessageType", 3}};
}

}  // namespace

void TovikAppDelegate::listenForLocalNotifications() {
    std::weak_ptr<TovikAppDelegate> weak = handle_;
    LocalNotifications::setHandler([weak](const LocalNotification& notification, bool) {
        if (const auto app = weak.lock()) app->didReceiveLocalNotification(notification);
    });
}

void TovikAppDelegate::didReceiveLocalNotification(const LocalNotification& notification) {
    const json& info = notification.userInfo;
    // The texts stay out of the log, which goes out with problem reports.
    TLOG_INFO("[QAD] Received local notification: type {} id {}", textOf(info, "type"), idOf(info));
    const bool ready = menuController()->leftViewController() != nullptr && !creatingRoot_;
    if (!ready) {
        const bool held = std::any_of(arrayDelayedAlerts_.begin(), arrayDelayedAlerts_.end(),
                                      [&](const LocalNotification& kept) { return kept.id == notification.id; });
        if (!held) {
            arrayDelayedAlerts_.push_back(notification);
            return;
        }
    }
    const std::string id = idOf(info);
    const std::string type = textOf(info, "type");
    if (text::equalsIgnoreCase(type, "alert")) return handleCallAlert(notification);
    if (text::equalsIgnoreCase(type, "channel_alert")) return handleChannelAlert(notification);
    if (text::equalsIgnoreCase(type, "image_alert")) return handleImageMessageAlert(notification);
    if (text::equalsIgnoreCase(type, "location")) return handleLocationMessageAlert(notification);
    const auto& hub = Tovik::getClient();
    if (text::equalsIgnoreCase(type, "conversation")) {
        if (const auto conversation = hub->getContactList()->getConversation(id)) hub->selectContact(conversation);
        return;
    }
    if (id.empty()) return cancelAllAlerts();
    if (const auto contact = hub->getContactList()->findById(id)) hub->selectContact(contact);
}

void TovikAppDelegate::checkForDelayedAlerts() {
    const auto delayed = arrayDelayedAlerts_;
    for (const auto& notification : delayed) didReceiveLocalNotification(notification);
    arrayDelayedAlerts_.clear();
}

std::shared_ptr<Contact> TovikAppDelegate::rememberAlertContact(const json& info) {
    auto contact = contactOf(info);
    if (!contact) return nullptr;
    std::lock_guard lock(mutex_);
    contactAlertFrom_ = contact;
    return contact;
}

// ---- Text alerts ----------------------------------------------------------------------

void TovikAppDelegate::handleCallAlert(const LocalNotification& notification) {
    const json& info = notification.userInfo;
    const auto contact = rememberAlertContact(info);
    if (!contact) return;
    if (postedInBackground(info)) {
        showUser(contact->name().value_or(""));
        return cancelAllAlerts("alert");
    }
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    if (const auto alerter = Tovik::getClient()->alerter()) alerter->onAlert();
    showTextAlertDialog(*contact, textOf(info, "alertmessage"), contact->displayName(), kCallAlertTag);
}

void TovikAppDelegate::handleChannelAlert(const LocalNotification& notification) {
    const json& info = notification.userInfo;
    const auto contact = rememberAlertContact(info);
    if (!contact) return;
    if (postedInBackground(info)) {
        showChannel(contact->name().value_or(""));
        return cancelAllAlerts("channel_alert");
    }
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    if (const auto alerter = Tovik::getClient()->alerter()) alerter->onChannelAlert();
    const std::string author = textOf(info, "author");
    showTextAlertDialog(*contact, textOf(info, "alertmessage"),
                        author.empty() ? contact->displayName() : contact->displayName() + kAuthorMark + author,
                        kChannelAlertTag);
}

void TovikAppDelegate::showTextAlertDialog(const Contact& contact, const std::string& message,
                                           const std::string& title, int tag) {
    if (alertConfirm_) {
        alertConfirm_->dismissWithClickedButtonIndex(0, false);
        alertConfirm_->delegate.reset();
        alertConfirm_.reset();
    }
    std::vector<std::string> buttons{SystemHelper::localize("button_talk_now")};
    if (urlInMessage(message)) buttons.push_back(SystemHelper::localize("goto_website"));
    alertConfirm_ =
        kit::ui::AlertView::make(title, message.empty() ? SystemHelper::localize("tovik_me") : message, handle_,
                                 SystemHelper::localize("button_dismiss"), std::move(buttons));
    alertConfirm_->tag = tag;
    alertConfirm_->show();
    watchKitManager_->notifyWatchCallAlert(message, contact.name().value_or(""));
}

// ---- Pictures and locations -------------------------------------------------------------

void TovikAppDelegate::handleImageMessageAlert(const LocalNotification& notification) {
    const json& info = notification.userInfo;
    const auto contact = rememberAlertContact(info);
    if (!contact) return;
    const std::string guid = textOf(info, "messageGuid");
    if (postedInBackground(info)) {
        cancelAllAlerts("image_alert");
        Tovik::getClient()->statusBarNotificationEvent(StatusBarPictureMessage, contact, guid);
        Recents::addEntry(contact, "", true, guid, textOf(info, "author"), "", false);
        return;
    }
    if (const auto alerter = Tovik::getClient()->alerter()) alerter->onImageMessageAlert();
    showStatusBarMessage(statusBarMessage(notification, *contact, guid, "nav_image.png", StatusBarPictureMessage));
    cancelAllAlerts("image_alert");
}

void TovikAppDelegate::handleLocationMessageAlert(const LocalNotification& notification) {
    const json& info = notification.userInfo;
    const auto contact = rememberAlertContact(info);
    if (!contact) return;
    const std::string serverId = textOf(info, "serverId");
    if (postedInBackground(info)) {
        cancelAllAlerts("location");
        Tovik::getClient()->statusBarNotificationEvent(StatusBarLocationMessage, contact, serverId);
        return;
    }
    if (const auto alerter = Tovik::getClient()->alerter()) alerter->onLocationMessageAlert();
    showStatusBarMessage(statusBarMessage(notification, *contact, serverId, "notification__location_received.png",
                                          StatusBarLocationMessage));
    cancelAllAlerts("location");
}

// ---- Service alerts and dialog buttons ------------------------------------------------------

void TovikAppDelegate::handleServiceAlert(const ServiceAlertEvent& alert) {
    const std::string yes = alert.positiveResponse();
    const std::string no = alert.negativeResponse();
    if (yes.empty() && no.empty()) {
        TLOG_ERROR("HandleServiceAlert: Missing both positive and negative response");
        return;
    }
    const std::string message = alert.message();
    std::vector<std::string> buttons;
    if (!yes.empty()) buttons.push_back(yes);
    auto dialog = kit::ui::AlertView::make(alert.title(), message.empty() ? SystemHelper::localize("service_alert") : message,
                                           handle_, no.empty() ? std::nullopt : std::optional<std::string>(no),
                                           std::move(buttons));
    dialog->tag = kServiceAlertTag;
    dialog->show();
}

void TovikAppDelegate::clickedButtonAtIndex(kit::ui::AlertView& alert, int index) {
    TLOG_INFO("[QAD] alertView:clickedButtonAtIndex");
    switch (alert.tag) {
        case kCallAlertTag:
        case kChannelAlertTag: {
            const bool channel = alert.tag == kChannelAlertTag;
            cancelAllAlerts(channel ? "channel_alert" : "alert");
            std::shared_ptr<Contact> contact;
            {
                std::lock_guard lock(mutex_);
                contact = std::exchange(contactAlertFrom_, nullptr);
            }
            if (index == 1 && contact) {
                if (channel) showChannel(contact->name().value_or(""));
                else showUser(contact->name().value_or(""));
            }
            if (index == 2 && alert.numberOfButtons() == 3) {
                if (const auto url = urlInMessage(alert.message))
                    kit::DispatchQueue::main()->after(kLinkDelaySeconds, [this, link = *url] { gotoUrl(link); });
            }
            if (alertConfirm_.get() == &alert) alertConfirm_.reset();
            break;
        }
        case kServiceAlertTag:
            if (index != 1 || alert.numberOfButtons() != 2) break;
            if (serviceAlert_ && !serviceAlert_->link().empty())
                kit::DispatchQueue::main()->after(kLinkDelaySeconds, [this, link = serviceAlert_->link()] { gotoUrl(link); });
            serviceAlert_.reset();
            break;
        case kSettingsAlertTag:
            if (index == 1 && Tovik::iOsMajorVersion() >= 8) kit::ui::UrlOpener::openURL(kSettingsUrl);
            break;
        default: break;
    }
}

// ---- Scheduled notifications and links ---------------------------------------------------

void TovikAppDelegate::cancelAllAlerts(const std::string& type) {
    for (const auto& scheduled : LocalNotifications::scheduledLocalNotifications())
        if (textOf(scheduled.userInfo, "type") == type) LocalNotifications::cancelLocalNotification(scheduled.id);
}

void TovikAppDelegate::cancelAllAlerts() { LocalNotifications::cancelAllLocalNotifications(); }

void TovikAppDelegate::checkForAlerts(const std::string& type) {
    const auto scheduled = LocalNotifications::scheduledLocalNotifications();
    for (auto it = scheduled.rbegin(); it != scheduled.rend(); ++it) {
        if (textOf(it->userInfo, "type") != type) continue;
        LocalNotifications::cancelLocalNotification(it->id);
        if (text::equalsIgnoreCase(type, "alert")) return handleCallAlert(*it);
        if (text::equalsIgnoreCase(type, "image_alert")) return handleImageMessageAlert(*it);
        if (text::equalsIgnoreCase(type, "location")) return handleLocationMessageAlert(*it);
    }
}

std::optional<std::string> TovikAppDelegate::urlInMessage(const std::string& text) {
    return SystemHelper::urlInMessage(text);
}

void TovikAppDelegate::gotoUrl(const std::string& url) {
    TLOG_ERROR("gotoUrl: {}", url);
    kit::ui::UrlOpener::openURL(url);
}

}  // namespace tovik
