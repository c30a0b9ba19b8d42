// The talk screen's tools button and what it opens for channel staff: the
// standing of the signed-in user in the contact, the slide of the panels, the
// moderator tools panel with its actions and the private talk to one user or to
// the moderators. Main thread.
#include <numbers>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/ProfileList.h"
#include "contacts/SelectedContact.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/AffineTransform.h"
#include "kit/ui/Animation.h"
#include "kit/ui/LayoutConstraint.h"
#include "operations/ChannelMuting.h"
#include "ptt/PTTController.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageManager.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

constexpr double kOpenSeconds = 0.2;
constexpr double kCloseSeconds = 0.3;
constexpr double kBounceSeconds = 0.1;
// A negative y lies above the resting place at 0, so the bounce lifts the opened panel by 5 and
// lets it fall back.
constexpr double kBounceY = -5;

// One of the three is enough. Only the first looks at the name; the other two are properties of
// the channel object, so the answer for an owned channel is true whatever name is passed. The
// callers here pass the signed-in user.
bool isStaff(const Channel& channel, const std::string& username) {
    return channel.isUserModerator(username) || channel.isMine() || channel.isAdmin();
}

// A release time for a duration in seconds; -1 (for ever) stays -1.
double releaseTimeFor(double duration) { return duration == -1 ? -1 : kit::Clock::now() + duration; }

}  // namespace

// ---- Standing tests
// ------------------------------------------------------------------------

bool TalkViewController::moderatorToolsEnabled() {
    // Being staff is not enough: the channel must also be online, and the mesh version has no such
    // tools at all. The two tests below build on this one.
    if (Version::isMesh()) return false;
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel || !channel->isOnline()) return false;
    return isStaff(*channel, Tovik::getClient()->username());
}

// The answer is true unless shown otherwise. Only a moderated channel that is online, seen by
// someone who is not staff, asks the channel for its trust; no contact, a user or an offline
// channel all give true.
bool TalkViewController::trustedUser() {
    if (moderatorToolsEnabled() || Version::isMesh()) return true;
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel) return true;
    if (channel->isOnline() && channel->isKurat()) return channel->isUserTrusted(Tovik::getClient()->username());
    return true;
}

// Not the same as trustedUser: staff give false, and so do a missing, offline or non-channel
// contact. What remains is an ordinary listener in an online channel, who must be trusted only if
// it is moderated.
bool TalkViewController::standardUser() {
    if (moderatorToolsEnabled() || Version::isMesh()) return false;
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel || !channel->isOnline()) return false;
    return !channel->isKurat() || channel->isUserTrusted(Tovik::getClient()->username());
}

// ---- The tools button
// ----------------------------------------------------------------------

void TalkViewController::setToolMenu() {
    auto& l = *layout_;
    const auto& hub = Tovik::getClient();
    auto showButton = [&] {
        l.buttonTools->hidden = false;
        l.imageMenu->hidden = false;
    };
    auto hideAll = [&] {
        l.buttonTools->hidden = true;
        l.imageMenu->hidden = true;
        // The kind is reset along with the button, so onButtonModeratorTools finds nothing to
        // open, and the two staff and listener panels are closed if they were open.
        toolMenu_ = ToolMenuNone;
        showUntrustedMenuAndForceHidden(true);
        showModeratorToolsAndForceHidden(true);
    };
    const bool conversations = hub->signedIn() && hub->getAhHocConversationsEnabled();
    const auto shown = contact();
    if (const auto channel = std::dynamic_pointer_cast<Channel>(shown)) {
        // A conversation is a channel as well, so it is picked out by type first. Otherwise it
        // would go through the staff and trust tests meant for ordinary channels.
        if (channel->cType() == ContactTypeConversation) {
            if (!conversations) return hideAll();
            showButton();
            const int old = toolMenu_;
            toolMenu_ = channel->isOnline() ? ToolMenuConversationOnline : ToolMenuConversationOffline;
            // The menu is closed only when the kind really changes, for instance when the
            // conversation goes offline. A repeated call with the same state leaves an open menu
            // alone.
            if (toolMenu_ != old) showConversationMenuAndForceHidden(true);
        } else if (moderatorToolsEnabled()) {
            // Unlike the listener branches, this one closes nothing, so a refresh does not shut
            // the tools while a moderator is using them.
            toolMenu_ = ToolMenuModeratorTools;
            showButton();
        } else if (!trustedUser()) {
            showButton();
            toolMenu_ = ToolMenuUntrustedListener;
            // The contact or the user's standing may have changed while the moderator tools were
            // open, and a listener must not keep them.
            showModeratorToolsAndForceHidden(true);
        } else if (standardUser() && !channel->lastActiveVid().value_or("").empty() &&
                   !channel->lastActiveAuthor().value_or("").empty()) {
            // A trusted listener gets the button only when the channel knows both its last active
            // message and that message's author. With either one empty the button is hidden.
            showButton();
            toolMenu_ = ToolMenuTrustedListener;
            showModeratorToolsAndForceHidden(true);
        } else {
            hideAll();
        }
    } else if (const auto user = std::dynamic_pointer_cast<User>(shown)) {
        // The echo contact has no menu. For other users one of the two features is enough, ad hoc
        // conversations for a signed-in user or location messages.
        if (user->isEcho() || !(conversations || TovikConfig::get()->allowSendLocationMessages())) return hideAll();
        showButton();
        toolMenu_ = ToolMenuUserContact;
        showConversationMenuAndForceHidden(true);
    } else {
        hideAll();
    }
}

void TalkViewController::onButtonModeratorTools() {
    // Passing false makes the button a toggle: the method called opens its panel or closes it,
    // depending on whether it is visible. The kind was settled earlier by setToolMenu.
    switch (toolMenu_) {
        case ToolMenuModeratorTools: showModeratorToolsAndForceHidden(false); break;
        case ToolMenuUntrustedListener:
        case ToolMenuTrustedListener: showUntrustedMenuAndForceHidden(false); break;
        case ToolMenuUserContact:
        case ToolMenuConversationOnline:
        case ToolMenuConversationOffline: showConversationMenuAndForceHidden(false); break;
        default: break;
    }
}

// ---- Panels
// --------------------------------------------------------------------------------

void TalkViewController::slidePanel(const std::shared_ptr<kit::ui::View>& panel, bool TalkViewController::*busy,
                                    bool isOpen, const std::function<bool()>& open, std::function<void()> closed) {
    // Each panel brings its own flag, given as a pointer to member. A call that comes while that
    // panel still slides is dropped, not queued.
    if (this->*busy) return;
    this->*busy = true;
    auto& l = *layout_;
    kit::Rect target = panel ? panel->frame() : kit::Rect{};
    if (isOpen) {
        // A closed panel lies just above the top edge: 300 high, it goes to y = -300. The layer
        // behind it stops taking touches at once, not when the slide ends.
        target = {target.x(), -target.height(), target.width(), target.height()};
        l.viewTransparent->userInteractionEnabled = false;
    } else {
        // The callback prepares the panel and may refuse. The flag has to be lowered again then,
        // or every later call for this panel would be dropped.
        if (!open()) {
            this->*busy = false;
            return;
        }
        target = {target.x(), 0, target.width(), target.height()};
        panel->clipsToBounds = true;
        l.viewTransparent->clipsToBounds = true;
        l.viewTransparent->userInteractionEnabled = true;
    }
    const bool opening = !isOpen;
    std::weak_ptr<TalkViewController> weakSelf = self();
    std::weak_ptr<kit::ui::View> weakPanel = panel;
    const auto menuArrow = l.imageMenu;
    kit::ui::Animation::animateWithDuration(
        opening ? kOpenSeconds : kCloseSeconds, 0, kit::ui::Animation::CurveLinear,
        [panel, target, menuArrow, opening] {
            panel->setFrame(target);
            // Opening turns the arrow by half a turn. The full turn on closing looks the same as
            // no rotation, so the arrow ends as it began.
            menuArrow->transform = kit::AffineTransform::rotation(opening ? std::numbers::pi : 2 * std::numbers::pi);
        },
        [weakSelf, weakPanel, busy, opening, closed = std::move(closed)](bool) {
            const auto screen = weakSelf.lock();
            const auto moved = weakPanel.lock();
            if (!screen || !moved) return;
            if (!opening) {
                // The three menus share one panel: one of them may have opened it
                // again while this one closed it. It stays then.
                if (moved->frame().y() <= -moved->frame().height()) {
                    // For a height of 300, y = -300 means the panel is still closed, while a panel
                    // opened again stands lower and skips this. The callback marks the panel as
                    // not visible only now, so it counts as visible during the whole slide.
                    if (closed) closed();
                    moved->removeFromSuperview();
                }
                (*screen).*busy = false;
                return;
            }
            auto at = [moved](double y) {
                const kit::Rect frame = moved->frame();
                return kit::Rect{frame.x(), y, frame.width(), frame.height()};
            };
            // The panel rises to -5 and returns to 0. The flag is lowered only in the last step,
            // so a tap during the opening slide or the first half of the bounce has no effect.
            kit::ui::Animation::animateWithDuration(
                kBounceSeconds, [moved, at] { moved->setFrame(at(kBounceY)); },
                [weakSelf, moved, at, busy](bool) {
                    kit::ui::Animation::animateWithDuration(kBounceSeconds, [weakSelf, moved, at, busy] {
                        moved->setFrame(at(0));
                        if (const auto screen = weakSelf.lock()) (*screen).*busy = false;
                    });
                });
        });
}

// With forceHidden the method can only close: an open panel slides away, and for a closed one the
// open callback refuses and nothing moves. Without it the call is a toggle reserved for staff. The
// standing is not tested for a forced close, which must work after the contact has changed too.
void TalkViewController::showModeratorToolsAndForceHidden(bool forceHidden) {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!forceHidden && (!channel || !isStaff(*channel, Tovik::getClient()->username()))) return;
    auto& l = *layout_;
    const auto& tools = l.viewModeratorTools;
    const bool isOpen = tools->visible();
    if (isOpen) l.buttonPressToTalk->accessibilityElementsHidden = false;
    // The open callback may hold the bare screen pointer because slidePanel calls it before
    // returning. The closing callback runs after the animation, so it holds only the panel, by its
    // own pointer.
    slidePanel(
        tools, &TalkViewController::moderatorToolsBusy_, isOpen,
        [this, forceHidden, tools] {
            const auto shown = contact();
            if (forceHidden || !shown || !shown->isOnline()) return false;
            layout_->buttonPressToTalk->accessibilityElementsHidden = true;
            // The listener menu is closed before this panel is added to the same layer.
            showUntrustedMenuAndForceHidden(true);
            // The panel is loaded again only for a different contact object, while viewWillAppear
            // runs at each opening.
            if (tools->channel() != shown) tools->viewDidLoad(shown);
            tools->viewWillAppear();
            layout_->viewTransparent->addSubview(tools);
            tools->setVisible(true);
            return true;
        },
        [tools] {
            tools->viewWillDisappear();
            tools->setVisible(false);
        });
}

// ---- Tools
// ----------------------------------------------------------------------------------

void TalkViewController::moderatorToolsView(ModeratorToolsView&, const std::string& user, int type, double duration) {
    // The panel closes first whatever was chosen, so the early returns below do not leave it open.
    showModeratorToolsAndForceHidden(true);
    const auto& hub = Tovik::getClient();
    const auto shown = contact();
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    // The range relies on the order of the tool values: everything from Block to Unmute acts on a
    // named user and needs a channel. A new tool placed between them comes under both tests below.
    const bool onLastSpeaker = type >= ModeratorToolBlock && type <= ModeratorToolUnmute;
    if ((onLastSpeaker || type == ModeratorToolMuteAllUntrusted) && !channel) return;
    if (onLastSpeaker && user.empty()) return;
    const std::string me = hub->username();
    const double now = kit::Clock::now();
    // After a block or a mute the user should no longer be kept as the last speaker. The name is
    // cleared only if it is that same user, compared without regard to case.
    auto forgetLastSpeaker = [&] {
        if (text::equalsIgnoreCase(user, lastChannelUser_)) lastChannelUser_.clear();
    };
    switch (type) {
        case ModeratorToolBlock:
        case ModeratorToolBlockFor:
            channel->addBlockedUserEx(BlockedUserEntry::initWithUser(user, me, now));
            // Both the moment of release and the length are sent. With the clock at 1000 and a
            // duration of 3600 the release is 4600; a duration of -1 sends -1 for both.
            hub->blockChannelUser(channel->name().value_or(""), user, releaseTimeFor(duration), duration);
            forgetLastSpeaker();
            return;
        case ModeratorToolMute:
        case ModeratorToolMuteFor:
            muteChannelUser(*hub, *channel, user, duration);
            forgetLastSpeaker();
            return;
        case ModeratorToolMuteAllUntrusted: {
            const auto list = hub->getContactList();
            // The switch is flipped on the contact list's own channel, found by name, and not on
            // the object the screen holds. If the list does not have it, nothing happens.
            const auto fresh = list ? list->getChannel(channel->name().value_or("")) : nullptr;
            if (!fresh) return;
            fresh->setMuteAllUntrusted(!fresh->muteAllUntrusted());
            // A copy: the controller changes its own target on its queue meanwhile.
            const auto& active = PTTController::instance().activeContact();
            auto selected = std::make_shared<SelectedContact>();
            selected->setContact(active.contact());
            selected->setChannelUser(active.channelUser());
            selected->setSubchannel(active.subchannel());
            selected->setRoles(active.roles());
            if (const auto& engine = hub->getMessageManager()) engine->checkMuteUntrusted(fresh, selected);
            return;
        }
        case ModeratorToolKick:
            // The signed-in user must own, moderate or administer the channel, and the target must
            // not be a moderator. Otherwise the choice ends here without a message.
            if ((channel->isMine() || channel->isModerator() || channel->isAdmin()) &&
                !channel->isUserModerator(user)) {
                hub->kickChannelUser(channel->name().value_or(""), user);
            }
            return;
        case ModeratorToolUnmute:
            // The channel's own records are cleared first, then the hub is told.
            channel->removeMutedUserEx(user);
            channel->removeMutedChannelUser(user);
            hub->unMuteChannelUser(channel->name().value_or(""), user);
            return;
        case ModeratorToolRate: return;
        // The tools above all return, so only the private talks go on past the switch, along with
        // any value not listed.
        default: break;
    }

    // A private talk.
    setProfilePicture(shown);
    // The tool's value is stored directly as the kind of talk, so the kTalk constants tested
    // elsewhere have to agree with the ModeratorToolTalkTo values.
    talkType_ = type;
    // An empty name means back to the whole channel: the private user is dropped and the talk
    // controller leaves the sub-channel.
    if (user.empty()) {
        kuratedUser_ = nullptr;
        talkType_ = kTalkChannel;
        PTTController::instance().exitSubchannel();
        return;
    }
    const auto list = hub->getContactList();
    kuratedUser_ = list ? list->getUser(user) : nullptr;
    if (!kuratedUser_) {
        // A user who is not in the contact list is built from the name, marked as not authorized
        // and given the profile from the profile list.
        kuratedUser_ = User::initWithName(user);
        kuratedUser_->setAuthorized(false);
        kuratedUser_->setProfile(Tovik::getProfileList()->getUserProfile(user));
    }
    auto& ptt = PTTController::instance();
    switch (type) {
        // User and sub-channel together name the audience: a staff member is a user without a
        // sub-channel, an untrusted user is a user with the admin one, and the moderators are the
        // admin one without a user. showReceivingNone reads incoming messages by the same two
        // values.
        case ModeratorToolTalkToStaffUser:
            ptt.activateContact(shown, ChannelUser::initWithName(user, 0), std::nullopt, 0);
            break;
        case ModeratorToolTalkToUntrustedUser:
            ptt.activateContact(shown, ChannelUser::initWithName(user, 0), TovikProtocol::subchannelTypeAdmin(), 0);
            break;
        case ModeratorToolTalkToModerators:
            ptt.activateContact(shown, nullptr, TovikProtocol::subchannelTypeAdmin(), 0);
            break;
        default: break;
    }
    // Comes last because it reads kuratedUser_ and talkType_ to fill the panel.
    setTalkToKuratedUser();
}

// ---- Private talk
// ---------------------------------------------------------------------------

void TalkViewController::setTalkToKuratedUser() {
    auto& l = *layout_;
    // Remembers which side of the header was showing, so that disconnectFromKuratedUser can bring
    // it back. If both are hidden, as when one private talk follows another, the default header is
    // the one to return to.
    viewLast_ = l.viewDefault;
    if (!l.viewReceiving->hidden) {
        l.viewReceiving->hidden = true;
        viewLast_ = l.viewReceiving;
    } else if (!l.viewDefault->hidden) {
        l.viewDefault->hidden = true;
    }
    const auto shown = contact();
    const std::string user = kuratedUser_ ? kuratedUser_->name().value_or("") : "";
    switch (talkType_) {
        case kTalkModerators:
        case kTalkUntrustedUser:
        case kTalkStaffUser:
            l.labelModTitle->text = user;
            l.labelModDetails->text = shown ? shown->displayName() : "";
            break;
        default: break;
    }
    if (talkType_ == kTalkModerators) {
        l.imageUserRole->image = ThemeSettings::imageNamed("ts_moderator.png");
        l.buttonModProfile->accessibilityElementsHidden = true;
        l.labelModTitle->accessibilityLabel = l.labelModTitle->text;
    } else if ((talkType_ == kTalkUntrustedUser || talkType_ == kTalkStaffUser) && shown) {
        l.imageUserRole->image = ThemeSettings::imageNamed(SystemHelper::userImageOnTalkScreenForRole(user, *shown));
        l.buttonModProfile->accessibilityElementsHidden = false;
        l.labelModTitle->accessibilityLabel = l.labelModTitle->text + "," + SystemHelper::stringForRole(user, *shown);
    } else {
        l.labelModTitle->accessibilityLabel = l.labelModTitle->text;
    }
    l.buttonModProfile->accessibilityLabel = SystemHelper::localize("lable_view_profile", "%contactname%", user);
    addModeratorView();
    setUntrustedProfilePicture(kuratedUser_);
    l.imageTransparent->image = ThemeSettings::imageNamed("watermark_moderator_tool.png");
}

// The panel must be in the container before the constraints that relate the two are added. Each of
// the four has factor 1 and constant 0, so the panel matches the container's size and its top
// leading corner.
void TalkViewController::addModeratorView() {
    auto& l = *layout_;
    using kit::ui::LayoutAttribute;
    l.viewContainer->addSubview(l.viewModerator);
    for (const auto attribute :
         {LayoutAttribute::Width, LayoutAttribute::Height, LayoutAttribute::Top, LayoutAttribute::Leading}) {
        l.viewContainer->addConstraint(kit::ui::LayoutConstraint::constraintWithItem(l.viewModerator, attribute,
                                                                                     l.viewContainer, attribute, 1, 0));
    }
    // Gives the panel its place at once, without waiting for the next layout pass.
    l.viewModerator->setFrame(l.viewContainer->bounds());
    l.viewModerator->bringSubviewToFront(l.buttonModOptions);
}

void TalkViewController::disconnectFromKuratedUser() {
    // During ordinary channel talk there is nothing to undo, so the call can be made without
    // knowing whether a private talk is on.
    if (talkType_ == kTalkChannel) return;
    auto& l = *layout_;
    if (l.viewModerator->superview()) l.viewModerator->removeFromSuperview();
    if (!l.viewReceiving->hidden) {
        l.viewReceiving->hidden = true;
    } else if (!l.viewDefault->hidden) {
        l.viewDefault->hidden = true;
    }
    // Without a remembered side the default header is shown, so the container is not left empty
    // once the panel is gone.
    if (!viewLast_) viewLast_ = l.viewDefault;
    viewLast_->hidden = false;
    // This and the kind of talk must be reset before messageIdle below. While a private user is
    // set, flipToDefault returns at once, and with the old kind processKuratMessage would fill the
    // panel that was just removed.
    kuratedUser_ = nullptr;
    PTTController::instance().exitSubchannel();
    talkType_ = kTalkChannel;
    l.viewHighlight->backgroundColor = kit::Color::clearColor();
    l.imageTransparent->image = nullptr;
    // First the header is put back to idle, then the engine's present state is drawn over it, so a
    // message that still plays shows up again in the ordinary header.
    messageIdle(Tovik::getClient()->getMessageManager().get());
    onMessageStateChanged();
    updateContact();
}

}  // namespace tovik
