/*
 * Runs the talk screen's life: it builds the view, wires its buttons, and redraws it whenever it
 * appears or the contact changes. The contact is shared state behind contactMutex_, read through
 * contact() and replaced through setContact(). updateContact looks it up in the hub's contact
 * list, stores the listed object and sets titles, icons and the talk button from it; switchContact
 * does the same for a different contact and tells the hub. firstTime_ holds switches back until
 * the first viewDidAppear has placed the tool views. What appearing registers, such as ignored
 * touch areas and observers, disappearing takes away again.
 */
#include "ui/talk/TalkViewController.h"

#include <chrono>
#include <initializer_list>
#include <limits>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/VolumeButtons.h"
#include "ptt/PTTController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/ScreenCreations.h"
#include "ui/common/Slydeck.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

// ContactTypeGroup is not among these; updateContactLocked treats it apart and leaves the talk
// button alone for it.
bool isChannelType(int type) {
    return type == ContactTypeChannel || type == ContactTypeGroupChannel || type == ContactTypeConversation;
}

// A channel whose moderator tools the signed-in user may have.
bool hasModeratorTools(const Channel& channel) {
    return channel.isKurat() || channel.isMine() || channel.isModerator() || channel.isAdmin();
}

}  // namespace

// The talk screen's own buttons run along the bottom, where a tab bar would lie over them.
TalkViewController::TalkViewController() { hidesBottomBarWhenPushed = true; }

// Timers and player are stopped so that nothing keeps running for a screen that is gone. Nothing
// called from here may use self(): shared_from_this() throws once the last shared_ptr has been
// released.
TalkViewController::~TalkViewController() {
    if (timerSending_) timerSending_->invalidate();
    if (timerAvPlayerSending_) timerAvPlayerSending_->invalidate();
    if (avPlayer_) avPlayer_->stop();
    removeObservers();
    closeCurrentAlertView();
}

// Works only while a shared_ptr owns the screen, so not in the constructor either. Screens are
// therefore made through initWithContact.
std::shared_ptr<TalkViewController> TalkViewController::self() {
    return std::static_pointer_cast<TalkViewController>(shared_from_this());
}

// A null contact is logged but still gives a screen: it has no original contact, and the hub's
// active contact stays as it was. updateContact then shows it with the talk button off.
std::shared_ptr<TalkViewController> TalkViewController::initWithContact(const std::shared_ptr<Contact>& contact) {
    auto screen = std::make_shared<TalkViewController>();
    if (!contact) TLOG_ERROR("[TS]->initWithContact nil contact!!");
    // Written without the lock, since no one else has the screen yet.
    screen->contact_ = contact;
    if (contact) {
        // The clone keeps the contact as it was on opening, while contact_ is replaced by the
        // list's objects over time.
        screen->originalContact_ = contact->clone();
        Tovik::getClient()->setActiveContact(contact);
    }
    ScreenCreations::add("TalkViewController initWithContact: " + ScreenCreations::nameOf(contact));
    return screen;
}

// Returns its own shared_ptr, taken under the lock. Callers fetch it once into a local, so the
// object stays alive and the same throughout the method even if setContact runs meanwhile.
std::shared_ptr<Contact> TalkViewController::contact() const {
    std::lock_guard lock(contactMutex_);
    return contact_;
}

void TalkViewController::setContact(const std::shared_ptr<Contact>& contact) {
    // Null is ignored, so a screen that has a contact never loses it.
    if (!contact) return;
    std::lock_guard lock(contactMutex_);
    contact_ = contact;
}

// ---- Lifecycle ------------------------------------------------------------------------

void TalkViewController::loadView() {
    // layout_ and view_ are the same object, kept under both types; the rest of the class reaches
    // the subviews through layout_.
    layout_ = TalkViewLayout::make();
    view_ = layout_;
}

void TalkViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    auto& l = *layout_;
    // While this is true switchContact does nothing. viewDidAppear sets it to false after placing
    // the tool views.
    firstTime_ = true;
    talkType_ = kTalkChannel;
    savedStatus_ = kNoSavedStatus;
    l.imageMeshStateReceiving->hidden = true;
    avPlaying_ = false;
    l.imageServerRecording->image = ThemeSettings::imageNamed("mic_rec.png");
    l.imageServerRecording->hidden = !TovikConfig::get()->isServerRecording();
    l.viewNew->hidden = false;
    l.viewNew->backgroundColor = kit::Color::clearColor();
    for (const auto& picture : {l.imageProfile, l.imageUntrustedProfile}) {
        picture->clipsToBounds = true;
        picture->cornerRadius = 5;
        picture->borderColor = kit::Color::white(92.0 / 255, 0.5);
        picture->borderWidth = 1.3;
        picture->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    }
    // The next and previous buttons stand in for swipes when a screen reader runs. Its state is
    // read here, as the view loads.
    const bool reader = kit::ScreenReader::isRunning();
    l.buttonVoiceOverSwipeNext->accessibilityHint = SystemHelper::localize("label_next_contact");
    l.buttonVoiceOverSwipePrev->accessibilityHint = SystemHelper::localize("label_prev_contact");
    l.buttonVoiceOverSwipeNext->hidden = !reader;
    l.buttonVoiceOverSwipePrev->hidden = !reader;
    setTitleText("");
    updatesPending_ = false;
    l.levelMeterWide->setBandsColor(kit::Color::rgb255(200, 0, 0));
    // The meter gets its levels from getLevel(), through the AudioLevelSource interface.
    l.levelMeterWide->delegate = std::static_pointer_cast<AudioLevelSource>(self());
    tovikUsers_.clear();
    setUpGestures();

    auto& talk = *l.buttonPressToTalk;
    talk.accessibilityLabel = SystemHelper::localize("label_holdandspeak");
    talk.accessibilityIdentifier = kTalkButtonIdentifier;
    talk.backgroundColor = kit::Color::clearColor();
    // The screen owns the layout and the layout owns the button, so a strong pointer in the
    // handlers would keep all three alive for good. Each handler locks the weak one and does
    // nothing if the screen is gone.
    std::weak_ptr<TalkViewController> weakSelf = self();
    talk.addTarget(
        [weakSelf] {
            if (auto screen = weakSelf.lock()) screen->onPttPressed();
        },
        kit::ui::ControlEvent::TouchDown);
    // A touch can end inside the button, outside it, or be cancelled by the system. All three must
    // release, or talking would go on after the finger has left.
    for (auto event : {kit::ui::ControlEvent::TouchUpInside, kit::ui::ControlEvent::TouchUpOutside,
                       kit::ui::ControlEvent::TouchCancel}) {
        talk.addTarget(
            [weakSelf] {
                if (auto screen = weakSelf.lock()) screen->onPttReleased();
            },
            event);
    }

    Tovik::setTalkScreenVisible(true);
    navigationItem()->hidesBackButton = true;
    l.buttonRepeat->accessibilityLabel = SystemHelper::localize("button_repeat_lastmessage");
    l.imageReceivingRole->hidden = true;
    l.viewReceiving->backgroundColor = kit::Color::clearColor();
    l.viewDefault->backgroundColor = kit::Color::clearColor();
    l.viewModerator->backgroundColor = kit::Color::clearColor();
    l.viewReceiving->hidden = true;
    l.viewModerator->removeFromSuperview();
    l.buttonShowProfile->accessibilityLabel = SystemHelper::localize("title_profile");
    l.buttonShowProfile->hidden = Version::isMesh();
    l.imageRole->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    l.viewHighlight->backgroundColor = kit::Color::clearColor();
    l.labelModDetails->text.clear();
    // The three buttons speak the same label, so each gets an identifier of its own. The arrays
    // are paired by index and must keep the same order and length.
    const char* toolIdentifiers[] = {"label_moderator_tools1", "label_moderator_tools2", "label_moderator_tools3"};
    const std::shared_ptr<kit::ui::Button> toolButtons[] = {l.buttonModOptions, l.buttonTools, l.buttonToolsReceiving};
    for (int i = 0; i < 3; ++i) {
        toolButtons[i]->accessibilityLabel = SystemHelper::localize("label_moderator_tools");
        toolButtons[i]->accessibilityIdentifier = toolIdentifiers[i];
    }
    l.buttonModProfile->accessibilityLabel = SystemHelper::localize("lable_view_profile", "%contactname%", "");
    for (const auto& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             l.buttonCamera, l.imageCamera, l.buttonAlert, l.imageAlert, l.buttonQos, l.imageQos}) {
        part->hidden = true;
    }
    l.imageCamera->contentMode = kit::ui::ContentMode::Center;
    l.imageAlert->contentMode = kit::ui::ContentMode::Center;
    l.imageQos->contentMode = kit::ui::ContentMode::Center;
    l.buttonCamera->accessibilityLabel = SystemHelper::localize("label_camera");
    l.buttonAlert->accessibilityLabel = SystemHelper::localize("button_alert");
    l.buttonQos->accessibilityLabel = SystemHelper::localize("button_qos");
    SystemHelper::adjustWidth(l.viewTransparent.get());
    clearLabelText();
    connectButtons();
    // statusArray_, statusImages_ and statusDetail_ belong together by index: entry 1 is
    // menu_block_user with block_user.png and detail_block_user. An entry added to one list needs
    // its partners at the same place in the others. They are cleared first so that loading the
    // view again does not double them.
    statusArray_.clear();
    for (const char* key : {"menu_add_trust", "menu_block_user", "menu_channel_mute", "menu_disconnect_from_user"}) {
        statusArray_.push_back(SystemHelper::localize(key));
    }
    statusImages_ = {"trusted.png", "block_user.png", "channel_mute.png", "back_arrow_blk.png"};
    statusDetail_.clear();
    for (const char* key : {"detail_add_trust", "detail_block_user", "detail_channel_mute", "detail_disconnect_user"}) {
        statusDetail_.push_back(SystemHelper::localize(key));
    }
}

void TalkViewController::connectButtons() {
    auto& l = *layout_;
    std::weak_ptr<TalkViewController> weakSelf = self();
    // Ties a button's tap to a member function, again through a weak pointer. The actions must
    // take no arguments and return nothing to fit this pointer type.
    auto on = [weakSelf](const std::shared_ptr<kit::ui::Button>& button, void (TalkViewController::*action)()) {
        button->addTarget(
            [weakSelf, action] {
                if (auto screen = weakSelf.lock()) ((*screen).*action)();
            },
            kit::ui::ControlEvent::TouchUpInside);
    };
    on(l.buttonTools, &TalkViewController::onButtonModeratorTools);
    on(l.buttonToolsReceiving, &TalkViewController::onButtonModeratorTools);
    on(l.buttonModOptions, &TalkViewController::onButtonModSelections);
    on(l.buttonQos, &TalkViewController::onButtonQos);
    on(l.buttonCamera, &TalkViewController::onButtonCamera);
    on(l.buttonRepeat, &TalkViewController::onButtonRepeatLastMessage);
    on(l.buttonShowProfile, &TalkViewController::onbuttonShowProfile);
    on(l.buttonModProfile, &TalkViewController::onbuttonShowUntrustedProfile);
    on(l.buttonVoiceOverSwipeNext, &TalkViewController::onButtonVoiceOverSwipeNext);
    on(l.buttonVoiceOverSwipePrev, &TalkViewController::onButtonVoiceOverSwipePrev);
}

void TalkViewController::clearLabelText() {
    auto& l = *layout_;
    for (const auto& label : {l.labelChannelUserCount, l.labelUserDetails, l.labelTitle, l.labelExtraDetailsViewDefault,
                              l.labelReceivingUser, l.labelReceivingChannel, l.labelReceivingVotes}) {
        label->text.clear();
    }
    // viewDidLoad calls this before viewWillAppear has made the badge, so it can still be null.
    if (labelPending_) labelPending_->text.clear();
}

// Runs from both viewWillAppear and viewDidAppear, so whatever is set here is set twice per
// appearance and must bear repeating.
void TalkViewController::updateThemeDetails() {
    auto& l = *layout_;
    const double height = kit::Screen::bounds().height();
    // Only these three heights have a picture of their own: 667 takes ts_background_667h.png,
    // while 480 or 812 takes ts_background.png.
    const char* background = height == 568   ? "ts_background_568h.png"
                             : height == 667 ? "ts_background_667h.png"
                             : height == 736 ? "ts_background_736h.png"
                                             : "ts_background.png";
    view()->backgroundColor = kit::Color::withPattern(ThemeSettings::imageNamed(background));
    l.imageConnecting->image = ThemeSettings::imageNamed("ts_talk_ring.png");
    // Each theme update hides the ring. showConnectingView starts only from a hidden ring, so it
    // can be called again afterwards.
    l.imageConnecting->hidden = true;
    l.buttonPressToTalk->setImage(ThemeSettings::imageNamed("ts_talk_button_disabled.png"),
                                  kit::ui::ControlState::Disabled);
    if (labelPending_) labelPending_->textColor = kit::Color::whiteColor();
    const auto text = ThemeSettings::getTalkScreenTextColor();
    const auto detail = ThemeSettings::getTalkScreenDetailTextColor();
    l.labelTitle->textColor = text;
    l.labelReceivingUser->textColor = text;
    for (const auto& label : {l.labelJobTitle, l.labelChannelUserCount, l.labelUserDetails, l.labelReceivingChannel}) {
        label->textColor = detail;
    }
    l.imageUsers->image = ThemeSettings::imageNamed("ts_users.png");
    l.imageRepeat->image = ThemeSettings::imageNamed("repeat.png");
    l.imageCamera->image = ThemeSettings::imageNamed("camera.png");
    l.imageAlert->image = ThemeSettings::imageNamed("alert.png");
    l.imageMenu->image = ThemeSettings::imageNamed("ts_tools_arrow.png");
    // The private talk's banner and the receiving header have no picture under their
    // tools buttons: they show the tools' arrow themselves, as the header's tools do.
    for (const auto& tools : {l.buttonModOptions, l.buttonToolsReceiving})
        tools->setImage(ThemeSettings::imageNamed("ts_tools_arrow.png"), kit::ui::ControlState::Normal);
}

void TalkViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    updateThemeDetails();
    // The flag covers one trip to the camera. Cleared here, it lets the next real leaving exit the
    // sub-channel again.
    stayOnSubchannel_ = false;
    Tovik::setVisibleScreen(ScreenNameTable::kTalkScreen);
    if (const auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->navigationBar()->tintColor = ThemeSettings::getBackgroundColor();
    }
    const auto shown = contact();
    setProfilePicture(shown);
    savedStatus_ = kNoSavedStatus;
    // Only these two types take their state from the contact here; for others the flag keeps its
    // last value.
    if (shown && (shown->cType() == ContactTypeChannel || shown->cType() == ContactTypeConversation)) {
        channelConnected_ = shown->isOnline();
    }
    // Off during the first setRightNavButton, then on again before updateContact, which refreshes
    // the pending count only while it is set.
    showPending_ = false;
    setRightNavButton();
    Tovik::setTalkScreenVisible(true);
    showPending_ = true;

    const auto& hub = Tovik::getClient();
    // Busy and solo share one banner, so only one of them may show and busy wins. The last branch
    // hides the banner whichever of the two had it, since both methods end in setOnlineStatusBar.
    if (hub->getOnlineStatus() == ContactStatusBusy) {
        showNotifyBusy(true, SystemHelper::localize("status_busy"));
    } else if (hub->isSolo()) {
        showNotifySolo(true, SystemHelper::localize("details_solo"));
    } else {
        showNotifyBusy(false, "");
    }
    setToolMenu();
    // Made once and kept for later appearances as long as the pointers are set.
    if (!labelPending_) labelPending_ = SystemHelper::createBadgeLabel();
    if (!labelEyeCounter_) labelEyeCounter_ = SystemHelper::createBadgeLabel();
    adjustForMesh();
    buttonIsLocked_ = TovikConfig::get()->pttButtonLock();
    playVoiceFileIfNeeded();
    onMessageStateChanged();

    auto& meter = *layout_->levelMeterWide;
    meter.setInactiveColor(kit::Color::clearColor());
    // A 375 point wide screen gets the wide, even bands; at 320 the else branch moves the meter's
    // leading edge and narrows the bands.
    if (kit::Screen::bounds().width() > 320) {
        meter.setBandWidth(16, 4, 10);
        meter.setEvenBars(true);
    } else {
        layout_->lcLevelMeterLeading->setConstant(-8);
        meter.setBandWidth(12.3, 4, 10);
    }
    updateContact();
    // Set again because updateContact may have put the list's newer object in place of the contact
    // the first call saw.
    setRightNavButton();
}

void TalkViewController::tellWhereHistoryTurnsOn() {
    // Once a run, on the first talk screen: a new device keeps no history until
    // the person turns it on, which he would otherwise find out too late.
    // The application's toast, as the screen's own answers its quality button (a tap
    // while it shows hides it), in this screen's room.
    static bool told = false;
    // Shared by all talk screens. If history is available the flag stays false, so the notice can
    // still come later in the same run.
    if (told || Tovik::getClient()->isHistoryAvailable()) return;
    told = true;
    auto& app = TovikAppDelegate::sharedInstance();
    const auto root = app.window() ? app.window()->rootViewController() : nullptr;
    const std::string text = SystemHelper::localize("toast_history_is_off");
    if (!root) return app.toastView().showToast(text, nullptr);
    // The toast is placed in the root controller's view, so the free band is converted from this
    // screen's coordinates to those of the root.
    app.toastView().showToast(text, root, view_->convertRectToView(toastRoom(), root->view().get()));
}

void TalkViewController::showToast(const std::string& text) {
    if (toastView()) toastView()->showToast(text, self(), toastRoom());
}

// The level meter under the talk area draws nothing while nobody talks, and a toast
// is brief: the band from the talk area down to the small buttons is free to show it.
kit::Rect TalkViewController::toastRoom() const {
    const auto& l = *layout_;
    const double top = l.transformView->frame().y() + l.transformView->frame().height();
    const double bottom = l.buttonCamera->frame().y();
    // With the talk area ending at 400 and the buttons starting at 430 the band is 30 high. Should
    // the buttons start higher than the talk area ends, the height becomes 0 instead of negative.
    return l.convertRectToView({0, top, l.bounds().width(), std::max(0.0, bottom - top)}, view_.get());
}

void TalkViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    updateThemeDetails();
    const kit::Rect screen = kit::Screen::bounds();
    // On a 320 by 568 screen these are {0, 65, 320, 85} and {30, 0, 260, 548}. They are kept as
    // members because viewDidDisappear has to remove the very same rectangles from the side menu.
    rectIgnoreDisplay_ = {0, 65, screen.width(), 85};
    rectAllowedSlideTouches_ = {30, 0, screen.width() - 60, screen.height() - 20};
    rectDisplayView_ = layout_->viewNew->frame();
    startKnobSensor();
    navigationItem()->hidesBackButton = true;
    if (const auto& deck = TovikAppDelegate::sharedInstance().menuController()) {
        deck->addIgnoreRect(rectIgnoreDisplay_);
        deck->addIgnoreRect(rectAllowedSlideTouches_);
    }
    const auto shown = contact();
    if (shown) {
        const bool user = shown->cType() == ContactTypeUser;
        // A user is counted only as "User", without a name; other contacts are counted under their
        // display name.
        AnalyticsTrackerImpl::get().trackPageView("/Talk/" + (user ? std::string("User") : shown->displayName()));
    }
    Tovik::setTalkScreenVisible(true);
    onPendingCountChanged();
    loadRecents();
    tellWhereHistoryTurnsOn();

    // Registered once per appearance: removeObservers clears the id on leaving, and the next
    // appearance registers again.
    if (!audioRouteObserver_) {
        std::weak_ptr<TalkViewController> weakSelf = self();
        // Posted on the audio session's thread.
        audioRouteObserver_ = kit::ui::NotificationCenter::defaultCenter().addObserver(
            "audioRouteChanged", [weakSelf](const kit::ui::Notification&) {
                // The handler moves to the main queue before touching the screen. The pointer
                // stays weak across that hop too, as the screen may be gone by the time the block
                // runs.
                kit::DispatchQueue::main()->async([weakSelf] {
                    if (auto screen = weakSelf.lock()) screen->onAudioRouteChanged();
                });
            });
    }
    hookUnhookVb();

    // This waits for the first appearance because it calculates from the frames of the view on
    // screen.
    if (firstTime_) {
        auto& l = *layout_;
        const kit::Rect transparent = l.viewTransparent->frame();
        // Stretches the area from its own top to the bottom of the view: with a view 568 high and
        // a top of 64 it becomes 504 high. Both tool views then take this width and height.
        const double height = view()->frame().height() - transparent.y();
        l.viewTransparent->setFrame({transparent.x(), transparent.y(), transparent.width(), height});
        l.viewTransparent->userInteractionEnabled = false;
        const kit::Rect tools = l.viewModeratorTools->frame();
        const kit::Rect waiting{tools.x(), -tools.height(), transparent.width(), height};
        l.viewModeratorTools->setFrame(waiting);
        l.viewModeratorSelections->setFrame(waiting);
        l.viewModeratorTools->setDelegate(std::static_pointer_cast<ModeratorToolsDelegate>(self()));
        l.viewModeratorSelections->setDelegate(std::static_pointer_cast<ModeratorToolSelectionDelegate>(self()));
        // Cleared before the calls below, since they can lead to switchContact, which ignores
        // everything while it is set.
        firstTime_ = false;
        // 2 is ToolMenuUntrustedListener: its menu is opened now that the views have their place.
        if (toolMenu_ == 2) showUntrustedMenuAndForceHidden(false);
        onMessageStateChanged();
        if (shown && shown->cType() == ContactTypeChannel) getUsers();
    }
}

void TalkViewController::viewWillDisappear(bool animated) {
    TovikViewController::viewWillDisappear(animated);
    // Skipped when the camera is opened from here, so the sub-channel and the open menus are still
    // there on return.
    if (!stayOnSubchannel_) {
        PTTController::instance().exitSubchannel();
        showModeratorToolsAndForceHidden(true);
        showUntrustedMenuAndForceHidden(true);
        disconnectFromKuratedUser();
    }
    removeBadges();
    stopAvPlayer();
    // Passing the current contact is no real switch: it looks the contact up again and stores the
    // list's present object, without redrawing when it is the same one.
    switchContact(contact());
    // The application's toast of where history turns on lies in this screen's room,
    // which on the next screen may hold anything.
    auto& toast = TovikAppDelegate::sharedInstance().toastView();
    // The message is compared so that another toast of the application is left showing.
    if (toast.isToasting() && toast.getMessage() == SystemHelper::localize("toast_history_is_off"))
        toast.hideToastMessage();
}

void TalkViewController::viewDidDisappear(bool animated) {
    TovikViewController::viewDidDisappear(animated);
    if (const auto& deck = TovikAppDelegate::sharedInstance().menuController()) {
        deck->removeIgnoreRect(rectIgnoreDisplay_);
        deck->removeIgnoreRect(rectAllowedSlideTouches_);
    }
    Tovik::setTalkScreenVisible(false);
    stopElapsedTime();
    removeObservers();
    // Closed by code, which is no answer: nothing connects. It is dropped as well, or
    // the stale prompt would keep the next one from opening.
    if (alertPrompt_) {
        if (alertPrompt_->isVisible()) alertPrompt_->dismissWithClickedButtonIndex(1, false);
        alertPrompt_ = nullptr;
    }
    closeCurrentAlertView();
    kit::ui::VolumeButtons::setIntercepting(false);
}

// Runs on disappearing and again in the destructor. The id is reset after removal, so the second
// run does not remove it twice.
void TalkViewController::removeObservers() {
    auto& center = kit::ui::NotificationCenter::defaultCenter();
    if (audioRouteObserver_) center.removeObserver(*audioRouteObserver_);
    audioRouteObserver_.reset();
    observeVolumeUp(false);
}

// ---- Contact change and display ----------------------------------------------------------

void TalkViewController::switchContact(const std::shared_ptr<Contact>& candidate) {
    if (!candidate) {
        TLOG_ERROR("[TS]->switchContact trying to switch to a nil contact!!");
        return;
    }
    // Before the first appearance is complete the request is dropped, not kept for later: the
    // contact stays what it was.
    if (firstTime_) return;
    const auto list = Tovik::getClient()->getContactList();
    // Name and type are both needed for the lookup, as a user and a channel may bear the same
    // name.
    const auto listed = list ? list->getContact(candidate->name().value_or(""), candidate->cType()) : nullptr;
    if (!listed) {
        // A contact outside the list is stored, but nothing is redrawn here and the hub's active
        // contact is not changed.
        setContact(candidate);
        return;
    }
    const auto current = contact();
    // The same contact may come as a newer object, so that object is stored although the display
    // needs no switch.
    if (listed->isSame(current)) {
        TLOG_DEBUG("[TS] SwitchContact NO switch - same contact {}", ScreenCreations::nameOf(current));
        setContact(listed);
        return;
    }
    TLOG_DEBUG("[TS] SwitchContact from {} to {}", ScreenCreations::nameOf(current), ScreenCreations::nameOf(listed));
    // Stored before the calls below, because they read the contact through contact() and would
    // otherwise draw the old one.
    setContact(listed);
    setRightNavButton();
    updateContact();
    setProfilePicture(listed);
    if (const auto channel = std::dynamic_pointer_cast<Channel>(listed); channel && hasModeratorTools(*channel)) {
        layout_->viewModeratorTools->viewDidLoad(listed);
    }
    Tovik::getClient()->setActiveContact(listed);
    onMessageStateChanged();
}

void TalkViewController::createConversationViewController(CreateConversationViewController&,
                                                          const std::shared_ptr<Conversation>& conversation) {
    // Popped without animation, so this screen is back in front before it changes. A null
    // conversation only closes the creating screen.
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
    if (conversation) switchContact(conversation);
}

void TalkViewController::updateContact() {
    const auto started = std::chrono::steady_clock::now();
    {
        // updateContactLocked can come back here through switchContact, so this mutex has to let
        // the same thread lock it twice. The camera and other buttons are set after the lock is
        // released.
        std::lock_guard lock(contactSync_);
        updateContactLocked();
    }
    showCameraButton();
    setActiveScreenButtons();
    TLOG_DEBUG("[TS]->< updateContact took {} ms",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

// First draws what the contact itself tells, then looks it up in the list and lets the listed
// object decide the rest. The signed-out check at the end overrides the talk button and the detail
// text set before it.
void TalkViewController::updateContactLocked() {
    auto& l = *layout_;
    const auto& hub = Tovik::getClient();
    const bool asynchronous = TovikConfig::get()->asynchronousMode();
    hideExtraDetails(true);
    auto shown = contact();
    if (!shown) {
        TLOG_ERROR("[TS] Contact is nil");
    } else {
        const auto icon = ThemeSettings::imageNamed(SystemHelper::iconForContact(shown.get()));
        l.imageReceivingState->image = icon;
        l.imageMeshStateReceiving->image = icon;
        l.imageState->image = icon;
        l.labelUserDetails->text = SystemHelper::statusTextForContact(*shown);
        const auto list = hub->getContactList();
        auto listed = list ? list->find(shown) : nullptr;
        // A contact the list no longer finds gets a second chance through getChangedChannelType.
        // Only if that fails too is it shown as not in the list, with talking off.
        if (!listed) listed = getChangedChannelType();
        if (!listed) {
            l.labelTitle->text = shown->displayName();
            l.labelUserDetails->text = SystemHelper::localize("user_not_in_contacts_list");
            l.imageState->image = ThemeSettings::imageNamed("ts_unknown.png");
            enableTalkButton(false);
            setProfilePicture(shown);
            setToolMenu();
        } else {
            if (listed->isSame(shown)) {
                setContact(listed);
            } else {
                switchContact(listed);
            }
            // Read again, since either branch above may have replaced the contact; what follows
            // must use the new object.
            shown = contact();
            const int type = shown->cType();
            if (isChannelType(type)) {
                if (hub->getMessageManager()->isSending()) {
                    showSendingVotes();
                } else {
                    showReceivingVotes();
                }
                const auto channel = std::dynamic_pointer_cast<Channel>(shown);
                if (channel && !Version::isMesh()) {
                    // An empty owner is the sign that details are still to be asked for.
                    // Conversations are left out of this.
                    if (type != ContactTypeConversation && channel->owner().value_or("").empty()) {
                        hub->getChannelDetails(shown);
                    }
                    const auto& tools = *l.viewModeratorTools;
                    // Loads the tools if they were never loaded, and refreshes them while they are
                    // open. Tools that are loaded but closed are left alone, so routine updates do
                    // not rebuild them.
                    if (hasModeratorTools(*channel) && !(!tools.visible() && tools.hasBeenLoaded())) {
                        l.viewModeratorTools->viewDidLoad(shown);
                    }
                }
            } else {
                showOfflineMessages();
            }
            setToolMenu();
            l.labelTitle->text = shown->displayName();
            l.labelReceivingChannel->text = shown->displayName();
            if (showPending_) onPendingCountChanged();
            if (type != ContactTypeGroup) {
                bool available;
                const auto channel = std::dynamic_pointer_cast<Channel>(shown);
                // The order decides. A mesh channel must be online and not listen-only. Next,
                // whatever is offline is refused, except a user in asynchronous mode. Users who
                // get past that need authorization, and other contacts may talk. So an offline
                // user in asynchronous mode ends at authorized(), while an offline channel outside
                // mesh gets false.
                if (Version::isMesh() && channel) {
                    available = channel->isOnline() && !channel->getOptionListenOnly();
                } else if (!shown->isOnline() && (type != ContactTypeUser || !asynchronous)) {
                    available = false;
                } else if (const auto user = std::dynamic_pointer_cast<User>(shown)) {
                    available = user->authorized();
                } else {
                    available = true;
                }
                enableTalkButton(available);
            }
        }
    }
    // Must stay last to win over the above. Signed out, only a user in asynchronous mode can be
    // talked to; everything else, a null contact included, gets a disabled button and the offline
    // text.
    if (!hub->signedIn()) {
        if (shown && shown->cType() == ContactTypeUser && asynchronous) {
            enableTalkButton(true);
            l.labelUserDetails->text = SystemHelper::statusTextForContact(*shown);
        } else {
            enableTalkButton(false);
            l.labelUserDetails->text = SystemHelper::localize("app_is_offline");
        }
    }
}

// Button and volume ring change together, so the picture always matches whether one can talk.
void TalkViewController::enableTalkButton(bool enable) {
    layout_->buttonPressToTalk->enabled = enable;
    layout_->imageVolume->image =
        ThemeSettings::imageNamed(enable ? "volume_ring.png" : "volume_ring_disconnected.png");
}

void TalkViewController::getUsers() {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel || !channel->isOnline()) return;
    // A valid list of connected users is drawn at once. Otherwise the hub is asked for it, and
    // nothing is redrawn here.
    if (channel->connectedListValid()) {
        updateContact();
    } else {
        Tovik::getClient()->getChannelConnectedUsersEx(channel->name().value_or(""));
    }
}

// Only dims the camera picture, 1.0 for usable and 0.3 for not; the button itself is not touched.
// cameraPressed does its own checks.
void TalkViewController::setCameraImageAlpha() {
    const auto shown = contact();
    if (!shown) return;
    const auto& hub = Tovik::getClient();
    const bool offlineHistory = !hub->signedIn() && hub->isHistoryAvailable();
    auto& image = *layout_->imageCamera;
    if (shown->cType() == ContactTypeUser) {
        // Only 2 can light the picture, and then only for a user who is online or with history
        // while signed out. 0 and 1 dim it; other values leave it as it was.
        switch (shown->imageSupport()) {
            case 2: image.alpha = shown->isOnline() || offlineHistory ? 1.0 : 0.3; break;
            case 0:
            case 1: image.alpha = 0.3; break;
            default: break;
        }
        return;
    }
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    if (!channel || !channel->supportsImages()) {
        image.alpha = 0.3;
    } else if (shown->isOnline() || offlineHistory) {
        // In mesh, a listen-only channel stays dim even when online.
        image.alpha = Version::isMesh() && channel->getOptionListenOnly() ? 0.3 : 1.0;
    } else {
        image.alpha = 0.3;
    }
}

void TalkViewController::loadConnectingView() {
    layout_->transformView->setPerspective(-0.0025);
    layout_->imageConnecting->hidden = true;
}

void TalkViewController::showConnectingView() {
    auto& ring = *layout_->imageConnecting;
    // A visible ring is already spinning; starting again would make it jump back to its first
    // angle.
    if (!ring.hidden) return;
    loadConnectingView();
    kit::ui::LayerAnimation spin;
    spin.keyPath = "transform.rotation.z";
    spin.fromValue = 0;
    // One full turn, 2 pi, in 7 seconds. Linear timing keeps the speed even where one turn runs
    // into the next.
    spin.toValue = 6.2831855;
    spin.duration = 7.0;
    spin.repeatCount = std::numeric_limits<double>::infinity();
    spin.timingFunction = "linear";
    ring.addAnimation(spin, "transform.rotation.z");
    // Shown last, because loadConnectingView has just made sure it is hidden.
    ring.hidden = false;
}

void TalkViewController::hideConnectingView() {
    layout_->imageConnecting->removeAllAnimations();
    // Hiding the ring is also what allows showConnectingView to start it again.
    layout_->imageConnecting->hidden = true;
}

void TalkViewController::setTitleText(const std::string& text) {
    title = text;
    navigationItem()->title = text;
}

// Read by the level meter, which has this screen as its delegate.
float TalkViewController::getLevel() { return static_cast<float>(Tovik::getClient()->getMessageManager()->getLevel()); }

void TalkViewController::showNotifyBusy(bool show, const std::string& text) {
    setOnlineStatusBar(show, text, kit::Color::rgb(1.0, 127.0 / 255, 0, 1.0));
}

void TalkViewController::showNotifySolo(bool show, const std::string& text) {
    setOnlineStatusBar(show, text, kit::Color::rgb(0, 127.0 / 255, 1.0, 1.0));
}

// Text and colour are set even when hiding, so a hidden banner keeps no old message.
void TalkViewController::setOnlineStatusBar(bool show, const std::string& text, const kit::Color& color) {
    auto& banner = *layout_->labelOnlineStatus;
    banner.hidden = !show;
    banner.text = text;
    banner.backgroundColor = color;
}

}  // namespace tovik
