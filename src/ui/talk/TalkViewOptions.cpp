// The talk screen's options screens (the contact's profile, users and history tabs,
// the profile of the user talking on a channel), opened and closed with a flip, and
// the answers of the screens it opens. Main thread.
#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/ProfileTabBarHelper.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageManager.h"

namespace tovik {

// Opens the options for whatever contact is shown. The casts choose the kind of screen, and a
// contact that is neither a Channel nor a User opens nothing.
void TalkViewController::onOptionsPressed() {
    const auto shown = contact();
    if (!shown) return;
    // Waiting messages outrank the remembered tab: with 3 pending the history tab opens, and with
    // 0 the tab this contact had open last.
    const int tab = shown->getPendingMessagesCount() != 0 ? kTabHistory : shown->lastActiveTab();
    if (std::dynamic_pointer_cast<Channel>(shown)) {
        showChannelOptions(tab);
    } else if (std::dynamic_pointer_cast<User>(shown)) {
        showUserOptions(shown, tab);
    }
}

// On a channel where somebody is talking, this goes to the speaker's profile and the tab is not
// used. Otherwise it ends in the same screens as onOptionsPressed, with the caller's tab.
void TalkViewController::onOptionsPressedWithTabIndex(int tab) {
    const auto shown = contact();
    if (const auto channel = std::dynamic_pointer_cast<Channel>(shown)) {
        const auto speaker = getUserOnChannel();
        if (!speaker) {
            showChannelOptions(tab);
            return;
        }
        auto user = channel->getOnlineUser(*speaker);
        // A speaker who is not in the channel's online list still gets a profile, from an object
        // built out of the name and the roles the channel has for it.
        if (!user) user = ChannelUser::initWithName(*speaker, channel->rolesForUser(*speaker));
        auto profile = UserProfileViewController::initWithChannelUser(user, channel);
        profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
        profile->slideMenuButtonHidden = true;
        profile->fromTalkScreen = true;
        // This flag makes userProfileViewController leave with a plain pop, the counterpart of the
        // plain push below. Without it the answer would go through popAndFlip and turn the screen
        // over.
        profile->showingFromTalkscreen = true;
        if (const auto navigation = navigationController()) navigation->pushViewController(profile, true);
    } else if (std::dynamic_pointer_cast<User>(shown)) {
        showUserOptions(shown, tab);
    }
}

// Gives the name of the user heard right now, but only if the incoming message belongs to the
// channel on this screen. A message from a user, or from a channel with another name, gives
// nullopt, so the caller falls back to the channel's own options.
std::optional<std::string> TalkViewController::getUserOnChannel() const {
    const auto engine = Tovik::getClient()->getMessageManager();
    const auto incoming = engine ? engine->getIncomingContact() : nullptr;
    const auto shown = contact();
    // A null incoming contact fails the cast too, so a missing engine also ends here, and the
    // engine can be used without a check at the end.
    if (!std::dynamic_pointer_cast<Channel>(incoming) || !shown) return std::nullopt;
    if (!text::equalsIgnoreCase(incoming->name().value_or(""), shown->name())) return std::nullopt;
    return engine->getIncomingSpeakerUsername();
}

// Without a delegate the button leads back instead of forward. Otherwise mesh gets the history
// alone, a client with history gets the tabs, and the rest get the profile alone. The tab matters
// in the tabs case only.
void TalkViewController::showUserOptions(const std::shared_ptr<Contact>& shown, int tab) {
    if (!delegate()) {
        popAndFlip();
        return;
    }
    if (Version::isMesh()) {
        auto history = HistoryExViewController::initWithContact(shown);
        history->setDelegate(std::static_pointer_cast<HistoryViewExDelegate>(self()));
        history->fromTalkScreen = true;
        flipPush(history);
    } else if (Tovik::getClient()->isHistoryAvailable()) {
        tabUserController_ = std::make_shared<kit::ui::TabBarController>();
        ProfileTabBarHelper::getInstance().setupUserTabController(*tabUserController_, shown, self(), true, tab);
        // Hidden without animation before the flip starts, so that the bar does not slide during
        // it. popAndFlip and toTheRoot show it again, and a new way out of the tabs has to do the
        // same.
        if (const auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
        flipPush(tabUserController_);
    } else {
        auto profile = UserProfileViewController::initWithContact(shown);
        profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
        // showingFromTalkscreen is not set here, unlike for the speaker's profile, because this
        // profile comes in with a flip and its answer has to go through popAndFlip.
        profile->fromTalkScreen = true;
        flipPush(profile);
    }
}

// The tabs need a delegate and a screen that was not reached from the trending list. In the other
// cases the options button flips back to the screen below this one.
void TalkViewController::showChannelOptions(int tab) {
    if (delegate() && !fromTrendingList) {
        pushChannelTabController(tab);
    } else {
        popAndFlip();
    }
}

void TalkViewController::pushChannelTabController(int tab) {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel) return;
    tabChannelController_ = std::make_shared<kit::ui::TabBarController>();
    // Makes this screen hear of tab changes, which didSelectViewController passes on to the shared
    // helper.
    tabChannelController_->delegate = std::static_pointer_cast<kit::ui::TabBarControllerDelegate>(self());
    ProfileTabBarHelper::getInstance().setupChannelTabController(*tabChannelController_, channel, self(), true, false,
                                                                 tab);
    if (const auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    flipPush(tabChannelController_);
}

// Pushes a screen so that only the flip is seen. The block holds the new screen strongly, as
// nothing else may own it until it is pushed, but the navigation controller weakly, so a pending
// flip does not keep it alive.
void TalkViewController::flipPush(const std::shared_ptr<kit::ui::ViewController>& screen) {
    const auto navigation = navigationController();
    if (!navigation) return;
    std::weak_ptr<kit::ui::NavigationController> weak = navigation;
    kit::ui::Animation::transitionWithView(
        navigation->view(), kOptionsFlipSeconds,
        kit::ui::Animation::TransitionFlipFromRight | kit::ui::Animation::AllowAnimatedContent, [weak, screen] {
            const auto stack = weak.lock();
            if (!stack) return;
            // The switch is global, so the value found is put back rather than true. If a caller
            // had turned animations off, forcing them on here would override that, and leaving
            // them off would freeze the rest of the interface.
            const bool enabled = kit::ui::Animation::areAnimationsEnabled();
            kit::ui::Animation::setAnimationsEnabled(false);
            // The push asks for animation, but the switch above suppresses it. Otherwise the usual
            // slide would run inside the flip.
            stack->pushViewController(screen, true);
            kit::ui::Animation::setAnimationsEnabled(enabled);
        });
}

// The way back from flipPush, turning from the other side. It removes whatever is on top of the
// stack, so a handler that has already popped its screen must not call it as well, or two screens
// would go.
void TalkViewController::popAndFlip() {
    const auto navigation = navigationController();
    if (!navigation) return;
    // Done for every flip back, including those from screens that left the bar visible, so the
    // callers need not know which kind they opened.
    navigation->setNavigationBarHidden(false, false);
    std::weak_ptr<kit::ui::NavigationController> weak = navigation;
    kit::ui::Animation::transitionWithView(
        navigation->view(), kOptionsFlipSeconds,
        kit::ui::Animation::TransitionFlipFromLeft | kit::ui::Animation::AllowAnimatedContent, [weak] {
            const auto stack = weak.lock();
            if (!stack) return;
            const bool enabled = kit::ui::Animation::areAnimationsEnabled();
            kit::ui::Animation::setAnimationsEnabled(false);
            stack->popViewControllerAnimated(true);
            kit::ui::Animation::setAnimationsEnabled(enabled);
        });
}

void TalkViewController::didSelectViewController(kit::ui::TabBarController& tabs,
                                                 const std::shared_ptr<kit::ui::ViewController>& chosen) {
    ProfileTabBarHelper::getInstance().popOtherViews(tabs, chosen);
}

// ---- Answers -------------------------------------------------------------------------------

void TalkViewController::toTheRoot() {
    if (const auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->popToRootViewControllerAnimated(true);
    }
}

// Contact and role are brought up to date before the flip, so the talk screen already shows the
// new state when it turns into view.
void TalkViewController::refreshAndFlip() {
    updateContact();
    checkRoleChanged();
    popAndFlip();
}

void TalkViewController::inviteUsersToChannelViewController(InviteUsersToChannelViewController&) {
    dismissViewControllerAnimated(true);
}

// Result 2 goes to the root, 3 and 5 treat the channel as left offline, and every other value just
// refreshes the talk screen and flips back to it.
void TalkViewController::channelProfileViewController(ChannelProfileViewController&, int result) {
    if (result == 2) {
        toTheRoot();
        return;
    }
    if (result == 3 || result == 5) {
        if (const auto shown = contact()) shown->setStatus(ContactStatusOffline);
        TovikAppDelegate::sharedInstance().statusBarOverlayHide();
        // Under a LeftNavigationViewController the talk screen stays and is only refreshed.
        // Otherwise it is left too: the profile goes first, without animation, and onBackPressed
        // then runs for the talk screen itself.
        if (std::dynamic_pointer_cast<LeftNavigationViewController>(delegate())) {
            refreshAndFlip();
        } else if (const auto navigation = navigationController()) {
            navigation->setNavigationBarHidden(false, false);
            navigation->popViewControllerAnimated(false);
            onBackPressed();
        }
        return;
    }
    refreshAndFlip();
}

// The codes differ from those of the channel profile: 0 goes to the root here, while 2, the root
// there, means here that the conversation was left.
void TalkViewController::conversationProfileViewController(ConversationProfileViewController&, int result) {
    if (result == 0) {
        toTheRoot();
    } else if (result == 2) {
        onConversationLeft();
    } else {
        refreshAndFlip();
    }
}

void TalkViewController::userProfileViewController(UserProfileViewController& screen,
                                                   const std::shared_ptr<Contact>& shown, int results,
                                                   const nlohmann::json&) {
    if (results == 15) {
        toTheRoot();
        return;
    }
    // The way out has to mirror the way in. A profile opened by flipPush is flipped away, and one
    // pushed over the talk screen is popped below.
    if (!screen.showingFromTalkscreen) {
        popAndFlip();
        return;
    }
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    // Only result 1 together with a contact changes whom the talk screen shows. Other results just
    // close the profile.
    if (results == 1 && shown) {
        switchContact(shown);
        updateContact();
    }
}

void TalkViewController::channelUsersViewController(ChannelUsersViewController&, const std::shared_ptr<Contact>& chosen,
                                                    int, bool backPressed) {
    if (backPressed) {
        toTheRoot();
        return;
    }
    // The switch comes first, because the refreshes that follow are meant for the newly chosen
    // contact. The flip comes last, so the old contact is not seen again.
    switchContact(chosen);
    getUsers();
    updateContact();
    checkRoleChanged();
    Tovik::getClient()->setActiveContact(chosen);
    onMessageStateChanged();
    // The change of contact is otherwise only visible, so its name is spoken when a screen reader
    // is running.
    if (chosen && kit::ScreenReader::isRunning()) {
        kit::ScreenReader::post(kit::ScreenReader::Notice::Announcement, chosen->displayName());
    }
    popAndFlip();
}

// Flips back before looking at the choice, so the history closes even if nothing was chosen or the
// contact is no longer in the list. In both cases the talk screen keeps its present contact.
void TalkViewController::historyViewDelegate(HistoryExViewController&, const std::shared_ptr<Contact>& chosen, int,
                                             bool backPressed) {
    if (backPressed) {
        toTheRoot();
        return;
    }
    popAndFlip();
    if (!chosen) return;
    const auto list = Tovik::getClient()->getContactList();
    // Only the list's own object of that contact is talked to.
    const auto listed = list ? list->getContact(chosen->name().value_or(""), chosen->cType()) : nullptr;
    if (!listed) return;
    switchContact(listed);
    updateContact();
}

void TalkViewController::mediaViewController(MediaViewController&, const std::shared_ptr<Contact>&, int,
                                             bool backPressed) {
    if (backPressed) {
        toTheRoot();
    } else {
        popAndFlip();
    }
}

}  // namespace tovik
