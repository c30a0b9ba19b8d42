// The talk screen's mirror of the voice engine: connecting, sending, receiving or
// idle, the flip between the contact's header and the talking user's, the elapsed
// time and the pending badges. Main thread, except where said.
#include <chrono>
#include <cmath>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ImageLoading.h"
#include "ptt/PTTController.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// A missing contact and a contact without a name both give "", so callers can compare, look up or
// join the result without a test of their own.
std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}

// The contact list's user of the name, else a new user of that name.
std::shared_ptr<User> listedOrNewUser(const std::string& name) {
    // The client may have no contact list, which counts as "not listed". The result is therefore a
    // user object in either case.
    const auto list = Tovik::getClient()->getContactList();
    auto user = list ? list->getUser(name) : nullptr;
    return user ? user : User::initWithName(name);
}

// The company logo of the author of the message that plays, when it comes through a
// crosslink from another network; else empty.
std::string crosslinkLogoOfIncomingAuthor() {
    const auto author = std::dynamic_pointer_cast<ChannelUserCrosslink>(
        Tovik::getClient()->getMessageManager()->getIncomingAuthorChannelUser());
    // The cast gives null both when there is no author and when the author is not a crosslink
    // user. Both then end as the empty string, which showReceivingUserRole takes as "no logo".
    const auto link = author ? author->getCrosslink() : nullptr;
    return link ? link->getLogoUrl().value_or("") : std::string();
}

}  // namespace

// Both control states get the same image, so a touch alone does not change how the button looks.
// The picture follows the engine's state as onMessageStateChanged picks it.
void TalkViewController::setTalkButtonImage(const std::string& name) {
    const auto image = ThemeSettings::imageNamed(name);
    layout_->buttonPressToTalk->setImage(image, kit::ui::ControlState::Highlighted);
    layout_->buttonPressToTalk->setImage(image, kit::ui::ControlState::Normal);
}

// Redraws the screen for the engine's present state. The tests run in a fixed order, connecting,
// sending, receiving and then idle, and the first that holds returns. What is passed on is a raw
// engine pointer, which the helpers use only during the call.
void TalkViewController::onMessageStateChanged() {
    // Cleared before the state is known. Connecting writes its own text afterwards, and a timed
    // message gets its title back from showOnlineUsage; in the idle state it stays empty.
    setTitleText("");
    const auto& engine = Tovik::getClient()->getMessageManager();
    const bool down = PTTController::instance().inputPttDown();
    auto& meter = *layout_->levelMeterWide;
    // Connecting and sending count only while the talk input is down. Once it is released, an
    // engine that still connects or sends falls through to the receiving test and then to idle.
    if (down && engine->isConnecting()) {
        TLOG_DEBUG("[TS] MessageStateChanged isConnecting");
        switchContact(engine->getOutgoingContact());
        stopElapsedTime();
        setTalkButtonImage("ts_talk_button_connecting.png");
        setTitleText(SystemHelper::localize("status_connecting"));
        showConnectingView();
        return;
    }
    if (down && engine->isSending()) {
        TLOG_DEBUG("[TS] MessageStateChanged isSending");
        meter.setBandsColor(kit::Color::rgb255(205, 0, 0));
        hideConnectingView();
        switchContact(engine->getOutgoingContact());
        setTalkButtonImage("ts_talk_button_active.png");
        // The engine's message and its seconds go together: the message tells whether this is a
        // repeated announcement, and the seconds place the start when it is not.
        showElapsedTimeOf(engine->getActiveMessageOut(), engine->getOutgoingTime());
        messageSending(engine.get());
        return;
    }
    if (engine->isReceiving()) {
        TLOG_DEBUG("[TS] MessageStateChanged isReceiving");
        meter.setBandsColor(kit::Color::rgb255(129, 215, 63));
        hideConnectingView();
        const auto incoming = engine->getIncomingContact();
        // A message for another contact leaves the button normal and shows no time here, but
        // messageReceiving still runs below, because it announces that message in the status bar.
        if (incoming && incoming->equals(contact())) {
            setTalkButtonImage("ts_talk_button_receiving.png");
            showElapsedTimeOf(engine->getActiveMessageIn(), engine->getIncomingTime());
        } else {
            setTalkButtonImage("ts_talk_button_normal.png");
            stopElapsedTime();
        }
        messageReceiving(engine.get());
        return;
    }
    TLOG_DEBUG("[TS] MessageStateChanged something else");
    hideConnectingView();
    setTalkButtonImage("ts_talk_button_normal.png");
    stopElapsedTime();
    TLOG_DEBUG("[TS] MessageStateChanged to normal -> updateContact");
    messageIdle(engine.get());
}

// While the user talks, the screen has the idle layout: the default header with the shown
// contact's picture, not the talking user's side.
void TalkViewController::messageSending(MessageManager* engine) {
    messageIdle(engine);
    updateContact();
}

// Puts the screen back on the shown contact. With no contact the cast gives null and the second
// branch runs, where setDefaultViewDetails returns at once. The engine may be null; it is used
// only for a channel and tested there.
void TalkViewController::messageIdle(MessageManager* engine) {
    const auto shown = contact();
    if (std::dynamic_pointer_cast<Channel>(shown)) {
        if (engine) processKuratMessage(engine, false);
        setDefaultViewDetails(true);
    } else {
        setDefaultViewDetails(false);
        showOfflineMessages();
    }
    // Outside a private talk this also clears talkingUser_, so it comes before updateContact,
    // which then runs without a talking user left over from the last message.
    flipToDefault();
    updateContact();
    setProfilePicture(contact());
}

// Three outcomes: a message from the shown user stays in the default header, one in the shown
// channel flips to the speaker, and one for any other contact goes to the status bar while the
// screen keeps its default header. Without an incoming contact only the refresh at the end
// remains.
void TalkViewController::messageReceiving(MessageManager* engine) {
    const auto started = std::chrono::steady_clock::now();
    auto& l = *layout_;
    const auto list = Tovik::getClient()->getContactList();
    if (const auto shown = contact(); shown && list) {
        // The object held by the screen is replaced by the contact list's own for the same name
        // and type. A contact that is not listed stays as it is. This is why the contact is read
        // again just below, after the swap.
        if (auto listed = list->getContact(nameOf(shown), shown->cType())) setContact(listed);
    }
    const auto shown = contact();
    const auto incoming = engine->getIncomingContact();
    // Only a channel has an author apart from the contact itself. For a message from a user this
    // stays null, and the code below has to allow for that.
    const auto author = std::dynamic_pointer_cast<Channel>(incoming) ? engine->getIncomingAuthorChannelUser() : nullptr;
    if (incoming && incoming->equals(shown)) {
        TovikAppDelegate::sharedInstance().statusBarOverlayHide();
        l.imageState->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(shown.get()));
        const int type = shown->cType();
        // These three types can have many speakers, so they take the branch that flips to the one
        // talking. For other types the contact is the speaker.
        if (type != ContactTypeChannel && type != ContactTypeGroupChannel && type != ContactTypeConversation) {
            // A user talking to this screen's user shows in the default header.
            setProfilePicture(shown);
            setDefaultViewDetails(false);
            flipToDefault();
        } else {
            l.imageReceivingRole->hidden = true;
            l.viewReceiving->backgroundColor = kit::Color::clearColor();
            const std::string authorName = author ? author->name() : std::string();
            std::string shownName = author ? author->getDisplayNameEx() : std::string();
            lastChannelUser_ = authorName;
            // The contact list decides the name shown: a listed speaker appears under the list's
            // display name, any other under the name the channel user supplies. Either way
            // talkingUser_ is set after this block, so the picture and the role below have a user
            // to work with.
            talkingUser_ = list ? list->getUser(authorName) : nullptr;
            if (talkingUser_) {
                shownName = talkingUser_->displayName();
            } else {
                talkingUser_ = User::initWithName(authorName);
            }
            setProfilePicture(talkingUser_);
            // The mute is looked up by the author's name, not by the text on show. For a display
            // name "Ann" the label becomes "Ann - (" plus the localized word plus ")".
            if (list && list->isUserMuted(authorName)) {
                shownName += " - (" + SystemHelper::localize("label_muted") + ")";
            }
            l.labelReceivingUser->text = shownName;
            l.labelChannelUserCount->text = shownName;
            const auto channel = std::dynamic_pointer_cast<Channel>(shown);
            // In a moderated channel the label just written may be replaced, since
            // showReceivingNone writes "author > target" for a message with a narrower audience.
            // It therefore has to run after the plain name is set.
            if (channel && channel->isKurat()) {
                processKuratMessage(engine, true);
            } else {
                showReceivingUserRole(talkingUser_);
            }
            // The default header is brought up to date before it turns away, so it is ready when
            // flipToDefault brings it back.
            setDefaultViewDetails(false);
            flipToTalkingUser();
        }
    } else if (incoming) {
        std::string text;
        if (const auto channel = std::dynamic_pointer_cast<Channel>(incoming)) {
            std::string speaker;
            // A speaker from a crosslink is named with the extended display name, others with the
            // plain one. Without an author the speaker stays empty and the text is still shown.
            if (std::dynamic_pointer_cast<ChannelUserCrosslink>(author)) {
                speaker = author->getDisplayNameEx();
            } else if (author) {
                speaker = author->getDisplayName();
            }
            text = text::replace(SystemHelper::localize("statusbar_contact_talking_to", "%user%", speaker),
                                    "%contact%", incoming->displayName());
        } else {
            text = SystemHelper::localize("statusbar_contact_talking", "%user%", incoming->displayName());
        }
        TovikAppDelegate::sharedInstance().showStatusBarMessage(text, "history_play.png", incoming);
        const bool channelShown = std::dynamic_pointer_cast<Channel>(shown) != nullptr;
        // The fuller header is asked for only when an online channel is on screen. The null test
        // comes first in channelShown, so isOnline is not reached without a contact.
        setDefaultViewDetails(channelShown && shown->isOnline());
        flipToDefault();
    }
    updateContact();
    TLOG_DEBUG("[TS]->< messageReceiving took {} ms",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

// ---- The moderated mode ---------------------------------------------------------------------

void TalkViewController::processKuratMessage(MessageManager* engine, bool) {
    // The kind of talk picks the place that is filled in: the ordinary header for the whole
    // channel, or the labels of the private talk panel for the other three. A value outside these
    // four changes nothing.
    switch (talkType_) {
        case kTalkChannel: showReceivingNone(engine); break;
        case kTalkModerators: showReceivingModeratorsSubChannel(engine); break;
        case kTalkUntrustedUser:
        case kTalkStaffUser: showReceivingUntrustedSubChannel(engine); break;
        default: break;
    }
}

// Fills the receiving header for a message heard in the whole channel. Without an incoming channel
// it returns before touching a label, so messageIdle can call it when nothing plays.
void TalkViewController::showReceivingNone(MessageManager* engine) {
    const auto shown = contact();
    if (!std::dynamic_pointer_cast<Channel>(engine->getIncomingContact()) || !shown) return;
    auto& l = *layout_;
    const auto author = engine->getIncomingAuthor();
    const std::string authorName = nameOf(author);
    const auto list = Tovik::getClient()->getContactList();
    auto listed = list ? list->getUser(authorName) : nullptr;
    // The contact list's display name comes first, then the author's own, then an empty text.
    const std::string authorShown = listed ? listed->displayName() : author ? author->displayName() : "";
    l.labelUserDetails->text = authorShown;
    l.labelReceivingUser->text = authorShown;
    // Done after the display name is chosen. A new user made earlier would count as listed there
    // and hide the author's own display name.
    if (!listed) listed = User::initWithName(authorName);
    showReceivingUserRole(listed);

    const auto message = engine->getActiveMessageIn();
    const std::string authorRole = SystemHelper::stringForRole(authorName, *shown);
    // The spoken label starts as "name,role" and is replaced as a whole below when the message has
    // a narrower audience that can be named.
    std::string spoken = l.labelReceivingUser->text + "," + authorRole;
    const std::string subChannel = message ? message->subChannel().value_or("") : "";
    const auto channelUser = message ? message->channelUser() : nullptr;
    const std::string target = channelUser ? channelUser->name() : "";
    // A sub-channel or a named target means the message was not for the whole channel. With
    // neither, the plain name, the role and the present watermark stay.
    if (message && (!subChannel.empty() || !target.empty())) {
        l.imageTransparent->image = ThemeSettings::imageNamed(trustedUser() ? "watermark_moderator_to_moderator.png"
                                                                            : "watermark_moderator_to_untrusted.png");
        std::optional<std::string> targetText;
        // A sub-channel names the audience only when there is no single target. One that is
        // neither of these two types leaves targetText unset, so the watermark appears but the
        // labels keep the plain name.
        if (target.empty() && text::equalsIgnoreCase(subChannel, TovikProtocol::subchannelTypeAdmin())) {
            targetText = SystemHelper::localize("menu_moderators");
        } else if (target.empty() && text::equalsIgnoreCase(subChannel, TovikProtocol::subchannelTypeMute())) {
            targetText = SystemHelper::localize("label_untrusted_users");
        } else if (!target.empty()) {
            targetText = target;
            if (text::equalsIgnoreCase(target, Tovik::getClient()->username())) {
                targetText = SystemHelper::localize("label_you");
            }
            // A target equal to the author is shown as the moderators. So with Ann signed in, Bob
            // talking to Ann reads "Bob > " and the word for "you", while a message from Bob that
            // carries Bob as its target reads "Bob > " and the word for moderators.
            if (text::equalsIgnoreCase(*targetText, authorName)) targetText = SystemHelper::localize("menu_moderators");
        }
        if (targetText) {
            const std::string authorDisplay = author ? author->displayName() : "";
            l.labelUserDetails->text = authorDisplay + " > " + *targetText;
            l.labelReceivingUser->text = l.labelUserDetails->text;
            std::string text = SystemHelper::localize("voiceover_contact_talking_to");
            text = text::replace(text, "%user%", authorDisplay);
            text = text::replace(text, "%role1%", authorRole);
            text = text::replace(text, "%contact%", *targetText);
            // The second role exists only for a single user. For a group the placeholder is
            // replaced by nothing, so that it is not read aloud.
            text = text::replace(text, "%role2%", target.empty() ? "" : SystemHelper::stringForRole(target, *shown));
            spoken = text;
        }
    }
    l.labelReceivingUser->accessibilityLabel = spoken;
}

// Fills the private talk panel during a talk with the moderators. While a message plays, the
// second line and the picture are its author's; otherwise they go back to the channel's name and
// no picture. The title stays the private talk's user in both cases.
void TalkViewController::showReceivingModeratorsSubChannel(MessageManager* engine) {
    auto& l = *layout_;
    l.labelModTitle->text = nameOf(kuratedUser_);
    // The active message is asked for only while the engine receives, so between messages the
    // panel takes the second branch.
    const auto message = engine->isReceiving() ? engine->getActiveMessageIn() : nullptr;
    if (message) {
        const auto author = message->getAuthorContact();
        setUntrustedProfilePicture(author);
        l.labelModDetails->text = nameOf(author) + " talking";
    } else {
        setUntrustedProfilePicture(nullptr);
        l.labelModDetails->text = nameOf(contact());
    }
    l.imageUserRole->image = ThemeSettings::imageNamed("ts_moderator.png");
}

// Fills the private talk panel during a talk with one user. While a message plays, the title,
// picture and role are those of its author, who need not be that user; between messages they
// return to kuratedUser_.
void TalkViewController::showReceivingUntrustedSubChannel(MessageManager* engine) {
    auto& l = *layout_;
    const auto message = engine->isReceiving() ? engine->getActiveMessageIn() : nullptr;
    if (message) {
        const auto author = message->getAuthorContact();
        const auto user = listedOrNewUser(nameOf(author));
        l.labelModTitle->text = nameOf(author);
        setUntrustedProfilePicture(author);
        // The second line tells where the author speaks: a message without a sub-channel went to
        // the whole channel and shows its name, any other shows the user of the private talk.
        l.labelModDetails->text =
            message->subChannel().value_or("").empty() ? nameOf(contact()) : nameOf(kuratedUser_);
        showModeratorUserRole(user);
    } else {
        l.labelModTitle->text = nameOf(kuratedUser_);
        setUntrustedProfilePicture(kuratedUser_);
        l.labelModDetails->text = nameOf(contact());
        showModeratorUserRole(kuratedUser_);
    }
}

// Picks the badge beside the speaker's name. A moderated channel shows the role; failing that, a
// channel in the mesh version shows the logo of the author's crosslink company if there is one;
// else the badge is hidden.
void TalkViewController::showReceivingUserRole(const std::shared_ptr<User>& user) {
    auto& l = *layout_;
    auto& role = *l.imageReceivingRole;
    const auto shown = contact();
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    if (channel && channel->isKurat() && user) {
        role.image = ThemeSettings::imageNamed(SystemHelper::userImageOnTalkScreenForRole(nameOf(user), *shown));
        role.hidden = false;
    } else if (const std::string logo = channel && Version::isMesh() ? crosslinkLogoOfIncomingAuthor() : "";
               !logo.empty()) {
        kit::ui::ImageLoading::setImageWithURL(l.imageReceivingRole, logo, nullptr);
        role.hidden = false;
    } else {
        role.hidden = true;
    }
    // A badge that is hidden or has no image gives up its room: with a width of 20 the constant is
    // -25, which moves it and its gap of 5 out of the way. A visible one has 0. This must come
    // after the branches above, which settle both values.
    l.lcReceivingUserImageRoleLeading->setConstant(role.hidden || !role.image ? -(role.frame().width() + 5) : 0);
}

// Leaves the badge untouched outside a moderated channel or without a user, so whatever was set
// before stays on show.
void TalkViewController::showModeratorUserRole(const std::shared_ptr<User>& user) {
    const auto shown = contact();
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    if (!channel || !channel->isKurat() || !user) return;
    auto& l = *layout_;
    l.imageUserRole->hidden = false;
    l.imageUserRole->image = ThemeSettings::imageNamed(SystemHelper::userImageOnTalkScreenForRole(nameOf(user), *shown));
    l.labelReceivingUser->accessibilityLabel =
        l.labelReceivingUser->text + "," + SystemHelper::stringForRole(nameOf(user), *shown);
}

void TalkViewController::showUntrustedChannelRole() {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    layout_->imageUserRole->image =
        ThemeSettings::imageNamed(channel && channel->muteAllUntrusted() ? "ts_speaker_off.png" : "ts_untrusted.png");
}

// Fills the default header in one of two forms: a channel's user count with role and users icons,
// or a single line of text. The first needs both the request and an online contact, so an offline
// channel gets its status line even when details are asked for. Without a contact nothing changes.
void TalkViewController::setDefaultViewDetails(bool details) {
    auto& l = *layout_;
    const auto shown = contact();
    if (!shown) return;
    l.imageState->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(shown.get()));
    const std::string status = SystemHelper::statusTextForContact(*shown);
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    if (details && shown->isOnline()) {
        l.labelChannelUserCount->hidden = false;
        l.labelChannelUserCount->text = status;
        const std::string format = SystemHelper::localize("users_online");
        const int count = channel ? channel->onlineCount() : 0;
        // The visible label holds the status text, while the spoken one states the number of
        // users: a count of 12 replaces "%d" in the localized phrase. A contact that is not a
        // channel counts as 0.
        l.labelChannelUserCount->accessibilityLabel = text::replace(format, "%d", std::to_string(count));
        l.labelUserDetails->hidden = true;
        l.imageRole->image = channel ? ThemeSettings::imageNamed(channel->imageNameForRole().value_or("")) : nullptr;
        l.imageRole->hidden = false;
        l.imageUsers->hidden = false;
        return;
    }
    l.imageUsers->hidden = true;
    l.imageRole->hidden = true;
    l.labelChannelUserCount->hidden = true;
    l.labelUserDetails->hidden = false;
    // The echo contact shows its own explanation, but only when the caller did not ask for
    // details.
    l.labelUserDetails->text =
        !details && shown->isEcho() ? SystemHelper::localize("talkscreen_echo_text") : status;
    l.labelUserDetails->accessibilityLabel = l.labelUserDetails->text;
}

// ---- The flip -------------------------------------------------------------------------------------

void TalkViewController::flipToTalkingUser() {
    auto& l = *layout_;
    // The top constraint doubles as the record of which side shows: 0 means the default header is
    // in place, anything else that the flip has been made. A second message state during the same
    // talk therefore starts no second flip. During a private talk the panel covers both sides and
    // nothing flips.
    if (kuratedUser_ || l.lcDefaultViewTop->constant() != 0) return;
    // The two constants change as a pair. With a header 80 high the default goes to -80 and the
    // receiving view to 0; if only one changed, the tests in the two flip methods would disagree.
    l.lcDefaultViewTop->setConstant(-l.viewDefault->frame().height());
    l.lcReceivingViewTop->setConstant(0);
    const auto receiving = l.viewReceiving;
    const auto shownDefault = l.viewDefault;
    kit::ui::Animation::transitionWithView(
        l.viewContainer, static_cast<double>(static_cast<float>(kFlipSeconds)),
        kit::ui::Animation::TransitionFlipFromBottom | kit::ui::Animation::ShowHideTransitionViews,
        [receiving, shownDefault] {
            receiving->hidden = false;
            shownDefault->hidden = true;
        });
}

void TalkViewController::flipToDefault() {
    if (kuratedUser_) return;
    // Cleared before the test below, so the talking user is forgotten even when the default header
    // is already in front. During a private talk the return above keeps it.
    talkingUser_ = nullptr;
    auto& l = *layout_;
    if (l.lcReceivingViewTop->constant() != 0) return;
    l.lcReceivingViewTop->setConstant(-l.viewReceiving->frame().height());
    l.lcDefaultViewTop->setConstant(0);
    // The block holds its own copy of the pointer and not the screen, so the views it changes stay
    // alive for as long as the animation needs them.
    const auto layout = layout_;
    kit::ui::Animation::transitionWithView(
        l.viewContainer, static_cast<double>(static_cast<float>(kFlipSeconds)),
        kit::ui::Animation::TransitionFlipFromTop | kit::ui::Animation::ShowHideTransitionViews, [layout] {
            layout->viewDefault->hidden = false;
            layout->viewReceiving->hidden = true;
            // The highlight and the watermark belong to the message just heard and go away with
            // the flip. When no flip is needed this block does not run and both stay as they are.
            layout->viewHighlight->backgroundColor = kit::Color::clearColor();
            layout->imageTransparent->image = nullptr;
        });
}

// ---- Elapsed time ------------------------------------------------------------------------------------

void TalkViewController::startTimeAnimation(double start) {
    // Start and stop both go through the main queue, even when called on the main thread. That
    // keeps their order: showElapsedTimeOf asks for the stop first, so it has run when the start
    // arrives. The weak reference lets a block that comes after the screen is gone do nothing.
    std::weak_ptr<TalkViewController> weakSelf = self();
    // The start is cut to a whole second. With the clock at 1000.75 and 3 seconds elapsed, the
    // start 997.75 becomes 997, and the title begins at "00:03.8".
    const double whole = std::trunc(start);
    kit::DispatchQueue::main()->async([weakSelf, whole] {
        if (auto screen = weakSelf.lock()) screen->startTimeAnimationOnMainThread(whole);
    });
}

void TalkViewController::startTimeAnimationOnMainThread(double start) {
    // A running timer is left alone together with its start time, so a new start takes effect only
    // after a stop.
    if (timerSending_) {
        TLOG_INFO("[TS] Timer is still running");
        return;
    }
    // The flag and the start time must be set before the first showOnlineUsage: with the flag
    // still up from the last stop it would write nothing until the timer's first tick.
    onlineTimerStop_ = false;
    startTime_ = start;
    showOnlineUsage();
    layout_->levelMeterWide->start();
    std::weak_ptr<TalkViewController> weakSelf = self();
    timerSending_ = kit::RunLoopTimer::schedule<TalkViewController>(
        kit::RunLoop::main(), kTimeTickSeconds, true, weakSelf,
        [](TalkViewController& screen) { screen.showOnlineUsage(); });
}

void TalkViewController::showOnlineUsage() {
    if (onlineTimerStop_) return;
    // The subtraction is done in double and only the small difference is narrowed. A float keeps
    // about seven digits, too few for the fraction of a large clock value.
    const float elapsed = static_cast<float>(kit::Clock::nowSinceReferenceDate() - startTime_);
    setTitleText(formatNSTimeInterval(elapsed, 1));
}

// The engine announces a message's state more than once while it lasts. Started again
// from whole seconds, the time shown would move back by up to a second at each
// announcement, so a message already timed keeps its start.
void TalkViewController::showElapsedTimeOf(const std::shared_ptr<const MessageContext>& message, int32_t seconds) {
    // So does a message announced before the engine named it (still waiting to play)
    // once it is named.
    if (message && (timedMessage_.lock() == message || timingUnnamedMessage_)) {
        // Stored again because the message that was timed may have been unnamed until now. From
        // here on it is recognised by identity.
        timedMessage_ = message;
        timingUnnamedMessage_ = false;
        // The announcement cleared the title; a start still on its way sets it itself.
        if (timerSending_) showOnlineUsage();
        return;
    }
    timedMessage_ = message;
    // A null message is timed too. The flag lets the next named message take over the running time
    // instead of starting it again.
    timingUnnamedMessage_ = message == nullptr;
    stopTimeAnimation();
    startTimeAnimation(kit::Clock::nowSinceReferenceDate() - seconds);
}

// Forgets the message as well as stopping the timer. If only the timer stopped, the next
// announcement of the same message would count as already timed and start nothing.
void TalkViewController::stopElapsedTime() {
    timedMessage_.reset();
    timingUnnamedMessage_ = false;
    stopTimeAnimation();
}

void TalkViewController::stopTimeAnimation() {
    std::weak_ptr<TalkViewController> weakSelf = self();
    kit::DispatchQueue::main()->async([weakSelf] {
        if (auto screen = weakSelf.lock()) screen->stopTimeAnimationOnMainThread();
    });
}

void TalkViewController::stopTimeAnimationOnMainThread() {
    // Connecting and idle ask for a stop whether or not a time runs. Without a timer the title and
    // the level meter must be left as they are.
    if (!timerSending_) return;
    onlineTimerStop_ = true;
    timerSending_->invalidate();
    timerSending_ = nullptr;
    setTitleText("");
    layout_->levelMeterWide->stop();
}

std::string TalkViewController::formatNSTimeInterval(double interval, int millisecondAccuracy) {
    auto whole = static_cast<long long>(interval);
    const double fraction = interval - static_cast<double>(std::floor(static_cast<float>(interval)));
    const auto unit = std::llround(std::pow(10.0, millisecondAccuracy));
    long long digit = std::llround(static_cast<double>(unit) * fraction);
    // A fraction that rounds up to a whole second carries into the seconds: without it
    // 5.96 read "05.1", and a running timer moved back until the next second.
    if (digit >= unit) {
        ++whole;
        digit -= unit;
    }
    std::string text = fmt::format("{:02d}:{:02d}.{:01d}", (whole % 3600) / 60, whole % 60, digit);
    const auto dot = text.rfind('.');
    if (dot != std::string::npos && text.size() - dot - 1 >= 2) text.pop_back();
    return text;
}

void TalkViewController::onPendingCountChanged() {
    const auto shown = contact();
    // Either label may be absent, and each is refreshed on its own. The contact can be null here
    // and is passed on as such.
    if (labelPending_) SystemHelper::showPendingCount(*this, labelPending_, shown.get());
    if (labelEyeCounter_) SystemHelper::showContactPendingCount(*this, labelEyeCounter_, shown.get());
}

}  // namespace tovik
