#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/audio/SoundPlayer.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/NotificationCenter.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/CameraViewController.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/TovikViewController.h"
#include "ui/contacts/CreateConversationViewController.h"
#include "ui/contacts/QuickDialViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/moderation/ModeratorToolSelectionView.h"
#include "ui/moderation/ModeratorToolsView.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ConversationProfileViewController.h"
#include "ui/profile/InviteUsersToChannelViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/LevelMeterView.h"
#include "ui/talk/TalkViewDelegate.h"
#include "ui/talk/TalkToolKinds.h"
#include "ui/talk/TalkViewLayout.h"

namespace tovik {

class AlertPromptView;
class Channel;
class Contact;
class Conversation;
class MessageContext;
namespace kit::ui {
class LongPressGestureRecognizer;
class SwipeGestureRecognizer;
}  // namespace kit::ui
class MessageManager;
class User;

// The application's main screen: one active contact (user, channel, group channel
// or conversation) with the push-to-talk button, a header naming the contact and its
// state, and a second header that flips in while somebody talks. It mirrors the
// voice engine (connecting, sending, receiving, idle), plays a channel's voice intro
// once before the user may talk there, and takes the volume-up key over while it
// shows. Openers make it with initWithContact and close it when it asks through
// TalkViewDelegate.
//
// Main thread only. The push-to-talk controller's callbacks and the voice intro's
// player report on other threads and only queue their work to the main queue.
class TalkViewController : public TovikViewController,
                           public AudioLevelSource,
                           public kit::audio::SoundPlayerDelegate,
                           public ModeratorToolsDelegate,
                           public ModeratorToolSelectionDelegate,
                           public kit::ui::GestureRecognizerDelegate,
                           public kit::ui::AlertViewDelegate,
                           public AlertViewDelegate,
                           public CameraViewControllerDelegate,
                           public kit::ui::TabBarControllerDelegate,
                           public ChannelProfileViewControllerDelegate,
                           public ConversationProfileViewControllerDelegate,
                           public UserProfileViewControllerDelegate,
                           public MediaViewControllerDelegate,
                           public InviteUsersToChannelViewControllerDelegate,
                           public QuickDialViewDelegate,
                           public CreateConversationViewDelegate,
                           public ChannelUsersViewDelegate,
                           public HistoryViewExDelegate {
public:
    // The talk targets inside a moderated channel.
    enum TalkType { kTalkChannel = 10, kTalkModerators = 11, kTalkUntrustedUser = 13, kTalkStaffUser = 14 };
    static constexpr int kNoSavedStatus = -2;
    static constexpr double kFlipSeconds = 0.2;
    static constexpr double kTimeTickSeconds = 0.1;
    static constexpr double kIntroDelaySeconds = 0.3;
    static constexpr const char* kTalkButtonIdentifier = "button_holdandspeak";
    // Horizontal swipes count only in the contact display, vertical ones at the top.
    static constexpr double kSwipeBandTop = 4;
    static constexpr double kVerticalSwipeBandBottom = 65;
    static constexpr double kPanelMargin = 20;
    static constexpr double kSlideSeconds = 0.2;
    static constexpr double kOffScreenLeft = -265;
    static constexpr double kOffScreenRight = 300;
    static constexpr double kLongPressSeconds = 0.05;
    // Marks the information alert that offers the system settings.
    static constexpr int kSettingsAlertTag = kInformationAlertSettingsTag;
    static constexpr double kOptionsFlipSeconds = 0.5;
    // The tabs of the options screens.
    enum OptionsTab { kTabLastActive = 0, kTabProfile = 1, kTabUsers = 2, kTabHistory = 3 };

    TalkViewController();
    ~TalkViewController() override;
    static std::shared_ptr<TalkViewController> initWithContact(const std::shared_ptr<Contact>& contact);

    // ---- Contact display ----
    std::shared_ptr<Contact> contact() const;
    const std::shared_ptr<Contact>& originalContact() const { return originalContact_; }
    std::shared_ptr<TalkViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<TalkViewDelegate>& delegate) { delegate_ = delegate; }
    // Whether its bar shows the side menu's button (opened from the menu) instead of back.
    void setShowSlideMenuButton(bool show) { showSlideMenuButton_ = show; }
    bool showSlideMenuButton() const { return showSlideMenuButton_; }
    const std::shared_ptr<TalkViewLayout>& layout() const { return layout_; }

    void switchContact(const std::shared_ptr<Contact>& candidate);
    void createConversationViewController(CreateConversationViewController& screen,
                                          const std::shared_ptr<Conversation>& conversation) override;
    void updateContact();
    void enableTalkButton(bool enable);
    void getUsers();
    void setCameraImageAlpha();
    void loadConnectingView();
    void showConnectingView();
    void hideConnectingView();
    void setTitleText(const std::string& text);
    float getLevel() override;
    void showNotifyBusy(bool show, const std::string& text);
    void showNotifySolo(bool show, const std::string& text);
    void setOnlineStatusBar(bool show, const std::string& text, const kit::Color& color);
    void updateThemeDetails();
    void clearLabelText();

    int talkType() const { return talkType_; }
    void setTalkType(int type) { talkType_ = type; }
    const std::shared_ptr<User>& talkingUser() const { return talkingUser_; }
    const std::shared_ptr<User>& kuratedUser() const { return kuratedUser_; }
    void setKuratedUser(const std::shared_ptr<User>& user) { kuratedUser_ = user; }
    int toolMenu() const { return toolMenu_; }
    bool firstTime() const { return firstTime_; }
    kit::Rect rectIgnoreDisplay() const { return rectIgnoreDisplay_; }
    kit::Rect rectAllowedSlideTouches() const { return rectAllowedSlideTouches_; }

    // ---- Message state ----
    void onMessageStateChanged();
    void messageSending(MessageManager* engine);
    void messageIdle(MessageManager* engine);
    void messageReceiving(MessageManager* engine);
    void processKuratMessage(MessageManager* engine, bool isMatch);
    void showReceivingNone(MessageManager* engine);
    void showReceivingModeratorsSubChannel(MessageManager* engine);
    void showReceivingUntrustedSubChannel(MessageManager* engine);
    void showReceivingUserRole(const std::shared_ptr<User>& user);
    void showModeratorUserRole(const std::shared_ptr<User>& user);
    void showUntrustedChannelRole();
    void setDefaultViewDetails(bool details);
    void flipToTalkingUser();
    void flipToDefault();
    // Any thread: handed to the main thread without waiting, in call order.
    void startTimeAnimation(double start);
    void stopTimeAnimation();
    // Main thread: the elapsed time of one message, kept running through its repeated
    // state announcements; and its end.
    void showElapsedTimeOf(const std::shared_ptr<const MessageContext>& message, int32_t seconds);
    void stopElapsedTime();
    void showOnlineUsage();
    static std::string formatNSTimeInterval(double interval, int millisecondAccuracy);
    void onPendingCountChanged();
    bool isTimeRunning() const { return timerSending_ != nullptr; }

    // ---- Voice intro ----
    std::optional<std::vector<uint8_t>> shouldPlayVoiceIntro();
    void playVoiceFileIfNeeded();
    void playVoiceFile(const std::vector<uint8_t>& data);
    void stopAvPlayer();
    void startAvPlayerTimeAnimationOnMainThread();
    void stopAvPlayerTimeAnimationOnMainThread();
    void showAvPlayerOnlineUsage();
    bool isVoiceIntroPlaying() const { return isVoiceIntroPlaying_; }
    int savedStatus() const { return savedStatus_; }
    void soundPlayerDidFinishPlaying(kit::audio::SoundPlayer& player, bool successfully) override;
    void soundPlayerDecodeErrorDidOccur(kit::audio::SoundPlayer& player, const std::string& error) override;

    // ---- Push-to-talk button ----
    void onPttPressed();
    void onPttReleased();
    void hookUnhookVb();

    // ---- Header buttons and details ----
    void onButtonQos();
    void announceVoiceOverMessage(const std::string& text);
    void showQosButton();
    std::shared_ptr<const kit::Image> imageForQos();
    void setActiveScreenButtons();
    void showAlertButton();
    void showCameraButton();
    void onButtonCamera();
    // The camera for the contact, when a picture may go to it now.
    void cameraPressed();
    void onButtonRepeatLastMessage();
    void setRightNavButton();
    void setLeftNavButton();
    void onBackPressed();
    void slideNav();
    void quickDial();
    void quickDialViewController(QuickDialViewController& screen, const std::shared_ptr<Contact>& chosen) override;
    void onbuttonShowProfile();
    // The screen-reader buttons: next and previous contact of the ring.
    void onButtonVoiceOverSwipeNext();
    void onButtonVoiceOverSwipePrev();
    void setProfilePicture(const std::shared_ptr<Contact>& contact);
    void setUntrustedProfilePicture(const std::shared_ptr<User>& user);
    void adjustForMesh();
    bool showJobTitle();
    void hideExtraDetails(bool hide);
    void hideReceivingVotes(bool hide);
    void showReceivingVotes();
    void setReceivingVoteCount(int64_t likeCount, int64_t unlikeCount);
    void showSendingVotes();
    void setSendingVoteCount(int64_t likeCount, int64_t unlikeCount);
    void showOfflineMessages();
    void setOfflineMessagesCount(int64_t count);
    void removeBadges();
    std::shared_ptr<Contact> getChangedChannelType();
    bool channelConnected() const { return channelConnected_; }
    void setChannelConnected(bool connected) { channelConnected_ = connected; }
    bool powerButtonPressed() const { return powerButtonPressed_; }
    void setPowerButtonPressed(bool pressed) { powerButtonPressed_ = pressed; }
    const kit::Color& colorVoteTextGreen() const { return colorVoteTextGreen_; }
    const kit::Color& colorVoteTextRed() const { return colorVoteTextRed_; }
    // The rows of the moderator actions menu, made at load.
    const std::vector<std::string>& statusArray() const { return statusArray_; }
    const std::vector<std::string>& statusImages() const { return statusImages_; }
    const std::vector<std::string>& statusDetail() const { return statusDetail_; }
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }

    // ---- Moderator tools ----
    bool moderatorToolsEnabled();
    bool trustedUser();
    bool standardUser();
    void setToolMenu();
    void onButtonModeratorTools();
    void showModeratorToolsAndForceHidden(bool forceHidden);
    void moderatorToolsView(ModeratorToolsView& view, const std::string& user, int type, double duration) override;
    void setTalkToKuratedUser();
    void addModeratorView();
    void disconnectFromKuratedUser();
    const std::string& lastChannelUser() const { return lastChannelUser_; }
    void setLastChannelUser(const std::string& name) { lastChannelUser_ = name; }
    bool moderatorToolsBusy() const { return moderatorToolsBusy_; }
    bool selectionMenuBusy() const { return selectionMenuBusy_; }
    bool unTrustedMenuBusy() const { return unTrustedMenuBusy_; }
    bool conversationMenuBusy() const { return conversationMenuBusy_; }

    // ---- Menus and role checks ----
    void showSelectionMenuAndForceHidden(bool forceHidden);
    void showUntrustedMenuAndForceHidden(bool forceHidden);
    void showConversationMenuAndForceHidden(bool forceHidden);
    void moderatorToolSelectionView(ModeratorToolSelectionView& view,
                                    const ModeratorToolsSelectionEntry& selected) override;
    void onButtonModSelections();
    void onbuttonShowUntrustedProfile();
    void checkRoleChanged();
    void checkForModeratorsOnKuratChannel();
    bool updatesPending() const { return updatesPending_; }

    // ---- Recents, audio route, volume key ----
    void startKnobSensor();
    void onAudioRouteChanged();
    void onVolumeUpButtonPressed();
    // While history is off, the first talk screen of a run says where it turns on.
    void tellWhereHistoryTurnsOn();
    // The screen's toast, in the room between the talk area and the small buttons.
    void showToast(const std::string& text);
    // Where a toast of this screen lies (points of the screen's view): toasts elsewhere
    // lie 50 points above the middle, which is the talk button's top here.
    kit::Rect toastRoom() const;

    // ---- Gestures and the recents ring ----
    void loadRecents();
    int getContactIndex(const std::shared_ptr<Contact>& contact) const;
    const std::vector<std::shared_ptr<Contact>>& tovikUsers() const { return tovikUsers_; }
    void gestureSwipeLeft();
    void gestureSwipeRight();
    void gestureSwipeUp();
    void gestureSwipeDown();
    void handleLongPress(kit::ui::GestureRecognizer& recognizer);
    void animateLabelL();
    void animateLabelR();
    void swipeLeftFinish();
    void swipeRightFinish();
    void animateLabelBackL();
    void animateLabelBackR();
    void refreshSoloAndActiveContact();
    bool shouldReceiveTouch(kit::ui::GestureRecognizer& recognizer, const kit::ui::Touch& touch) override;
    bool shouldRecognizeSimultaneously(kit::ui::GestureRecognizer&, kit::ui::GestureRecognizer&) override {
        return true;
    }
    const std::shared_ptr<kit::ui::SwipeGestureRecognizer>& swipeRecognizerLeft() const { return swipeLeft_; }
    const std::shared_ptr<kit::ui::LongPressGestureRecognizer>& longPress() const { return longPress_; }

    // ---- Channel connection, alerts and the call alert ----
    void onPowerButton();
    void connectDisconnectChannel(bool connect);
    void getPasswordForChannel();
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) override;
    void alertFinished(int index, kit::ui::AlertView& alert);
    void alertMessage(const std::string& text, bool showSettingsOptions = false);
    void onButtonCallAlert();
    void onButtonCallAlertLongPress(kit::ui::GestureRecognizer& recognizer);
    void alertMessageViewController(AlertMessageViewController& controller) override;
    void onConversationLeft();
    void cameraViewController(CameraViewController& controller, std::shared_ptr<const kit::Image> image) override;
    bool stayOnSubchannel() const { return stayOnSubchannel_; }

    // ---- Options screens and the answers of the child screens ----
    bool fromTrendingList = false;
    void onOptionsPressed();
    void onOptionsPressedWithTabIndex(int tab);
    std::optional<std::string> getUserOnChannel() const;
    void showUserOptions(const std::shared_ptr<Contact>& shown, int tab);
    void showChannelOptions(int tab);
    void pushChannelTabController(int tab);
    void popAndFlip();
    const std::shared_ptr<kit::ui::TabBarController>& tabUserController() const { return tabUserController_; }
    const std::shared_ptr<kit::ui::TabBarController>& tabChannelController() const { return tabChannelController_; }
    void didSelectViewController(kit::ui::TabBarController& tabs,
                                 const std::shared_ptr<kit::ui::ViewController>& chosen) override;
    void inviteUsersToChannelViewController(InviteUsersToChannelViewController& screen) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;
    void conversationProfileViewController(ConversationProfileViewController& screen, int result) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& shown,
                                   int results, const nlohmann::json& data) override;
    void mediaViewController(MediaViewController& screen, const std::shared_ptr<Contact>& shown, int result,
                             bool backPressed) override;
    void channelUsersViewController(ChannelUsersViewController& screen, const std::shared_ptr<Contact>& chosen,
                                    int result, bool backPressed) override;
    void historyViewDelegate(HistoryExViewController& screen, const std::shared_ptr<Contact>& chosen, int result,
                             bool backPressed) override;
    // The channel password prompt while it is open; the channel connection opens it.
    const std::shared_ptr<AlertPromptView>& alertPrompt() const { return alertPrompt_; }
    void setAlertPrompt(const std::shared_ptr<AlertPromptView>& prompt) { alertPrompt_ = prompt; }
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<TalkViewController> self();
    void setContact(const std::shared_ptr<Contact>& contact);
    // The callback the controller runs on its queue: a redraw on the main queue.
    std::function<void()> redrawLater();
    void updateContactLocked();
    // A contact selected elsewhere while this screen shows becomes its contact.
    void onContactSelected(const Event& event);
    void setTalkButtonImage(const std::string& name);
    void startTimeAnimationOnMainThread(double start);
    void stopTimeAnimationOnMainThread();
    void observeVolumeUp(bool observe);
    void removeObservers();
    void connectButtons();
    // The shared slide of a panel down into viewTransparent or back up. open fills and
    // adds the panel and answers whether it may open; the busy flag is the panel's.
    void slidePanel(const std::shared_ptr<kit::ui::View>& panel, bool TalkViewController::*busy, bool isOpen,
                    const std::function<bool()>& open, std::function<void()> closed);
    std::vector<ModeratorToolsSelectionEntry> selectionMenuRows(const Channel& channel);
    void onSelectionRowForKuratedUser(const ModeratorToolsSelectionEntry& selected);
    void onMenuRowForToolMenu(const ModeratorToolsSelectionEntry& selected);
    // Drops the chosen user of a private talk and closes the panels about it.
    void dropChosenUser();
    // The event table's parts.
    void onToastEvent(const Event& event);
    void onVisualEvent(const Event& event);
    void onProfilesUpdated(const Event& event, bool background);
    void onContactChanged(const Event& event);
    void catchUpAfterBackground();
    void setUpGestures();
    void closeCurrentAlertView();
    // The ring's next (step 1) or previous (step -1) contact after the current one.
    void swipeFinish(int step);
    void slideDisplay(double fromX, double toX);
    // Pushes or pops with a flip of the whole stack and view animations off inside it.
    void flipPush(const std::shared_ptr<kit::ui::ViewController>& screen);
    void toTheRoot();
    void refreshAndFlip();

    std::shared_ptr<TalkViewLayout> layout_;
    mutable std::mutex contactMutex_;
    std::shared_ptr<Contact> contact_;
    std::shared_ptr<Contact> originalContact_;
    // Re-entrant: updateContact may reach switchContact, which runs updateContact again.
    std::recursive_mutex contactSync_;
    std::shared_ptr<User> talkingUser_;
    std::shared_ptr<User> kuratedUser_;
    std::string lastChannelUser_;
    std::vector<std::shared_ptr<Contact>> tovikUsers_;
    std::weak_ptr<TalkViewDelegate> delegate_;
    int talkType_ = kTalkChannel;
    int toolMenu_ = 0;
    int savedStatus_ = kNoSavedStatus;
    bool firstTime_ = true;
    bool channelConnected_ = false;
    bool buttonIsLocked_ = false;
    bool showPending_ = false;
    bool stayOnSubchannel_ = false;
    bool updatesPending_ = false;
    bool avPlaying_ = false;
    bool isVoiceIntroPlaying_ = false;
    bool onlineTimerStop_ = false;
    bool onlineTimerAvPlayerStop_ = false;
    bool showSlideMenuButton_ = false;
    bool returningToDelegate_ = false;
    bool powerButtonPressed_ = false;
    bool moderatorToolsBusy_ = false;
    bool selectionMenuBusy_ = false;
    bool unTrustedMenuBusy_ = false;
    bool conversationMenuBusy_ = false;
    kit::Color colorVoteTextGreen_ = kit::Color::rgb255(130, 190, 55);
    kit::Color colorVoteTextRed_ = kit::Color::rgb255(255, 85, 85);
    std::vector<std::string> statusArray_, statusImages_, statusDetail_;
    std::shared_ptr<kit::ui::View> viewLast_;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
    double startTime_ = 0;
    std::shared_ptr<kit::RunLoopTimer> timerSending_;
    std::weak_ptr<const MessageContext> timedMessage_;
    // The time shown was started for a message the engine had not named yet.
    bool timingUnnamedMessage_ = false;
    std::shared_ptr<kit::audio::SoundPlayer> avPlayer_;
    std::shared_ptr<kit::RunLoopTimer> timerAvPlayerSending_;
    std::mutex timerAvPlayerSendingMutex_;
    kit::Rect rectIgnoreDisplay_;
    kit::Rect rectAllowedSlideTouches_;
    kit::Rect rectDisplayView_;
    std::shared_ptr<AlertPromptView> alertPrompt_;
    std::shared_ptr<kit::ui::TabBarController> tabUserController_;
    std::shared_ptr<kit::ui::TabBarController> tabChannelController_;
    std::shared_ptr<kit::ui::SwipeGestureRecognizer> swipeRight_;
    std::shared_ptr<kit::ui::SwipeGestureRecognizer> swipeLeft_;
    std::shared_ptr<kit::ui::SwipeGestureRecognizer> swipeUp_;
    std::shared_ptr<kit::ui::SwipeGestureRecognizer> swipeDown_;
    std::shared_ptr<kit::ui::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<kit::ui::LongPressGestureRecognizer> alertLongPress_;
    std::shared_ptr<kit::ui::Label> labelPending_;
    std::shared_ptr<kit::ui::Label> labelEyeCounter_;
    std::optional<kit::ui::NotificationCenter::ObserverId> audioRouteObserver_;
    std::optional<kit::ui::NotificationCenter::ObserverId> volumeUpObserver_;
};

}  // namespace tovik
