// The talk screen's reactions to the hub's events. While the application is in
// the background most refreshes only mark updates as pending; the next event
// that the application became visible catches up once. Main thread.
#include <any>

#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Profile.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "signin/DownLoadEntry.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

namespace {

// The error of a channel to connect that was not found.
constexpr int kChannelNotFound = 53;
// These values are compared with the toast type in onToastEvent. A kind that isn't listed here
// reaches the default branch there and changes nothing on the screen.
enum ToastKind { ToastChannelFull = 2, ToastBlockedFromChannel = 3, ToastNoRecipient = 10, ToastChannelClosed = 16 };

// A null contact and a contact without a name both come out as an empty string, so the result
// alone can't tell the two apart.
std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}

// Uses the pointer form of any_cast, which gives null instead of throwing when the any is empty or
// holds another type. The type must match exactly: an any holding a shared_ptr to User is not
// found as a shared_ptr to Contact. The result points into the any, so the callers keep that any
// in a local variable for as long as they read the pointer.
template <class T>
const T* objectAs(const std::any& object) {
    return std::any_cast<T>(&object);
}

}  // namespace

// Dispatches on the event type. Short reactions are written out in the switch, longer ones go to
// the handlers below, which cast the event to its concrete class themselves and give up quietly
// when the cast fails. The background state is read once here, before any reaction runs.
void TalkViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    const auto& hub = Tovik::getClient();
    const bool background = hub->background();
    // This pointer is kept for the whole dispatch, so a reaction that switches the contact doesn't
    // change what the rest of its case compares with. It can be null when no contact is shown.
    const auto shown = contact();
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED:
            adjustForMesh();
            // Switches to the contact that is already shown, so that the work of a switch is done
            // again after signing in. With no contact shown, only the refreshes around this line
            // run.
            if (shown) switchContact(shown);
            updateContact();
            setRightNavButton();
            break;
        case EVENT_ERROR:
            TLOG_ERROR("[TS] ErrorEvent {}", event->toString());
            // Other errors are only logged. For this one both flags are cleared before the button
            // is refreshed, the same order as for a closed channel in onToastEvent.
            if (event->errorCode() == kChannelNotFound) {
                channelConnected_ = false;
                powerButtonPressed_ = false;
                setRightNavButton();
            }
            break;
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_MODERATOR_ADDED:
            if (background) {
                // One flag stands for all postponed work. Ten list changes in the background still
                // cost a single catch up, because nothing about the separate events is stored.
                updatesPending_ = true;
                break;
            }
            checkRoleChanged();
            setToolMenu();
            TLOG_DEBUG("[TS] EVENT_CONTACT_LIST_CHANGED -> updateContact");
            updateContact();
            break;
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_KICKED:
            disconnectFromKuratedUser();
            adjustForMesh();
            updateContact();
            setRightNavButton();
            break;
        case EVENT_ONLINE_STATUS_CHANGED:
            // Runs in the background as well, since catchUpAfterBackground has no step that would
            // refresh this notice later.
            showNotifyBusy(hub->getOnlineStatus() == ContactStatusBusy, SystemHelper::localize("status_busy"));
            break;
        case EVENT_MESSAGE_STATE_CHANGED:
            if (background) {
                updatesPending_ = true;
            } else {
                onMessageStateChanged();
            }
            break;
        case EVENT_SELECT_CONTACT: onContactSelected(*event); break;
        // The same event reports both directions, and the background state read above tells which
        // one it is. Becoming visible with nothing pending needs no work.
        case EVENT_APP_VISIBILITY_CHANGED:
            if (background) {
                stopTimeAnimationOnMainThread();
            } else if (updatesPending_) {
                catchUpAfterBackground();
            }
            break;
        case EVENT_CHANNEL_USERS_RECEIVED: {
            const auto* users = dynamic_cast<const ChannelUsersEvent*>(event.get());
            const auto channel = users ? users->channel() : nullptr;
            // The list matters only if it belongs to the channel on screen. A failed cast of the
            // event leaves the channel null and ends here too. Names are compared without regard
            // to case, and the cast of the shown contact lets conversations through along with
            // plain channels.
            if (background || !channel || !std::dynamic_pointer_cast<Channel>(shown) ||
                !text::equalsIgnoreCase(nameOf(channel), nameOf(shown))) {
                break;
            }
            // Only a valid list is drawn. Otherwise the users are requested again and the display
            // stays as it was.
            if (users->connectedListValid()) {
                TLOG_VERBOSE("[TS] userlist is valid: {}", nameOf(shown));
                TLOG_DEBUG("EVENT_CHANNEL_USERS_RECEIVED -> updateContact");
                updateContact();
                // A conversation's picture can depend on who is online in it, as onProfilesUpdated
                // also assumes, so it is set again along with the list. A plain channel's picture
                // is left alone.
                if (shown->cType() == ContactTypeConversation) setProfilePicture(shown);
            } else {
                TLOG_DEBUG("[TS] userlist not valid: {}", nameOf(shown));
                getUsers();
            }
            break;
        }
        case EVENT_CHANNEL_DETAILS_RECEIVED:
        case EVENT_FEATURE_FLAGS_CHANGED: setToolMenu(); break;
        case EVENT_TOAST: onToastEvent(*event); break;
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (background) {
                updatesPending_ = true;
            } else {
                onPendingCountChanged();
            }
            break;
        case EVENT_VISUAL: onVisualEvent(*event); break;
        case INVALID_CHANNEL_PASSWORD: getPasswordForChannel(); break;
        case EVENT_RECENTS_CHANGED: loadRecents(); break;
        case EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED:
            checkRoleChanged();
            setToolMenu();
            break;
        case EVENT_PROFILELIST_UPATED: onProfilesUpdated(*event, background); break;
        case EVENT_SOLO_MODE_CHANGE:
            if (!background) showNotifySolo(hub->isSolo(), SystemHelper::localize("details_solo"));
            break;
        case EVENT_THEME_CHANGE: updateThemeDetails(); break;
        case EVENT_VOICE_INTRO_READY: {
            const auto* ready = dynamic_cast<const ObjectEvent*>(event.get());
            // The payload is copied into a local any because the entry pointer on the next line
            // points inside it.
            const auto object = ready ? ready->object() : std::any();
            const auto* entry = objectAs<std::shared_ptr<DownLoadEntry>>(object);
            // A download can finish after the user has moved on to another contact. The name check
            // drops such an intro, and shouldPlayVoiceIntro is asked only for one that belongs to
            // the shown contact.
            if (!entry || !*entry || !text::equalsIgnoreCase((*entry)->name, nameOf(shown))) break;
            if (shouldPlayVoiceIntro()) playVoiceFile((*entry)->data);
            break;
        }
        case EVENT_VOTE:
            if (background) {
                updatesPending_ = true;
                break;
            }
            TLOG_DEBUG("EVENT_* -> updateContact: {}", event->type());
            updateContact();
            break;
        case EVENT_HISTORY_CHANGED:
            if (background) {
                updatesPending_ = true;
            } else if (showPending_) {
                showOfflineMessages();
                onPendingCountChanged();
            }
            break;
        case EVENT_CHANNEL_USERS_CHANGED: {
            // This any has to outlive the name pointer taken from it, so it is kept in a variable
            // and not passed on as a temporary.
            const auto data = event->eventData();
            const auto* name = objectAs<std::string>(data);
            if (background || !name || !text::equalsIgnoreCase(*name, nameOf(shown))) break;
            TLOG_DEBUG("EVENT_CHANNEL_USERS_CHANGED -> updateContact");
            updateContact();
            if (shown->cType() == ContactTypeConversation) setProfilePicture(shown);
            break;
        }
        case EVENT_QUALITY_OF_SERVICE: showQosButton(); break;
        case EVENT_CONTACTS_CHANGED:
            if (!background) onContactChanged(*event);
            break;
        case EVENT_CACHED_IMAGE_AVAILABLE: {
            const auto data = event->eventData();
            const auto* conversation = objectAs<std::shared_ptr<Contact>>(data);
            // The image may belong to any contact, so two things are checked: that it is a
            // conversation, and that it is the one shown. Another conversation's image leaves the
            // screen untouched.
            if (conversation && *conversation && std::dynamic_pointer_cast<Conversation>(*conversation) &&
                (*conversation)->isSame(shown)) {
                setProfilePicture(shown);
            }
            break;
        }
        case EVENT_VERIFIED_PHONE_REQUIRED:
            if (const auto channel = std::dynamic_pointer_cast<Channel>(shown)) {
                // The flag is taken from the channel's own state before the button is refreshed,
                // so the button doesn't keep an earlier connection state while the phone number is
                // being verified.
                channelConnected_ = channel->isOnline();
                setRightNavButton();
                verifyPhoneNumberForChannel(channel);
            }
            break;
        default: break;
    }
}

// Runs one fixed set of refreshes, whichever event set the flag. The flag is cleared first, so a
// mark made while these calls run is kept for the next time the application becomes visible.
void TalkViewController::catchUpAfterBackground() {
    updatesPending_ = false;
    checkRoleChanged();
    setToolMenu();
    onPendingCountChanged();
    onMessageStateChanged();
    updateContact();
}

// Selecting the contact that is already shown does nothing, so open panels and a running kurated
// connection survive it. For another contact, the panels are hidden and the kurated user is
// disconnected before the switch, while the old contact is still current.
void TalkViewController::onContactSelected(const Event& event) {
    const auto* selected = dynamic_cast<const ObjectEvent*>(&event);
    const auto object = selected ? selected->object() : std::any();
    const auto* candidate = objectAs<std::shared_ptr<Contact>>(object);
    if (!candidate || !*candidate || (*candidate)->isSame(contact())) return;
    const bool background = Tovik::getClient()->background();
    showModeratorToolsAndForceHidden(true);
    showUntrustedMenuAndForceHidden(true);
    disconnectFromKuratedUser();
    switchContact(*candidate);
    // The switch itself is not postponed: in the background the contact has already changed here,
    // and only the refreshes wait.
    if (background) {
        updatesPending_ = true;
        return;
    }
    getUsers();
    TLOG_DEBUG("EVENT_SELECT_CONTACT -> updateContact");
    onMessageStateChanged();
}

void TalkViewController::onToastEvent(const Event& event) {
    const auto* toast = dynamic_cast<const ToastEvent*>(&event);
    const auto shown = contact();
    if (!toast || !shown || !text::equalsIgnoreCase(toast->subject(), nameOf(shown))) return;
    // Brings the connection flag in line with the channel's real state before the button is drawn
    // from it. Only plain channels take part; for a user or a conversation the flag and the button
    // keep their state.
    auto followChannel = [&] {
        if (shown->cType() != ContactTypeChannel) return;
        channelConnected_ = shown->isOnline();
        setRightNavButton();
    };
    switch (toast->toastType()) {
        case ToastChannelFull: followChannel(); break;
        case ToastBlockedFromChannel:
            followChannel();
            // Read again: the blocked notice may come as the application leaves.
            if (!Tovik::getClient()->background()) onMessageStateChanged();
            break;
        case ToastNoRecipient: checkForModeratorsOnKuratChannel(); break;
        case ToastChannelClosed:
            // Here the flag is set to false outright, without asking the contact as followChannel
            // does, and a pending press of the power button is dropped with it.
            channelConnected_ = false;
            powerButtonPressed_ = false;
            setRightNavButton();
            break;
        default: break;
    }
}

void TalkViewController::onVisualEvent(const Event& event) {
    const auto* visual = dynamic_cast<const VisualEvent*>(&event);
    if (!visual) return;
    // The remote control's previous item moves the ring to the next contact and its next
    // item to the previous one, as the control has always done.
    switch (visual->visualType()) {
        // The two item events need no payload and return at once. The two show events go on below
        // the switch, where the payload must be a name.
        case VisualEvent::VISUAL_PREVIOUS_ITEM: gestureSwipeLeft(); return;
        case VisualEvent::VISUAL_NEXT_ITEM: gestureSwipeRight(); return;
        case VisualEvent::VISUAL_SHOW_CHANNEL:
        case VisualEvent::VISUAL_SHOW_USER: break;
        default: return;
    }
    const auto object = visual->object();
    const auto* name = objectAs<std::string>(object);
    const auto& hub = Tovik::getClient();
    const auto list = hub->getContactList();
    if (!name || !list) return;
    std::shared_ptr<Contact> found;
    if (visual->visualType() == VisualEvent::VISUAL_SHOW_CHANNEL) {
        const auto channel = list->getChannel(*name);
        // A plain channel that is offline is connected on the way; a conversation is shown without
        // that. The request goes out before the screen switches to the channel.
        if (channel && channel->cType() == ContactTypeChannel && !channel->isOnline()) hub->connectChannel(*name);
        found = channel;
    } else {
        found = list->getUser(*name);
    }
    // A name the contact list doesn't know leaves the screen and the hub's active contact as they
    // were.
    if (!found) return;
    switchContact(found);
    hub->setActiveContact(found);
    TLOG_DEBUG("EVENT_VISUAL -> updateContact");
    updateContact();
}

// Without a list of profiles there is nothing to match against, so the event is taken as a change
// that may concern the screen. With a list, the display is refreshed only if a profile in it has
// to do with the shown contact, the kurated user or the talking user.
void TalkViewController::onProfilesUpdated(const Event& event, bool background) {
    const auto data = event.eventData();
    const auto* profiles = objectAs<std::vector<std::shared_ptr<Profile>>>(data);
    if (!profiles) {
        if (background) {
            updatesPending_ = true;
        } else {
            updateContact();
        }
        return;
    }
    const auto shown = contact();
    const auto conversation = std::dynamic_pointer_cast<Conversation>(shown);
    auto isUserNamed = [](const Profile& profile, const std::shared_ptr<User>& user) {
        return user && profile.contactType() == ContactTypeUser &&
               text::equalsIgnoreCase(profile.contactName(), nameOf(user));
    };
    // The loop stops at the first profile that matters. With an unrelated profile first and the
    // shown contact second, the first is skipped by the continue, and the second sets the picture
    // and ends the loop.
    bool matched = false;
    for (const auto& profile : *profiles) {
        if (!profile) continue;
        if (shown && profile->contactType() == shown->cType() &&
            text::equalsIgnoreCase(profile->contactName(), nameOf(shown))) {
            TLOG_DEBUG("EVENT_PROFILELIST_UPATED for current contact: {}", nameOf(shown));
            setProfilePicture(shown);
        } else if (isUserNamed(*profile, kuratedUser_)) {
            TLOG_DEBUG("EVENT_PROFILELIST_UPATED for kurated user: {}", nameOf(kuratedUser_));
            setProfilePicture(kuratedUser_);
        } else if (isUserNamed(*profile, talkingUser_)) {
            TLOG_DEBUG("EVENT_PROFILELIST_UPATED for talking user: {}", nameOf(talkingUser_));
            // The last test covers the members of a conversation: a new picture of a user who is
            // online in it redraws the picture of the conversation, not that of the user.
            setProfilePicture(talkingUser_);
        } else if (conversation && profile->contactType() == ContactTypeUser &&
                   conversation->isUserOnline(profile->contactName())) {
            setProfilePicture(shown);
        } else {
            continue;
        }
        matched = true;
        break;
    }
    if (!matched) {
        TLOG_DEBUG("EVENT_PROFILELIST_UPATED skip unrelevant update");
        return;
    }
    // The picture has already been set at this point, in the background too; only the refresh of
    // the whole display is postponed.
    if (background) {
        updatesPending_ = true;
        return;
    }
    TLOG_DEBUG("EVENT_PROFILELIST_UPATED -> updateContact");
    updateContact();
}

// Called only while the application is visible. The role and the tool menu are brought up to date
// before the display is refreshed, in the same order as for a change of the contact list.
void TalkViewController::onContactChanged(const Event& event) {
    const auto* changed = dynamic_cast<const ContactChangeEvent*>(&event);
    const auto shown = contact();
    if (!changed || !changed->containsContact(shown)) return;
    checkRoleChanged();
    setToolMenu();
    TLOG_DEBUG("EVENT_CONTACT_CHANGED -> updateContact {}", nameOf(shown));
    onMessageStateChanged();
    updateContact();
    // Every channel kind, conversations too, has the power item whose spinner ends here.
    if (std::dynamic_pointer_cast<Channel>(shown)) {
        setRightNavButton();
        if (shown->isOnline()) playVoiceFileIfNeeded();
    }
    // Other changes of the contact leave the picture alone; only a change of status sets it again.
    if (changed->statusChange()) setProfilePicture(shown);
}

}  // namespace tovik
