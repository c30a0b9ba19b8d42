// The left menu's reaction to the hub's visual events: a channel or user to show
// becomes its talk screen, a tapped status-bar alert opens what it is about (the
// contacts list, a contact request, a channel invitation, a received picture or
// location). Main thread only, inside onEvent.
#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "history/HistoryItemLocation.h"
#include "history/HistoryItemMedia.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/NotificationEvents.h"
#include "kit/log/Log.h"
#include "kit/ui/TabBarController.h"
#include "media/ImageMessage.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/history/LocationViewController.h"
#include "ui/profile/ProfileTabBarHelper.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// The alert functions of a tapped status-bar message.
enum AlertFunction {
    // These numbers arrive as the object of a VISUAL_CONTACT_NOTIFICATION event and are matched in
    // onVisualEvent, so they must agree with what the sender of the event puts there. 5 has no
    // entry here and falls to the default branch.
    kAlertContacts = 1,
    kAlertContactRequest = 2,
    kAlertChannelInvite = 3,
    kAlertPicture = 4,
    kAlertLocation = 6,
};

// Reads a typed contact out of the event's untyped object. Gives nullptr when the object is empty,
// holds some other type, or holds a contact of a different class, so callers must check the
// result.
template <class T>
std::shared_ptr<T> objectAs(const std::any& object) {
    if (const auto* held = std::any_cast<std::shared_ptr<T>>(&object)) return *held;
    // any_cast matches only the exact stored type: a User stored as shared_ptr<Contact> fails the
    // cast above and is recovered here by a checked downcast.
    if (const auto* contact = std::any_cast<std::shared_ptr<Contact>>(&object)) {
        return std::dynamic_pointer_cast<T>(*contact);
    }
    return nullptr;
}

// Accepts both integer widths because any_cast does not convert between them. Anything else gives
// 0, which is no alert function, so the switch in onVisualEvent does nothing for it.
int functionOf(const std::any& object) {
    if (const auto* number = std::any_cast<int>(&object)) return *number;
    if (const auto* wide = std::any_cast<int64_t>(&object)) return static_cast<int>(*wide);
    return 0;
}

}  // namespace

// Show events put a talk screen in front; contact notifications are dispatched by the number in
// their object. For example, an int64_t 2 with extraData "bob" becomes
// displayContactRequest("bob"), while an object holding a string counts as 0 and opens nothing.
void LeftNavigationViewController::onVisualEvent(const VisualEvent& event) {
    const auto deck = container();
    const int type = event.visualType();
    if (type == VisualEvent::VISUAL_SHOW_CHANNEL || type == VisualEvent::VISUAL_SHOW_USER) {
        popAllToRoot();
        // Tested after the pop, so it judges the root as it stands with the pushed screens gone.
        // When a talk screen is visible there, it is brought forward and the event's object is not
        // read.
        if (SystemHelper::isTalkScreenVisible(deck->getRootController())) {
            deck->showRootController(false);
            return;
        }
        deck->showLeftController(false);
        // The hub sends the listed object itself: none for a channel not in the list.
        std::shared_ptr<Contact> contact;
        if (type == VisualEvent::VISUAL_SHOW_USER) {
            contact = objectAs<User>(event.object());
        } else {
            contact = objectAs<Channel>(event.object());
        }
        // The left menu has been shown by now, so an event without a usable contact leaves the
        // user on the menu.
        if (!contact) return;
        // An offline channel is asked to connect before its talk screen is opened; users and
        // online channels go straight to talkToContact.
        if (contact->cType() == ContactTypeChannel && !contact->isOnline()) {
            Tovik::getClient()->connectChannel(contact->name().value_or(""));
        }
        talkToContact(contact);
        return;
    }
    if (type != VisualEvent::VISUAL_CONTACT_NOTIFICATION) return;
    // Done before the dispatch because the branches may present a screen of their own.
    dismissPresented(false);
    switch (functionOf(event.object())) {
        case kAlertContacts:
            // A true answer means the alert is dealt with; otherwise the menu is shown and its
            // contacts row is picked as if tapped.
            if (TovikAppDelegate::sharedInstance().offerNewContactsToTheContactsOnShow()) return;
            deck->showLeftController(false);
            selectController(LeftRowContacts, SectionCommunications);
            return;
        // The name the alert is about travels as extraData; stringData is the name
        // of a listed contact only, empty for a requester or a channel not listed.
        case kAlertContactRequest: displayContactRequest(event.extraData()); return;
        case kAlertChannelInvite: displayChannelInvite(event.extraData()); return;
        case kAlertPicture: displayImageMessage(event.contact(), event.extraData()); return;
        case kAlertLocation: displayLocationMessage(event.contact(), event.extraData()); return;
        default: return;
    }
}

// Returns the first pending contact request whose name matches, ignoring case. Notifications of
// other kinds fail the cast and are skipped; nullptr means no match.
std::shared_ptr<ContactRequestNotificationEvent> LeftNavigationViewController::getContactRequest(
    const std::string& name) const {
    for (const auto& notification : Tovik::getClient()->getNotifications()) {
        auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
        if (request && StringHelper::safeCompareIgnoreCase(request->contactName(), name)) return request;
    }
    return nullptr;
}

// Presents nothing when no pending request carries the name. The profile's answer comes back
// through userProfileViewController, which closes the screen.
void LeftNavigationViewController::displayContactRequest(const std::string& name) {
    auto request = getContactRequest(name);
    if (!request) return;
    auto profile = UserProfileViewController::initWithContactRequest(request);
    profile->slideMenuButtonHidden = true;
    profile->fromTalkScreen = false;
    profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    profile->isModal = true;
    presentInNavigation(profile);
}

void LeftNavigationViewController::displayChannelInvite(const std::string& channelName) {
    const auto list = Tovik::getClient()->getContactList();
    // A throwaway invitation carrying only the channel name, used as the key to look up the real
    // incoming one.
    auto probe = ChannelInvitation::initWithChannel(channelName, std::nullopt, std::nullopt, std::nullopt, 0);
    auto invitation = list ? list->getIncomingChannelInvite(probe) : nullptr;
    if (!invitation) return;
    auto profile =
        ChannelProfileViewController::initWithChannelInvitation(invitation, ChannelProfileViewController::kModeListed);
    profile->fromTalkScreen = false;
    profile->slideMenuButtonHidden = true;
    profile->setDelegate(std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self()));
    profile->isModal = true;
    presentInNavigation(profile);
}

void LeftNavigationViewController::displayImageMessage(const std::shared_ptr<Contact>& contact,
                                                       const std::string& guid) {
    if (!contact) return;
    const auto& hub = Tovik::getClient();
    const std::string contactName = contact->name().value_or("");
    const auto history = hub->getHistory();
    auto item = history ? history->getMediaMessageUsingGuid(guid, contact) : nullptr;
    // Without a history entry, an item built from the guid and contact name stands in, so the
    // picture can still be looked for.
    if (!item) item = HistoryItemMedia::initWithMediaId(guid, contactName);
    auto image = item->getImage();
    if (!image) image = item->getThumbnailImage();
    // Checked before popAllToRoot, so an alert with neither picture nor thumbnail leaves the open
    // screens as they are.
    if (!image) return;
    popAllToRoot();
    std::shared_ptr<MediaViewController> viewer;
    if (hub->isHistoryAvailable()) {
        // The viewer reads the picture from the history itself.
        viewer = MediaViewController::initWithContact(contact, guid);
    } else {
        const auto entry = Recents::getEntry(contact);
        // Without history, the recents entry is the source of the direction and contact, so it
        // must be about this same guid.
        if (!entry || entry->mediaGuid != guid) {
            TLOG_ERROR("[LNC]->displayImageMessage Missing recents entry for {}-{}", contactName, guid);
            return;
        }
        auto message = std::make_shared<ImageMessage>(guid);
        message->setImageSource("camera");
        message->setContentType(TovikProtocol::contentTypeJpeg());
        auto stored = message->getImage();
        auto thumbnail = message->getThumbnailImage();
        // The thumbnail fills in for a missing full picture: with no stored image, both fields
        // hold the thumbnail.
        message->setImage(stored ? stored : thumbnail);
        message->setThumbnailImage(thumbnail);
        message->setContactName(entry->contact ? entry->contact->name().value_or("") : contactName);
        message->setDirection(entry->inComing ? ImageMessage::Incoming : ImageMessage::Outgoing);
        viewer = MediaViewController::initWithContact(entry->contact ? entry->contact : contact, message);
    }
    viewer->setDelegate(std::static_pointer_cast<MediaViewControllerDelegate>(self()));
    presentInNavigation(viewer);
}

void LeftNavigationViewController::displayLocationMessage(const std::shared_ptr<Contact>& contact,
                                                          const std::string& serverId) {
    if (!contact) return;
    const std::string contactName = contact->name().value_or("");
    const auto history = Tovik::getClient()->getHistory();
    auto item = history ? history->findLocationMessageByServerId(contactName, serverId, true) : nullptr;
    std::optional<RecentEntry> entry;
    // Recents are consulted only when history has no such message. The match is copied so that it
    // outlives the loop.
    if (!item) {
        for (const auto& recent : Recents::getRecents()) {
            if (recent.contact && recent.contact->name().value_or("") == contactName) {
                entry = recent;
                break;
            }
        }
    }
    if (!item && !entry) return;
    // Exactly one of entry and item is set here, since entry is filled only when item is null.
    auto screen = LocationViewController::initWithContact(contact, entry, item);
    screen->setFromVisualAlert(true);
    presentInNavigation(screen);
}

// Order matters: presented screens go first, then the pushed ones, so that topViewController is
// the root screen when it is tested for being a tab bar. Its tabs are then emptied through the
// helper. Without a root stack only the dismissal happens.
void LeftNavigationViewController::popAllToRoot() {
    const auto deck = container();
    dismissPresented(false);
    const auto stack = deck->rootViewController();
    if (!stack) return;
    stack->popToRootViewControllerAnimated(false);
    if (auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController())) {
        ProfileTabBarHelper::getInstance().popAllViews(*tabs);
    }
}

// Closes the viewer whatever the result, including on a back press.
void LeftNavigationViewController::mediaViewController(MediaViewController&, const std::shared_ptr<Contact>&, int,
                                                       bool) {
    dismissPresented(true);
}

void LeftNavigationViewController::userProfileViewController(UserProfileViewController&,
                                                             const std::shared_ptr<Contact>& contact, int result,
                                                             const nlohmann::json&) {
    // The screen closes for every result; only 5 with a contact goes on to select that contact.
    dismissPresented(true);
    // 5: the requester was added as a contact.
    if (contact && result == 5) Tovik::getClient()->selectContact(contact);
}

void LeftNavigationViewController::channelProfileViewController(ChannelProfileViewController& screen, int result) {
    dismissPresented(true);
    // Only result 1 with a channel present selects the channel; other results just close the
    // screen.
    if (result == 1 && screen.aChannel()) Tovik::getClient()->selectContact(screen.aChannel());
}

}  // namespace tovik
