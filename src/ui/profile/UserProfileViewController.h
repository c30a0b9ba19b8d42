#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/TovikViewController.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/profile/GreetingDownload.h"
#include "ui/profile/GreetingPlayer.h"
#include "ui/profile/UserEntry.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

class Channel;
class ChannelUser;
class Contact;
class ContactRequestNotificationEvent;
class User;
class UserProfile;
class UserProfileViewController;

// What a user's profile tells its opener: a UserProfileResult, at most once; the
// opener then pops or dismisses the screen. The data is always null.
class UserProfileViewControllerDelegate {
public:
    virtual ~UserProfileViewControllerDelegate() = default;
    virtual void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                           int results, const nlohmann::json& data) = 0;
};

// Another user's profile and what the signed-in user can do from it, for a contact,
// the sender of a contact request, a user found outside the contact list, or a
// member of a channel. Its concerns sit in files of their own: the openers, the
// picture with its button bar, the about text, the bar buttons and the events here;
// the action rows, report, add, text message and call in UserProfileActions; the
// information rows with the rename and the volume in UserProfileRows; the voice
// greeting in UserProfileGreeting.
//
// Main thread only; the greeting player's reports come on the audio thread and are
// handed to the main queue.
class UserProfileViewController : public TovikViewController,
                                  public kit::ui::TableViewDataSource,
                                  public kit::ui::TableViewDelegate,
                                  public kit::ui::TextFieldDelegate,
                                  public SelectionViewDelegate,
                                  public CustomCellDelegate,
                                  public SettingsCellDelegate,
                                  public kit::ui::MessageComposeViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 40;
    static constexpr double kMenuHideSeconds = 5;
    static constexpr double kCollapsedAboutHeight = 70;
    static constexpr double kActionRowHeight = 44;
    static constexpr int kReportSelection = 4;
    static constexpr int kBlockDurationSelection = 6;
    static constexpr int kMuteDurationSelection = 7;
    static constexpr int kMinimumGain = -40;
    static constexpr int kMaximumGain = 40;

    UserProfileViewController();
    ~UserProfileViewController() override;

    // --- Opening (UserProfileViewController.cpp) ---
    static std::shared_ptr<UserProfileViewController> initWithContact(const std::shared_ptr<Contact>& user);
    // The sender of a contact request, shown as a user not yet authorized.
    static std::shared_ptr<UserProfileViewController> initWithContactRequest(
        const std::shared_ptr<ContactRequestNotificationEvent>& request);
    // A user found outside the contact list, offered to be added.
    static std::shared_ptr<UserProfileViewController> initWithAddContact(const std::shared_ptr<Contact>& user);
    // A channel's member: the listed user of that name, else a new one not authorized.
    static std::shared_ptr<UserProfileViewController> initWithChannelUser(const std::shared_ptr<ChannelUser>& user,
                                                                          const std::shared_ptr<Channel>& channel);

    // The user shown (the profile tab bar swaps it).
    const std::shared_ptr<Contact>& contact() const { return aUser_; }
    void setContact(const std::shared_ptr<Contact>& user) { aUser_ = user; }
    std::shared_ptr<User> aUser() const;
    const std::shared_ptr<ChannelUser>& channelUser() const { return channelUser_; }
    const std::shared_ptr<ContactRequestNotificationEvent>& contactRequest() const { return contactRequest_; }
    bool isContactAddRequest() const { return isContactAddRequest_; }
    void setDelegate(const std::weak_ptr<UserProfileViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // Reports the result once (closeWindowWithResult).
    void answer(int results, const nlohmann::json& data = nullptr) { closeWindowWithResult(results, data); }
    void closeWindowWithResult(int results, const nlohmann::json& data = nullptr);

    bool fromTalkScreen = false;
    bool showingFromTalkscreen = false;
    bool slideMenuButtonHidden = false;
    bool hideBottomBar = false;
    // No right bar button.
    bool noAction = false;
    bool isModal = false;
    // Back and talk go to the delegate (results 15 and 1) instead of popping or pushing.
    bool backToDelegate = false;
    // The channel the user is seen in; nullptr outside a channel.
    std::shared_ptr<Channel> channel;

    // --- Display (UserProfileViewController.cpp) ---
    void loadProfile();
    void setProfilePicture();
    void showQrCode();
    // The user's page on the public web host, as the QR code carries it.
    std::string qrCodeText() const;
    void configureTables();
    void adjustTableSize();
    void setUserDescription(const std::string& text);
    void expandAbout();
    void setMenuButtons();
    void startViewMenuTimer();
    void stopViewMenuTimer();
    void hideViewMenu(bool flag);
    void onButtonProfile();
    void onButtonQrCode();
    void onButtonReputation();
    void setLeftBarButton();
    void setRightBarButton();
    void onBackPressed();
    void onBackArrow();
    void talkToUser();
    void updateThemeDetails();
    void reloadTables();
    void onEvent(const std::shared_ptr<const Event>& event) override;
    bool isEcho() const;
    bool isMyself() const;

    // --- Tables (both) ---
    int64_t numberOfRowsInSection(kit::ui::TableView& table, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 10; }
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    // --- Actions (UserProfileActions.cpp) ---
    void setTableActionsArray();
    void ownerActions();
    void adminActions();
    void moderatorActions();
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPathActions(kit::ui::TableView& table, int64_t row);
    void didSelectActionRow(int rowType);
    void onButtonBlockWithTime();
    void onButtonMuteWithTime();
    void blockDuration();
    void muteDuration();
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void respondToContactRequest(int action);
    void onButtonFlag();
    void onFlagReportUser();
    // Whether the report went out.
    bool sendReport(int index);
    void addContact();
    void onButtonSms();
    void textMessageButtonPressed();
    void sendSms(const std::vector<std::string>& recipients);
    void messageComposeViewControllerDidFinish(kit::ui::MessageComposeViewController& controller,
                                               kit::ui::MessageComposeResult result) override;
    void onButtonCall();
    void callButtonPressed();
    // The signed-in user may block and kick on the channel, and the member is no moderator.
    bool mayBlockMember() const;
    bool memberBlocked() const;
    // The reasons shown in the report list (the channel's for a member).
    const std::vector<std::string>& reportReasons() const;

    // --- Information rows (UserProfileRows.cpp) ---
    void setTableProfileArray();
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPathPublic(kit::ui::TableView& table, int64_t row);
    std::string getSelectedLanguagesString() const;
    std::shared_ptr<kit::ui::TableViewCell> cellForType(int rowType) const;
    bool shouldReturn(kit::ui::TextField& field) override;
    void didBeginEditing(kit::ui::TextField& field) override;
    void settingsTableViewSliderMove(SettingsTableViewCell& cell) override;
    void settingsTableViewOnSliderDoneMoving(SettingsTableViewCell& cell) override;
    bool isCurrentUserTalking() const;
    // The platform's name by the first of its bits that is set.
    static std::string platformName(int platform);

    // --- Voice greeting (UserProfileGreeting.cpp) ---
    void customTableViewCell(CustomTableViewCell& cell, int cellAction, const std::shared_ptr<void>& object) override;
    void playButtonPressed();
    void stopButtonPressed();
    void stopAvPlayer();
    void busyDownLoading();
    void playVoiceFile();
    void resetVoiceCell();
    void updateTimeLeft();
    // While the stored greeting plays, the seconds its row shows; else nothing.
    std::optional<float> greetingSecondsLeft() const;
    void alertMessage(const std::string& message);

    // --- The state (public for the screen's own parts and its tests) ---
    std::string username;
    std::string myself;
    std::string phone;
    bool canCall = false;
    bool showingPicture = true;
    bool imageLoading = false;
    bool expandDescription = false;
    bool returningToDelegate = false;
    kit::Rect orgDescriptionFrame;
    kit::Rect fmMenuView;
    double tableActionsY = 0;
    std::shared_ptr<UserProfile> aProfile;
    std::vector<kit::Rect> arrayPositions;
    std::vector<std::shared_ptr<UserEntry>> arrayValidRows, arrayValidActionRows;
    std::vector<std::string> arrayPublicTableText, arrayActions, arrayActionsImages, reportUserArray,
        reportChannelUserArray, arrayTimeSelectionsVo, arrayTimeImages;
    std::vector<double> arrayReleaseTimeValues;
    std::vector<uint8_t> receivedMp3;
    std::shared_ptr<GreetingPlayer> avPlayer;
    std::shared_ptr<GreetingDownload> greetingDownload;
    std::shared_ptr<kit::RunLoopTimer> avPlayTimer, viewMenuHideTimer;
    bool isPlaying = false;
    float currentProgress = 0;
    std::shared_ptr<kit::ui::Label> labelPending;
    std::shared_ptr<kit::ui::AlertView> currentAlertView;

    // --- The views ---
    std::shared_ptr<UIScrollViewEx> scrollView;
    std::shared_ptr<kit::ui::ImageView> imageProfile;
    std::shared_ptr<kit::ui::ActivityIndicatorView> pictureSpinner;
    std::shared_ptr<kit::ui::Button> buttonProfile;
    std::shared_ptr<kit::ui::View> viewMenu;
    std::shared_ptr<kit::ui::Button> buttonFlag, buttonSms, buttonCall, buttonReputation, buttonQrCode;
    std::shared_ptr<kit::ui::ImageView> imageFlag, imageSms, imageCall, imageReputation, imageQrCode;
    std::shared_ptr<kit::ui::TextView> textAbout;
    std::shared_ptr<kit::ui::Button> buttonExpand;
    std::shared_ptr<kit::ui::ImageView> imageExpand, transparentFooter;
    std::shared_ptr<kit::ui::TableView> tableActions, tablePublicInfo;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<UserProfileViewController> self();
    // An action of this screen that runs only while the screen lives.
    std::function<void()> call(void (UserProfileViewController::*action)());
    void buildViews();
    void buildLists();
    void setButtonPosition(kit::ui::Button& button, kit::ui::ImageView& icon, int position);
    void onProfileListUpdated();
    void stopListening();
    void pushSelection(const std::shared_ptr<SelectionViewController>& selection);
    void popSelection(bool animated);
    std::shared_ptr<CustomTableViewCell> customCell(kit::ui::TableView& table, const UserEntry& entry);

    std::shared_ptr<Contact> aUser_;
    std::shared_ptr<ChannelUser> channelUser_;
    std::shared_ptr<ContactRequestNotificationEvent> contactRequest_;
    bool isContactRequest_ = false;
    bool isChannelEntry_ = false;
    bool isContactAddRequest_ = false;
    std::weak_ptr<UserProfileViewControllerDelegate> delegate_;
};

}  // namespace tovik
