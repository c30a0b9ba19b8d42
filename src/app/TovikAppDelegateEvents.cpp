// The application's reactions to the hub's events: the badge, the watch's pushes,
// toasts and status-bar messages, the recents, the follow-ups after a sign-in, the
// failed smart-supernode edits, analytics; and the watch's requests.
#include "app/TovikAppDelegate.h"

#include "app/AnalyticsTrackerImpl.h"
#include "app/SmartSupernodeErrorText.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/FileImpl.h"
#include "foundation/JsonHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/device/MemoryUse.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "media/ImageMessage.h"
#include "wire/TovikProtocol.h"
#include "ptt/WatchKitHelper.h"
#include "ptt/WatchKitManager.h"
#include "transport/NetworkInfoImpl.h"
#include "app/BackgroundWatchKit.h"
#include "ui/common/Slydeck.h"
#include "voice/UnFinishedMessageList.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace tovik {

namespace {

using nlohmann::json;
using EventPtr = std::shared_ptr<const Event>;
using H = WatchKitHelper;

// The visible-screen numbers of the lists that show requests and invitations
// themselves.
constexpr int kContactsScreen = 16;
constexpr int kChannelsScreen = 4;
// The information kinds that reach the status bar.
constexpr int kInfoUsersNotice = 4;
// The status-bar functions of a contact request and a channel invitation.
constexpr int kContactRequestFunction = 2;
constexpr int kChannelInviteFunction = 3;
// The Bluetooth LE event kinds that change what the navigation bar shows.
constexpr int kBleStateKinds[] = {0, 7, 9};

bool inBackground() { return Tovik::getClient()->background(); }

// Compares exact types, since std::any does not convert: an int matches only typeid(int). An empty
// std::any holds no number and gives false.
bool holdsNumber(const std::any& data) {
    const auto& type = data.type();
    return type == typeid(int) || type == typeid(int64_t) || type == typeid(uint64_t) || type == typeid(double) ||
           type == typeid(float) || type == typeid(bool) || type == typeid(long long) || type == typeid(unsigned);
}

// The pointer form of any_cast gives null for another type instead of throwing. The result points
// into the object passed in, so the caller must keep that object alive while it uses the text.
const std::string* textIn(const std::any& object) { return std::any_cast<std::string>(&object); }

// Anything that does not hold json gives a null json value, so the caller can pass the result on
// without a check.
json jsonIn(const std::any& object) {
    const auto* value = std::any_cast<json>(&object);
    return value != nullptr ? *value : json();
}

void afterOnMain(double seconds, std::function<void()> work) {
    kit::DispatchQueue::main()->after(seconds, std::move(work));
}

}  // namespace

// Looks the event's type up in a table and runs the matching reaction; types without an entry are
// ignored. Reactions that need more than the type cast the event to its own class and usually
// leave when the cast fails. Work that has to wait or belongs on the main thread is queued from
// inside the reaction.
void TovikAppDelegate::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    using Reaction = std::function<void(TovikAppDelegate&, const EventPtr&)>;
    // Makes a reaction that only sends one action to the watch. The pointer itself is kept in the
    // static table, so the text behind it must last as long as the program.
    auto watch = [](const char* action) {
        return [action](TovikAppDelegate& app, const EventPtr&) { app.notifyWatch({{H::wkAction(), action}}); };
    };
    // Built once, on the first event, and shared by later calls. The reactions therefore receive
    // the delegate as an argument and must not capture this or anything local to the call.
    static const std::unordered_map<int, Reaction> reactions = {
        {EVENT_SIGN_IN_COMPLETED,
         [](TovikAppDelegate& app, const EventPtr&) {
             Tovik::setAppBadge();
             // Signed in by the control or a stored account, not through the
             // sign-in screens: the side menu becomes the root all the same.
             kit::DispatchQueue::main()->async([&app] { app.removeNavBar(); });
             // The user check and the profile reminder are left out for mesh, and otherwise run
             // after their own delays, so sign-in handling does not wait for them.
             if (!Version::isMesh()) {
                 afterOnMain(kCheckUsersDelaySeconds, [&app] { app.checkTovikUsers(); });
                 afterOnMain(kProfileReminderDelaySeconds, [&app] { app.askUserToUpdateProfile(); });
             }
             app.checkForServiceAlerts();
             app.getChannelCategories();
             app.notifyWatch({{H::wkAction(), H::wkSignInComplete()}});
             // The recents are loaded here so that stepping to the previous or next one has a list
             // to work on after sign-in.
             app.recentsCycling_.loadRecentsList();
         }},
        {EVENT_INFO,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* info = dynamic_cast<const InfoEvent*>(event.get());
             // Information events reach only the status bar, so in the background there is nothing
             // to do.
             if (info == nullptr || inBackground()) return;
             const int screen = Tovik::getVisibleScreen();
             switch (info->infoType()) {
                 case kInfoUsersNotice: app.showStatusBarMessage(info->message(), 5, "users.png"); break;
                 case InfoEvent::INFO_CONTACT_REQUEST:
                 case InfoEvent::INFO_CHANNEL_INVITATION: {
                     const bool request = info->infoType() == InfoEvent::INFO_CONTACT_REQUEST;
                     // The object is held in a local because name points into it.
                     const std::any object = info->object();
                     const auto* name = textIn(object);
                     // Without a name there is no one to refer to, so nothing is posted. The
                     // screen compared depends on the kind: contacts for a request, channels for
                     // an invitation.
                     if (name == nullptr || screen == (request ? kContactsScreen : kChannelsScreen)) return;
                     app.showStatusBarMessage(info->message(), std::nullopt, *name,
                                              request ? kContactRequestFunction : kChannelInviteFunction, 10);
                     break;
                 }
                 default: break;
             }
         }},
        {EVENT_ERROR,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* error = dynamic_cast<const ErrorEvent*>(event.get());
             const std::string message = error != nullptr ? error->errorMessage() : std::string();
             // The code is read from the base event, so the switch below works even when the cast
             // to ErrorEvent fails; the message is then empty.
             TLOG_ERROR("[QAD] : Error Event[{}] {}", event->errorCode(), message);
             switch (event->errorCode()) {
                 // The channel was not added, so the remembered name is dropped. Otherwise the
                 // next EVENT_CHANNEL_ADDED, for some other channel, would open this one.
                 case CLIENT_ERROR_DUPLICATE_CHANNEL: app.showAddedChannel_.clear(); break;
                 case CLIENT_ERROR_TEXT_ALERT_FAILED:
                     app.alertMessage(SystemHelper::localize("callalert_failed") + " " + message);
                     break;
                 case CLIENT_ERROR_PICTURE_REQUEST_FAILED:
                     app.showToastMessage(SystemHelper::localize("image_review_failed"));
                     break;
                 case CLIENT_ERROR_LIST_EDIT_FAILED:
                     // The additional info picks the text to show, so an error without it brings
                     // up no toast. The null check comes first because the cast may have failed.
                     if (error != nullptr && !error->addtionalInfo().value_or("").empty())
                         app.showSmartSupernodeApiError(*error);
                     break;
                 default: break;
             }
         }},
        {EVENT_SIGN_OUT_COMPLETED,
         [](TovikAppDelegate& app, const EventPtr&) {
             Tovik::setAppBadge();
             app.notifyWatch({{H::wkAction(), H::wkSignOutComplete()}});
         }},
        {EVENT_KICKED, [](TovikAppDelegate&, const EventPtr&) { TLOG_INFO("[QAD] onEvent: Kicked"); }},
        {EVENT_ONLINE_STATUS_CHANGED, watch(H::wkOnlineStatusChange())},
        {EVENT_MESSAGE_STATE_CHANGED,
         [](TovikAppDelegate& app, const EventPtr& event) {
             // A state change that carries a plain number saves no recent entry; one with other
             // data, or with none, does. The steps below run in either case.
             if (!holdsNumber(event->eventData())) app.recentsCycling_.saveRecentEntry();
             if (!inBackground()) app.showTalking();
             app.watchKitManager_->onMessageStateChanged();
             app.showHideStatusRecording();
         }},
        {EVENT_CHANNEL_ADDED,
         [](TovikAppDelegate& app, const EventPtr&) {
             if (app.showAddedChannel_.empty()) return;
             // exchange empties showAddedChannel_ as it hands the name over, so one remembered
             // channel is opened once and later additions do not open it again.
             Tovik::getClient()->showChannel(std::exchange(app.showAddedChannel_, std::string()));
         }},
        {EVENT_SELECT_CONTACT,
         [](TovikAppDelegate& app, const EventPtr&) {
             // A contact chosen in the background cannot bring up the talk screen at that moment,
             // so only the flag is set.
             if (inBackground()) app.talkScreenVisible_ = true;
         }},
        {EVENT_SAVE_SETTINGS, [](TovikAppDelegate&, const EventPtr&) { TovikConfig::get()->saveConfig(); }},
        {EVENT_TOAST,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* toast = dynamic_cast<const ToastEvent*>(event.get());
             if (toast == nullptr) return;
             // The queued work holds the event.
             kit::DispatchQueue::main()->async(
                 [&app, event] { app.handleToastEvent(static_cast<const ToastEvent&>(*event)); });
         }},
        {EVENT_PENDING_MESSAGES_UPDATE, [](TovikAppDelegate&, const EventPtr&) { Tovik::setAppBadge(); }},
        {EVENT_USER_INFO_RECEIVED,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* info = dynamic_cast<const UserInfoEvent*>(event.get());
             // Only an answer that getUserInfo asked for is used. exchange reads and clears the
             // flag in one step, so a second answer is ignored. The cast is tested first, so an
             // event of the wrong class leaves the flag set.
             if (info == nullptr || !app.needUserInfoResponse_.exchange(false)) return;
             const json results = info->results();
             // A missing e-mail or phone is passed on as empty text.
             app.checkForInvitationsUsingEmailAndPhone(JsonHelper::stringForKey(results, "email").value_or(""),
                                                      JsonHelper::stringForKey(results, "phone").value_or(""));
         }},
        {EVENT_VISUAL,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* visual = dynamic_cast<const VisualEvent*>(event.get());
             if (visual == nullptr) return;
             // The talk screen steps through the recents itself.
             if (Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen && !inBackground()) return;
             // In the background the stepping is done here even if the talk screen is the last
             // visible one. Other visual types match neither test and do nothing.
             if (visual->visualType() == VisualEvent::VISUAL_PREVIOUS_ITEM) app.recentsCycling_.previousRecent();
             if (visual->visualType() == VisualEvent::VISUAL_NEXT_ITEM) app.recentsCycling_.nextRecent();
         }},
        {EVENT_CALL_ALERT,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* alert = dynamic_cast<const CallAlertEvent*>(event.get());
             if (alert == nullptr) return;
             const auto list = Tovik::getClient()->getContactList();
             const std::string author = alert->author();
             std::shared_ptr<Contact> contact;
             // The author decides where the name is looked up: without one the alert comes from a
             // user, and with one the name is that of a channel and the author is the member who
             // sent it.
             if (author.empty()) contact = list->getUser(alert->name());
             else contact = list->getChannel(alert->name());
             app.recentsCycling_.activity(contact, true, alert->message(), author, alert->historyId());
         }},
        {EVENT_TRACKER,
         [](TovikAppDelegate&, const EventPtr& event) {
             const auto* tracker = dynamic_cast<const TrackerEvent*>(event.get());
             if (tracker == nullptr) return;
             AnalyticsTrackerImpl::get().forward(*tracker, NetworkInfoImpl::instance().connectionTypeName());
         }},
        {EVENT_PENDING_MESSAGE_FROM,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* pending = dynamic_cast<const PendingMessageEvent*>(event.get());
             // Pending messages are announced only in solo mode, where messages from contacts
             // other than the active one are held back.
             if (pending != nullptr && Tovik::getClient()->isSolo()) app.showPendingMessage(*pending);
         }},
        {EVENT_SOLO_MODE_CHANGE, watch(H::wkOnlineStatusChange())},
        {EVENT_SERVICE_ALERT,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* alert = dynamic_cast<const ServiceAlertEvent*>(event.get());
             if (alert == nullptr) return;
             // The shared pointer keeps the alert alive through the delay. The queued work uses
             // its own copy and not serviceAlert_, so a second alert arriving meanwhile does not
             // change what the first one handles. The static cast is valid because the dynamic
             // cast above succeeded.
             auto held = std::static_pointer_cast<const ServiceAlertEvent>(event);
             app.serviceAlert_ = held;
             afterOnMain(kServiceAlertDelaySeconds, [&app, held] { app.handleServiceAlert(*held); });
         }},
        {EVENT_THEME_CHANGE,
         [](TovikAppDelegate& app, const EventPtr&) {
             app.menuController()->view()->backgroundColor = ThemeSettings::getBackgroundColor();
         }},
        {EVENT_BLUETOOTHLE_EVENT,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* ble = dynamic_cast<const BlueToothLeEvent*>(event.get());
             if (ble == nullptr) return;
             // Returns at the first matching kind, so the buttons are reset once for an event;
             // kinds outside the list leave them alone.
             for (const int kind : kBleStateKinds)
                 if (ble->bluetoothLeEventType() == kind) return app.menuController()->resetNavButtons();
         }},
        {EVENT_OPEN_URL,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* object = dynamic_cast<const ObjectEvent*>(event.get());
             if (object == nullptr) return;
             // Kept in a local for the same reason as in the information event: url points into
             // it.
             const std::any held = object->object();
             if (const auto* url = textIn(held)) app.gotoUrl(*url);
         }},
        {EVENT_IMAGE_MESSAGE,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* image = dynamic_cast<const ImageMessageEvent*>(event.get());
             // Only the command that reports a downloaded image goes further; the comparison
             // ignores case.
             if (image == nullptr || !text::equalsIgnoreCase(image->command(), TovikProtocol::downloadImage())) return;
             const auto& hub = Tovik::getClient();
             // The event carries only an identifier, so the message itself is fetched from the
             // unfinished list. The result is null if the entry is gone or is not an image, and
             // the watch is then not told.
             const auto message = std::dynamic_pointer_cast<ImageMessage>(
                 hub->unFinishedMessageList()->get(image->guid(), ImageMessage::kType));
             if (message && hub->isHistoryAvailable()) app.watchKitManager_->notifyWatchImage(message);
         }},
        {EVENT_RECENTS_CHANGED, [](TovikAppDelegate& app, const EventPtr&) { app.recentsCycling_.loadRecentsList(); }},
        {EVENT_CONTACTS_CHANGED,
         [](TovikAppDelegate& app, const EventPtr& event) {
             const auto* change = dynamic_cast<const ContactChangeEvent*>(event.get());
             const auto active = Tovik::getClient()->activeContact();
             // The watch is told only when the change touches the active contact; with no active
             // contact there is nothing to compare.
             if (change != nullptr && active && change->containsContact(active))
                 app.watchKitManager_->notifyWatchActiveContactChange();
         }},
    };
    const auto reaction = reactions.find(event->type());
    if (reaction != reactions.end()) reaction->second(*this, event);
}

void TovikAppDelegate::showSmartSupernodeApiError(const ErrorEvent& event) {
    // The text is optional: if textFor has none for this error, no toast is shown. Additional data
    // that is not json arrives there as a null value.
    const auto text = SmartSupernodeErrorText::textFor(event.addtionalInfo().value_or(""), jsonIn(event.addtionalData()));
    if (text) toastView().showToast(*text, window()->rootViewController());
}

void TovikAppDelegate::getUserInfo() {
    // The flag is raised before the request goes out, so that even an immediate answer finds it
    // set in the EVENT_USER_INFO_RECEIVED reaction.
    needUserInfoResponse_ = true;
    Tovik::getClient()->getUserInfo();
}

// ---- The watch -----------------------------------------------------------------------

void TovikAppDelegate::notifyWatch(const json& message) {
    // The same mutex guards handleWatchKitExtensionRequest, so a push to the watch and the
    // handling of a request from it do not overlap.
    std::lock_guard lock(watchMutex_);
    watchKitManager_->notifyWatch(message);
}

// Chooses the path by application state. In the background the request goes to a
// BackgroundWatchKit object under a platform task; in the foreground the watch manager handles it
// directly. watchMutex_ is held throughout, so requests are taken one at a time.
void TovikAppDelegate::handleWatchKitExtensionRequest(const json& request, kit::WatchSession::Reply reply) {
    std::lock_guard lock(watchMutex_);
    if (inBackground()) {
        // The platform's own task keeps the process awake for the hand-over.
        auto task = std::make_shared<kit::BackgroundTasks::TaskId>(kit::BackgroundTasks::kInvalidTask);
        *task = kit::BackgroundTasks::begin("WatchKitRequest", [task] { kit::BackgroundTasks::end(*task); });
        afterOnMain(kWatchTaskSeconds, [task] { kit::BackgroundTasks::end(*task); });
        // reply is moved into the object, so it is empty from here on and this branch must return
        // without using it.
        std::make_shared<BackgroundWatchKit>(request, std::move(reply))->run();
        return;
    }
    // Read once more: a request caught by a move to the background meanwhile is
    // answered empty.
    if (inBackground()) {
        TLOG_WARN("[QAD] already in WatchKit backgroundHandler");
        // The watch gets an answer even here, so it is not left waiting; reply itself may be empty
        // and is tested first.
        if (reply) reply(std::nullopt);
        return;
    }
    watchKitManager_->handleWatchKitExtensionRequest(request, reply);
}

// Logs the resident memory in readable form. If the system does not give the figure, only a debug
// line is written, so a failed reading is not mistaken for zero use.
void TovikAppDelegate::report_memory() {
    const auto use = kit::MemoryUse::current();
    if (!use) {
        TLOG_DEBUG("[QAD] Memory in use could not be read");
        return;
    }
    TLOG_INFO("[QAD] Memory in use: {}", FileImpl::memoryFormatter(static_cast<int64_t>(use->residentBytes)));
}

void TovikAppDelegate::onSysTimeChanged() {
    TLOG_INFO("[QAD] onSysTimeChanged");
    TimeHelper::onSystemTimeChanged();
}

void TovikAppDelegate::observeSystemNotices() {
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    // The observers hold a weak pointer, so registering them does not keep the delegate alive, and
    // a notice that arrives after it is gone does nothing. handle_ must already be set when this
    // runs, or the lock in the handlers finds no delegate.
    std::weak_ptr<TovikAppDelegate> weakSelf = handle_;
    centre.addObserver(kit::ui::ApplicationState::kDidReceiveMemoryWarningNotification,
                       [weakSelf](const kit::ui::Notification&) {
                           if (const auto self = weakSelf.lock()) self->report_memory();
                       });
    centre.addObserver(kit::ui::ApplicationState::kSignificantTimeChangeNotification,
                       [weakSelf](const kit::ui::Notification&) {
                           if (const auto self = weakSelf.lock()) self->onSysTimeChanged();
                       });
}

}  // namespace tovik
