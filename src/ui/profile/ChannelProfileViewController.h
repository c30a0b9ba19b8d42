#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/PlayerRecorderHelperDelegate.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/SettingCells.h"
#include "ui/common/TovikViewController.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/moderation/AdminsViewController.h"
#include "ui/moderation/BlockedUsersViewController.h"
#include "ui/moderation/ModeratorsViewController.h"
#include "ui/moderation/MutedChannelUsersViewController.h"
#include "ui/moderation/TrustedUsersViewController.h"
#include "ui/profile/ChannelEntry.h"
#include "ui/profile/ChannelProfileEditPathViewController.h"
#include "ui/profile/GreetingDownload.h"
#include "ui/profile/GreetingPlayer.h"
#include "ui/profile/InviteUsersToChannelViewController.h"
#include "ui/profile/ShareChannelViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class AlertPromptView;
class Channel;
class ChannelInvitation;
class ChannelProfile;
class ChannelProfileViewController;
class EditingTableViewCell;
class PlayerRecorderHelper;

// What a channel's profile tells its opener, a ChannelProfileResult; the opener
// removes the screen.
class ChannelProfileViewControllerDelegate {
public:
    virtual ~ChannelProfileViewControllerDelegate() = default;
    virtual void channelProfileViewController(ChannelProfileViewController& screen, int result) = 0;
};

// One channel's public profile and settings, and the form in which a channel is
// created and in which its owner or an admin edits it. Its concerns sit in files of
// their own: the openers, state and display here; the bar buttons, menu bar and
// staff buttons in ChannelProfileBars; the tables, field editing and selections in
// ChannelProfileTables; the actions and closing in ChannelProfileActions; saving,
// the invitation reply, alerts and events in ChannelProfileSaving; the picture and
// the voice greeting in ChannelProfileGreeting.
//
// Main thread only. Two reports arrive elsewhere and are handed to the main queue
// without waiting: the channel alert level's completion and the greeting's
// recorder and players.
class ChannelProfileViewController : public TovikViewController,
                                     public kit::ui::TableViewDataSource,
                                     public kit::ui::TableViewDelegate,
                                     public kit::ui::TextFieldDelegate,
                                     public kit::ui::TextViewDelegate,
                                     public kit::ui::AlertViewDelegate,
                                     public kit::ui::ActionSheetDelegate,
                                     public kit::ui::ImagePickerControllerDelegate,
                                     public SelectionViewDelegate,
                                     public CustomCellDelegate,
                                     public SwitchCellDelegate,
                                     public PlayerRecorderHelperDelegate,
                                     public InviteUsersToChannelViewControllerDelegate,
                                     public UserProfileViewControllerDelegate,
                                     public ShareChannelViewDelegate,
                                     public AdminsViewDelegate,
                                     public ModeratorsViewDelegate,
                                     public TrustedUsersViewDelegate,
                                     public BlockedUsersViewDelegate,
                                     public MutedUsersViewDelegate,
                                     public ChannelProfileEditPathViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 41;
    static constexpr int kModeListed = ChannelProfileModeView;
    static constexpr int kModeAdd = ChannelProfileModePreview;
    static constexpr int kModeEdit = ChannelProfileModeEdit;
    static constexpr int kModeCreate = ChannelProfileModeCreate;
    static constexpr int kMaxRecordTime = 60;
    static constexpr double kMenuHideSeconds = 5;
    static constexpr int kMaxLocationLength = 40;
    static constexpr int kMaxWebsiteLength = 80;
    static constexpr int kMaxDescriptionLength = 1000;
    static constexpr int kMinPasswordLength = 4;
    static constexpr int kMaxPasswordLength = 256;
    static constexpr int kPasswordSwitchTag = 200;
    // Text field tags: which value a field edits.
    static constexpr int kTagName = 0;
    static constexpr int kTagLocation = 2;
    static constexpr int kTagWebsite = 3;
    static constexpr int kTagJoinPassword = 10;
    static constexpr int kTagPasswordEntry = 12;
    // The tag of an alert that offers the system settings.
    static constexpr int kSettingsAlertTag = kInformationAlertSettingsTag;

    ChannelProfileViewController();
    ~ChannelProfileViewController() override;

    // --- Opening (ChannelProfileViewController.cpp) ---
    // A listed channel the user owns or administers opens in edit mode whatever was
    // asked; an unlisted one is shown from the trending list's object or the one given.
    static std::shared_ptr<ChannelProfileViewController> initWithChannel(const std::shared_ptr<Channel>& channel,
                                                                         int mode);
    static std::shared_ptr<ChannelProfileViewController> initWithChannelInvitation(
        const std::shared_ptr<ChannelInvitation>& invitation, int mode);

    const std::shared_ptr<Channel>& aChannel() const { return aChannel_; }
    void setAChannel(const std::shared_ptr<Channel>& channel) { aChannel_ = channel; }
    const std::shared_ptr<ChannelInvitation>& invitation() const { return channelInvitation; }
    int mode() const { return editMode; }
    void setDelegate(const std::weak_ptr<ChannelProfileViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // Reports the result to the opener once, as closing does (backToChannelView).
    void answer(int result) { backToChannelView(result); }

    bool fromTalkScreen = false;
    bool isModal = false;
    bool slideMenuButtonHidden = false;
    bool fromTrendingList = false;

    // --- State, display and the working profile (ChannelProfileViewController.cpp) ---
    void setProfile();
    void setTableArray();
    void setTableActionsArray();
    void setChannelDescription(const std::string& text);
    void expandAbout();
    void setChannelType();
    void setChannelPasswordType();
    void setInterruptTimes();
    void setProfilePicture();
    void loadCategories();
    void loadLanguages();
    void getCategorySelection();
    void getLanguageSelection();
    bool profileChanged() const;
    void updateThemeDetails();
    bool isEditable() const { return editMode == kModeEdit || editMode == kModeCreate; }
    int accessoryType() const { return isEditable() ? 1 : 0; }
    bool isStaff() const;
    bool isOwnerOrAdmin() const;

    // --- Bar buttons, menu bar, staff buttons (ChannelProfileBars.cpp) ---
    void setMenuImages();
    void setAdminButtons();
    void setButtonPosition(int kind, int position, int voiceOver);
    void setRightButton();
    void setDisplayProfileButtons();
    void startViewMenuTimer();
    void stopViewMenuTimer();
    void hideViewMenu();
    void hideViewMenu(bool force);
    void onButtonProfilePicture();
    void adjustScrollSize();
    bool accessibilityScroll(int direction);
    void showSpinner();

    // --- Tables, editing, selections (ChannelProfileTables.cpp) ---
    int64_t numberOfRowsInSection(kit::ui::TableView& table, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override { return 44; }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    std::shared_ptr<CustomTableViewCell> cellForType(int rowType) const;
    bool shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                const std::string& replacement) override;
    void didBeginEditing(kit::ui::TextField& field) override;
    void didEndEditing(kit::ui::TextField& field) override;
    void textFieldChanged(int tag, const std::string& text);
    bool shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidBeginEditing(kit::ui::TextView& view) override;
    void textViewDidChange(kit::ui::TextView& view) override;
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void switchTableViewCellValueChanged(bool on) override;
    void customTableViewCell(CustomTableViewCell& cell, int cellAction, const std::shared_ptr<void>& object) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void hideKeyboard();
    void reloadData();
    void configureTables();
    void adjustTableSize();
    std::string getFirstSelectedCategory() const;
    std::string getFirstSelectedLanguage() const;
    std::string getSelectedCategoriesString() const;
    std::string getSelectedLanguagesString() const;
    std::vector<std::string> getSelectedCategories() const;
    std::vector<std::string> getSelectedLanguages() const;

    // --- Actions and closing (ChannelProfileActions.cpp) ---
    void channelAction();
    void onPowerButton();
    void connectDisconnectChannel(bool connect);
    void getPasswordForChannel();
    void alertFinished(int buttonIndex, AlertPromptView& prompt);
    void talkToChannel();
    void talkViewController(TalkViewController& screen) override;
    void backToChannelView();
    void backToChannelView(int result);
    void closeWindow(int result);
    void onBackPressed();
    // The menu icon of a modal screen: opens the side menu.
    void slideNav();
    void onButtonFlag();
    void onButtonDelete();
    void sendReport(int index);
    void onButtonShare();
    void showShareDialog();
    void shareChannelViewController(ShareChannelViewController& screen, bool wasCanceled) override;
    void onButtonQrCode();
    void showQrCode();
    void onButtonTopUsers();
    // --- Staff lists (ChannelProfileStaffLists.cpp) ---
    void onButtonAdmins();
    void onButtonModerators();
    void onButtonTrustedUsers();
    void onButtonBlockedUsers();
    void onButtonMutedUsers();
    void adminsViewController(AdminsViewController& screen) override;
    void moderatorsViewController(ModeratorsViewController& screen) override;
    void trustedUsersViewController(TrustedUsersViewController& screen) override;
    void blockedUsersViewController(BlockedUsersViewController& screen) override;
    void mutedChannelUsersViewController(MutedChannelUsersViewController& screen) override;
    // The web path editor, and its answer taken into the edited profile.
    void editPath();
    void channelProfileEditPathViewController(ChannelProfileEditPathViewController& screen) override;
    void onButtonCamera();
    // The QR code's text: the channel's page on the public web host.
    std::string qrCodeText() const;

    // --- Saving, invitation reply, alerts, events (ChannelProfileSaving.cpp) ---
    void createUpdateChannel();
    void setBusy();
    void setIdle();
    void inviteFriends();
    void inviteUsersToChannelViewController(InviteUsersToChannelViewController& screen) override;
    void respondToInviteRequest(int action);
    void alertMessage(const std::string& message, const std::string& title, const std::string& cancelButtonText);
    void alertMessage(const std::string& message) { alertMessage(message, false); }
    void alertMessage(const std::string& message, bool showSettingsOptions);
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) override;
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int buttonIndex) override;
    using kit::ui::ActionSheetDelegate::didDismissWithButtonIndex;
    void onEvent(const std::shared_ptr<const Event>& event) override;

    // --- Picture and voice greeting (ChannelProfileGreeting.cpp) ---
    void cameraButtonPressed();
    void clickedButtonAtIndex(kit::ui::ActionSheet& sheet, int buttonIndex) override;
    bool startCameraPicker();
    void startLibraryPicker();
    void didFinishPickingMedia(kit::ui::ImagePickerController& picker, const kit::ui::PickedMedia& media) override;
    void imagePickerControllerDidCancel(kit::ui::ImagePickerController& picker) override;
    void useImage(const std::shared_ptr<const kit::Image>& image);
    void removeProfilePicture();
    void showRecording();
    void deleteVoice();
    void deleteVoiceConfirmed();
    void playButtonPressed();
    void stopButtonPressed();
    void stopAvPlayer();
    void busyDownLoading();
    void playVoiceFile();
    void resetVoiceCell();
    void stopPlayerTimer();
    void stopRecoderTimer();
    void updateTimeLeft();
    // While the stored greeting plays, the seconds its row shows; else nothing.
    std::optional<float> greetingSecondsLeft() const;
    void updateRecorderTimeLeft();
    void updatePlayerTimeLeft();
    void recorderDidStart();
    void recorderDidStop();
    void playerDidStart();
    void playerDidStop();
    void onPlayerDidStart() override;
    void onPlayerDidStop() override;
    void onPlayerHasError() override;
    void onRecorderDidStart() override;
    void onRecorderDidStop() override;
    void onRecorderHasError() override;

    // --- The state (public for the screen's own parts and its tests) ---
    int editMode = 0;
    bool isChannelInvite = false;
    bool trendingChannel = false;
    std::shared_ptr<ChannelInvitation> channelInvitation;
    std::shared_ptr<ChannelInvitation> channelInviteAdd;
    std::shared_ptr<ChannelProfile> aProfile;
    std::shared_ptr<ChannelProfile> eProfile;
    bool channelDetailsReceived = false;
    int typeSelection = 0;
    bool eReadOnly = false;
    bool eProtected = false;
    bool eProtectedPlus = false;
    bool ePasswordProtected = false;
    std::optional<bool> requirePassword;
    // A picker for the picture is over the screen: its reappearance keeps the edits.
    bool pickingPicture = false;
    // The stored password-only hash and the password being edited: shown only as
    // dots, never logged, and sent again only when changed.
    std::string originalPassword;
    std::string editedPassword;
    std::string password;
    bool passwordHashed = false;
    int explicitSelection = 0;
    int allowVotingSelection = 1;
    int promoteSelection = 0;
    int requireEmailSelection = 0;
    int requirePhoneSelection = 0;
    int imageSupportSelection = 0;
    int adminInteruptSelection = 2;
    int userInteruptSelection = 6;
    int allowImagesSelection = 0;
    int allowImagesSelectionOriginal = 0;
    int channelAlertSelection = 0;
    int channelAlertSelectionOriginal = 0;
    std::vector<std::shared_ptr<ChannelEntry>> arrayValidRows;
    std::vector<std::shared_ptr<ChannelEntry>> arrayValidActionRows;
    std::vector<std::string> arrayChannelType, arrayChannelYesNo, arrayPhoneVerification, arrayImageSelection,
        arrayInteruptTimeStrings, arrayChannelAlerts, arrayChannelAlertsDetail, arrayLanguages, arrayChannelCategories,
        arrayCategories, reportChannelArray, arrayInviteActions;
    std::vector<std::shared_ptr<SelectionEntry>> arraySelectedCategories, arraySelectedLanguages;
    std::vector<kit::Rect> arrayPositions;
    std::vector<std::string> arrayVoiceOver;
    bool expandDescription = false;
    kit::Rect orgDescriptionFrame;
    kit::Rect fmViewMenu;
    double tableActionsY = 0;
    double textViewY = 0;
    double textViewEditableY = 0;
    bool firstTime = true;
    bool makingSelection = false;
    bool returningToDelegate = false;
    bool showingPicture = true;
    bool imageLoading = false;
    bool hasCamera = false;
    bool newProfileImage = false;
    std::shared_ptr<const kit::Image> profileImage, thumbnailImage;
    std::shared_ptr<PlayerRecorderHelper> playerRecorder;
    int maxRecordTime = kMaxRecordTime;
    bool recorderStarted = false;
    bool isPlaying = false;
    float currentPlayProgress = 0;
    float currentRecordProgress = 0;
    std::shared_ptr<kit::RunLoopTimer> recordTimer, avPlayTimer, viewMenuHideTimer;
    std::shared_ptr<GreetingPlayer> avPlayer;
    std::shared_ptr<GreetingDownload> greetingDownload;
    std::vector<uint8_t> receivedMp3;
    bool isConnected = false;
    bool channelConnected = false;
    bool powerButtonPressed = false;
    bool busy = false;
    int pageNumber = 0;
    std::shared_ptr<AlertPromptView> alertPrompt;
    std::shared_ptr<kit::ui::AlertView> currentAlertView;
    std::shared_ptr<kit::ui::ActionSheet> actionSheet;
    std::shared_ptr<SelectionViewController> selectionViewFlagChannel;

    // --- The views ---
    std::shared_ptr<UIScrollViewEx> scrollEx;
    std::shared_ptr<kit::ui::ImageView> imageProfilePicture;
    std::shared_ptr<kit::ui::Button> buttonProfilePicture;
    std::shared_ptr<kit::ui::View> viewMenu;
    std::shared_ptr<kit::ui::TableView> tableActions, tableName, tablePublicChannelInfo;
    std::shared_ptr<kit::ui::Label> lableTitle;
    std::shared_ptr<kit::ui::TextView> textChannelDescription;
    std::shared_ptr<kit::ui::Button> buttonExpand;
    std::shared_ptr<kit::ui::ImageView> imageExpand, transparentFooter;
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinner, pictureSpinner;
    std::shared_ptr<kit::ui::Button> buttonAdmins, buttonBlockedUsers, buttonDelete, buttonModerators, buttonMutedUsers,
        buttonTrustedUsers;
    std::shared_ptr<kit::ui::Button> buttonCamera, buttonShare, buttonFavorite, buttonFlag, buttonTopUsers;
    std::shared_ptr<kit::ui::ImageView> imageCamera, imageShare, imageFavorite, imageFlag, imageTopUsers;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<ChannelProfileViewController> self();
    // An action of this screen that runs only while the screen lives.
    std::function<void()> call(void (ChannelProfileViewController::*action)());
    void buildViews();
    void buildOptionLists();
    // Shows an alert as the one open alert; the previous one loses its delegate.
    void showAlert(const std::shared_ptr<kit::ui::AlertView>& alert);
    void onErrorEvent(const Event& event);
    void onToastEvent(const Event& event);
    void refreshRoleAndDetails();
    void onProfileListUpdated();
    // The staff buttons, by the stacking order.
    std::vector<std::shared_ptr<kit::ui::Button>> staffButtons() const;
    std::shared_ptr<kit::ui::Button> makeStaffButton(const std::string& titleKey, bool red,
                                                     void (ChannelProfileViewController::*action)());
    std::pair<std::shared_ptr<kit::ui::Button>, std::shared_ptr<kit::ui::ImageView>> menuControl(int kind) const;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPathPublic(kit::ui::TableView& table, int64_t row);
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPathActions(kit::ui::TableView& table, int64_t row);
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPathName(kit::ui::TableView& table);
    // What a value cell shows right of its title: the value itself, the value as a link,
    // or a voice strip in its place.
    enum class ValueCellLook { Value, Link, Player, Recorder };
    std::shared_ptr<CustomTableViewCell> createCustomCell(kit::ui::TableView& table, const std::string& leftText,
                                                          const std::string& text, ValueCellLook look, int accessory);
    std::shared_ptr<EditingTableViewCell> createEditingCell(kit::ui::TableView& table, const std::string& leftText,
                                                            const std::string& text, int tag, bool isPassword);
    std::shared_ptr<kit::ui::TableViewCell> createSettingsCell(kit::ui::TableView& table, const std::string& leftText);
    void openSelection(int rowType);
    void voiceCellButtons(CustomTableViewCell& cell);
    std::string nameFieldText() const;
    // The value text of a list at an index, or of the fallback index when out of range.
    static std::string listValue(const std::vector<std::string>& list, int index, int fallback = 0);

    std::shared_ptr<Channel> aChannel_;
    std::weak_ptr<ChannelProfileViewControllerDelegate> delegate_;
    std::string nameText_;
    // Save is ending an edit of the description, which moves the page for no one.
    bool committingDescription_ = false;
};

}  // namespace tovik
