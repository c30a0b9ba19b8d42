/*
 * Declares a screen controller that acts as its own delegate for its tables, text inputs, alerts,
 * menus, image picker, recorder and child screens. What the user does comes in through those
 * delegate roles and is told apart by table, row or tag, while server answers come in through
 * onEvent. Both work on the same private state: the two profiles, and the status, e-mail and phone
 * texts kept beside them. Sound takes a separate path, with a recorder helper for a new recording,
 * a download and a player for the stored greeting, and run loop timers for the progress of each.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/PlayerRecorderHelperDelegate.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "ui/account/AccountScreens.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/TovikViewController.h"
#include "ui/profile/BlockedChannelsViewController.h"
#include "ui/profile/BlockedContactsViewController.h"
#include "ui/profile/GreetingPlayer.h"

namespace tovik {

// Forward declarations are enough because this header names these types only through shared_ptr or
// a reference. A source file that creates one or calls into it has to include the full definition
// itself.
class AlertPromptView;
class GreetingDownload;
class PlayerRecorderHelper;
class UIScrollViewEx;
class UserProfile;

// The signed-in user's own account: the public profile (full name, location, web
// site, languages, about text, picture, voice greeting), the status text, the
// e-mail address and phone number the login server keeps, and the account actions
// (blocked lists, password change, privacy policy, phone verification, deletion).
//
// Edits go to a working copy (eProfile) of the stored profile (aProfile); Save
// sends the status text, then the e-mail and phone when they changed, and the
// profile on the login server's answer, only when something of it changed. The
// picture, QR code and greeting are in UpdateUserInfoMedia.cpp, the account actions
// in UpdateUserInfoAccountActions.cpp. The opener hears the end once through
// AccountScreensDelegate::updateUserInfoViewController and removes the screen.
// Main thread only; recorder callbacks are handed over to it.
class UpdateUserInfoViewController : public TovikViewController,
                                     public kit::ui::TableViewDataSource,
                                     public kit::ui::TableViewDelegate,
                                     public kit::ui::TextFieldDelegate,
                                     public kit::ui::TextViewDelegate,
                                     public kit::ui::AlertViewDelegate,
                                     public kit::ui::ActionSheetDelegate,
                                     public kit::ui::ImagePickerControllerDelegate,
                                     public SelectionViewDelegate,
                                     public CustomCellDelegate,
                                     public PlayerRecorderHelperDelegate,
                                     public BlockedContactsViewDelegate,
                                     public BlockedChannelsViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 36;
    // Tags tell the inputs apart, so they must not collide. The status field's 6699 lies far
    // outside both the private tags 0 and 1 and the range that begins at kPublicTagBase.
    static constexpr int kStatusTag = 6699;
    // The two private tags have the same values as their rows, kRowEmail (0) and kRowPhone (1).
    // Renumbering one side alone would break that match.
    static constexpr int kEmailTag = 0;
    static constexpr int kPhoneTag = 1;
    // Public and private rows both count from 0, so a bare row number is not unique as a tag.
    // Added to this base, the public rows 0 to 4 become 100 to 104; the web site is 100 + 2 = 102,
    // clear of the e-mail's 0 and the phone's 1.
    static constexpr int kPublicTagBase = 100;
    static constexpr int kStatusLimit = 64;
    static constexpr int kPrivateLimit = 60;
    static constexpr int kAboutLimit = 1000;
    // An alias of the shared alert's tag, not a number of its own, so a change to the shared
    // constant reaches this class without an edit here.
    static constexpr int kSettingsAlertTag = kInformationAlertSettingsTag;
    static constexpr double kRowHeight = 44;
    static constexpr double kMaxRecordSeconds = 60;
    static constexpr double kMenuHideSeconds = 5;
    static constexpr double kShowRecordingDelaySeconds = 0.5;
    // pageNumber_ starts at 0, so three pages are numbered 0 to 2.
    static constexpr int kAccessibilityPages = 3;
    // Public rows.
    enum { kRowFullName = 0, kRowLocation = 1, kRowWebsite = 2, kRowLanguages = 3, kRowVoice = 4 };
    // Private rows.
    enum { kRowEmail = 0, kRowPhone = 1, kRowVerification = 2 };
    // Picture menu choices.
    enum PictureChoice { kChoiceCamera, kChoiceLibrary, kChoiceRemove, kChoiceNone };

    // The delete button is decided here for good, since showDeleteButton_ has a getter but no
    // setter. The constructor is explicit so that a plain bool cannot turn into a screen by
    // accident.
    explicit UpdateUserInfoViewController(bool showDeleteButton);
    static std::shared_ptr<UpdateUserInfoViewController> init();
    // The factories return a shared_ptr, the same type self() hands out, so a screen is meant to
    // live under shared ownership and not on the stack or in a unique_ptr.
    static std::shared_ptr<UpdateUserInfoViewController> initWithShowDeleteButton(bool show);
    ~UpdateUserInfoViewController() override;

    // Weak, so the screen does not keep its opener alive and the two cannot hold each other in a
    // cycle. It is empty when unset or when the opener is gone, so it has to be locked and tested
    // at the time of use.
    std::weak_ptr<AccountScreensDelegate> delegate;
    bool showCancel() const { return showCancel_; }
    // Stores the flag and nothing more: neither the bar buttons nor a table is refreshed. Set it
    // before the screen is shown, or rebuild the left or right button afterwards. The same goes
    // for setShowSkip and the skip table.
    void setShowCancel(bool show) { showCancel_ = show; }
    bool showSkip() const { return showSkip_; }
    void setShowSkip(bool show) { showSkip_ = show; }
    bool showDeleteButton() const { return showDeleteButton_; }

    // The 31 language codes the profile offers, in their order.
    static const std::vector<std::string>& languages();

    // ---- The screen as a whole (UpdateUserInfoViewController.cpp) ----
    void setRightBarButton();
    void setLeftBarButton();
    bool profileChanged() const;
    void doneEditing();
    void updateProfileData();
    void closeWindow();
    void showBusy(bool show);
    void setActive();
    void alertMessage(const std::string& message, const std::string& title, const std::string& cancelButtonText);
    // With two arguments this overload is the one chosen. A string literal in second place would
    // convert to bool and count as true, so a message with its own title needs all three strings
    // of the overload above.
    void alertMessage(const std::string& message, bool showSettingsOptions = false);
    // Returned by value, so the caller may sort or change the list without touching
    // arraySelectedLanguages_, which holds the selection itself.
    std::vector<std::string> getSelectedLanguages() const;
    std::string getSelectedLanguagesString() const;
    // Takes the tag and the text, not the field, so it needs no cell on screen. The tag decides
    // where the text belongs: the status, e-mail and phone have members of their own, while the
    // public rows belong to the working profile.
    void textFieldChanged(int tag, const std::string& text);
    // The screen reader's page scroll over three pages; always YES.
    bool accessibilityScroll(int direction);
    // The entry point for server answers. The private handlers phoneNumberVerified, onUserInfo and
    // onError take the same shared, read-only event, so none of them can alter it for other
    // listeners.
    void onEvent(const std::shared_ptr<const Event>& event) override;

    // ---- Picture, QR code and greeting (UpdateUserInfoMedia.cpp) ----
    void onButtonProfilePicture();
    void onButtonCamera();
    void onButtonQrCode();
    void setProfilePicture();
    void showQrCode();
    // The account's own page, which the QR code holds.
    std::string qrCodeText() const;
    void useImage(const kit::Image& image);
    void removeProfilePicture();
    void startCameraPickerFromViewController();
    void startLibraryPickerFromViewController();
    // The menu's choice at an index, by whether there is a camera.
    static PictureChoice pictureChoiceAt(int index, bool hasCamera);
    void showMenu(bool show);
    // Two sources can be playing: the recording just made, through playerRecorder_, or the stored
    // greeting, through avPlayer_. A change to play or stop has to keep both in mind, as
    // playSecondsLeft does.
    void playButtonPressed();
    void stopButtonPressed();
    // Plays the downloaded greeting.
    void playVoiceFile();
    void stopAvPlayer();
    void resetVoiceCell();
    void deleteVoice();
    std::shared_ptr<CustomTableViewCell> getVoiceCell() const;

    // ---- Account actions (UpdateUserInfoAccountActions.cpp) ----
    std::string getPhoneNumber() const;
    bool isPhoneNumberVerified() const;
    void onButtonBlockedContacts();
    void onButtonBlockedChannels();
    void onButtonChangePassword();
    void onButtonPrivacyPolicy();
    void onButtonDeleteAccount();
    void getPasswordForDeleteAccount();
    // The deletion password prompt's answer.
    void alertFinished(AlertPromptView& prompt, int buttonIndex);
    // The privacy page of the web site.
    static std::string privacyPolicyUrl();
    std::string deleteAccountConfirmation() const;

    // ---- Delegate roles ----
    int64_t numberOfRowsInSection(kit::ui::TableView& table, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForFooterInSection(kit::ui::TableView& table, int64_t section) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override {
        // A tap on the accessory does the same as a tap on the row, so a new row needs its action
        // in one place only.
        didSelectRowAtIndexPath(table, indexPath);
    }

    void didBeginEditing(kit::ui::TextField& field) override;
    void didEndEditing(kit::ui::TextField& field) override;
    // Asked before the text changes, so the field still holds the old text here. The length after
    // the edit follows from the old text, the range and the replacement together; limitOfTag gives
    // the bound for the field's tag.
    bool shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                const std::string& replacement) override;
    bool shouldClear(kit::ui::TextField& field) override;
    bool shouldReturn(kit::ui::TextField& field) override;
    // The about text is edited in a text view, not a text field, so its edits come through this
    // second family of callbacks. A rule meant for all inputs has to be put in both.
    bool shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidChange(kit::ui::TextView& view) override;
    void textViewDidBeginEditing(kit::ui::TextView& view) override;
    void textViewDidEndEditing(kit::ui::TextView& view) override;

    // Alerts and action sheets use the same method names and differ only in the type of the first
    // parameter. Keep that type exact, or the method no longer overrides the role it is meant for.
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) override;
    // The prompt's return key answers through its dismissal.
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int buttonIndex) override;
    using kit::ui::ActionSheetDelegate::didDismissWithButtonIndex;
    // The index alone does not name a choice, because the menu differs with and without a camera.
    // pictureChoiceAt needs both facts to turn it into a PictureChoice.
    void clickedButtonAtIndex(kit::ui::ActionSheet& sheet, int buttonIndex) override;
    void didFinishPickingMedia(kit::ui::ImagePickerController& picker, const kit::ui::PickedMedia& media) override;
    void imagePickerControllerDidCancel(kit::ui::ImagePickerController& picker) override;
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void customTableViewCell(CustomTableViewCell& cell, int cellAction, const std::shared_ptr<void>& object) override;
    void blockedContactsViewController(BlockedContactsViewController& screen) override;
    void blockedChannelsViewController(BlockedChannelsViewController& screen) override;

    void onRecorderDidStart() override;
    void onRecorderDidStop() override;
    // An error ends a recording the same way as a normal stop, so the clean-up exists once.
    // onRecorderDidStop therefore cannot assume that a usable recording was made. The player's
    // error callback follows the same pattern.
    void onRecorderHasError() override { onRecorderDidStop(); }
    void onPlayerDidStart() override;
    void onPlayerDidStop() override;
    void onPlayerHasError() override { onPlayerDidStop(); }

    // ---- State, read by tests ----
    const std::shared_ptr<UserProfile>& aProfile() const { return aProfile_; }
    // These accessors return a reference to the member pointer, so a later reassignment shows
    // through it. Copy the shared_ptr to keep hold of the present object, for example across a
    // save, during which the stored profile can be replaced and put back.
    const std::shared_ptr<UserProfile>& eProfile() const { return eProfile_; }
    const std::string& statusText() const { return statusText_; }
    const std::string& email() const { return email_; }
    const std::string& phone() const { return phone_; }
    const std::optional<std::string>& verifiedPhone() const { return verifiedPhone_; }
    bool newProfileImage() const { return newProfileImage_; }
    bool removeProfileImage() const { return removeProfileImage_; }
    bool showingPicture() const { return showingPicture_; }
    bool recorderStarted() const { return recorderStarted_; }
    bool isPlaying() const { return isPlaying_; }
    // The stored greeting once downloaded; kept for the screen's life.
    const std::optional<std::vector<uint8_t>>& receivedMp3() const { return receivedMp3_; }
    double currentRecordProgress() const { return currentRecordProgress_; }
    bool deletedAccount() const { return deletedAccount_; }
    bool userInfoCalled() const { return userInfoCalled_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    bool hasCamera() const { return hasCamera_; }
    const std::shared_ptr<PlayerRecorderHelper>& playerRecorder() const { return playerRecorder_; }
    const std::shared_ptr<UIScrollViewEx>& scrollView() const { return scrollEx_; }
    const std::shared_ptr<kit::ui::TableView>& tablePublicUserInfo() const { return tablePublic_; }
    const std::shared_ptr<kit::ui::TableView>& tablePrivateUserInfo() const { return tablePrivate_; }
    const std::shared_ptr<kit::ui::TableView>& tableSkip() const { return tableSkip_; }
    const std::shared_ptr<kit::ui::TextField>& customStatusText() const { return statusField_; }
    const std::shared_ptr<kit::ui::TextView>& textAbout() const { return textAbout_; }
    const std::shared_ptr<kit::ui::ImageView>& imageProfile() const { return imageProfile_; }
    const std::shared_ptr<kit::ui::View>& viewMenu() const { return viewMenu_; }
    const std::shared_ptr<kit::ui::Button>& buttonCamera() const { return buttonCamera_; }
    const std::shared_ptr<kit::ui::Button>& buttonQrCode() const { return buttonQrCode_; }
    const std::shared_ptr<kit::ui::Button>& buttonDeleteAccount() const { return buttonDeleteAccount_; }
    // The five action buttons in their order (blocked contacts, blocked channels,
    // change password, privacy policy, delete account).
    std::vector<std::shared_ptr<kit::ui::Button>> actionButtons() const;
    const std::shared_ptr<AlertPromptView>& alertPrompt() const { return alertPrompt_; }
    const std::shared_ptr<kit::ui::ActionSheet>& actionSheet() const { return actionSheet_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<UpdateUserInfoViewController> self();
    void loadProfiles();
    void buildViews();
    void layoutButtons();
    // The action is a pointer to a member function without parameters that returns nothing, which
    // is the shape of the onButton methods. An action that needs an argument needs a small method
    // of its own.
    std::shared_ptr<kit::ui::Button> addActionButton(const std::string& key,
                                                     void (UpdateUserInfoViewController::*action)());
    std::shared_ptr<kit::ui::TableViewCell> editingCell(kit::ui::TableView& table, int tag, const std::string& title,
                                                        const std::string& text);
    std::shared_ptr<kit::ui::TableViewCell> languagesCell(kit::ui::TableView& table);
    std::shared_ptr<kit::ui::TableViewCell> voiceCell(kit::ui::TableView& table);
    std::shared_ptr<kit::ui::TableViewCell> verificationCell(kit::ui::TableView& table);
    std::shared_ptr<kit::ui::TableViewCell> skipCell(kit::ui::TableView& table);
    void openLanguages();
    int limitOfTag(int tag) const;
    void setConfirmAlert(std::shared_ptr<kit::ui::AlertView> alert);
    // Both answer methods receive just the button index, which cannot say what was asked. The
    // caller has to find out which alert was answered before it picks one of them.
    void answerVoiceDeletion(int buttonIndex);
    void answerAccountDeletion(int buttonIndex);
    void phoneNumberVerified(const std::shared_ptr<const Event>& event);
    void onUserInfo(const std::shared_ptr<const Event>& event);
    void onError(const std::shared_ptr<const Event>& event);
    void notifyWatchOfNewPicture();
    void startMenuHideTimer();
    void stopMenuHideTimer();
    void recordTick();
    void playTick();
    // Of the greeting or the recording that plays, as its row shows them.
    double playSecondsLeft() const;
    // The optional keeps a download that brought no data apart from one that brought an empty
    // file.
    void greetingDownloaded(std::optional<std::vector<uint8_t>> greeting);
    // Takes the timer member itself by reference, so the member can be cleared as well as the
    // timer stopped. One helper fits the record, play and menu timers, since all three have the
    // same type.
    static void stopTimer(std::shared_ptr<kit::RunLoopTimer>& timer);
    void dismissOpenMenus();
    void observeKeyboard(bool observe);

    bool showDeleteButton_ = true;
    bool showCancel_ = false;
    bool showSkip_ = false;

    // These must point to two separate objects. If both shared one, an edit would change the
    // stored profile as well, and comparing the two would find no difference to save.
    std::shared_ptr<UserProfile> aProfile_;
    std::shared_ptr<UserProfile> eProfile_;
    // aProfile as it was before an upload took the edits, put back when it fails.
    std::shared_ptr<UserProfile> aProfileBeforeUpload_;
    // The status, e-mail and phone each have an org twin, so that an edited text can be told from
    // the one it started as. Code that loads a new value has to set both, or the field looks
    // edited when it is not.
    std::string statusText_, orgCustomStatusText_;
    std::string email_, orgEmail_;
    std::string phone_, orgPhone_;
    std::optional<std::string> verifiedPhone_;
    std::vector<std::shared_ptr<SelectionEntry>> arraySelectedLanguages_;
    bool firstTime_ = true;
    bool donePressed_ = false;
    bool userInfoCalled_ = false;
    bool deletedAccount_ = false;
    bool returningToDelegate_ = false;
    bool hudShowing_ = false;

    // Media state.
    bool hasCamera_ = false;
    bool showingPicture_ = true;
    // Two flags for the picture, both false at the start, when the user has neither chosen a new
    // one nor removed the old one.
    bool newProfileImage_ = false;
    bool removeProfileImage_ = false;
    // The images are shared as const, so they can be handed on without a copy and nobody who holds
    // one can change it.
    std::shared_ptr<const kit::Image> profileImage_;
    std::shared_ptr<const kit::Image> thumbnailImage_;
    std::shared_ptr<PlayerRecorderHelper> playerRecorder_;
    bool recorderStarted_ = false;
    bool recorderPlaying_ = false;
    double currentRecordProgress_ = 0;
    double currentPlayProgress_ = 0;
    std::optional<std::vector<uint8_t>> receivedMp3_;
    std::shared_ptr<GreetingDownload> greetingDownload_;
    std::shared_ptr<GreetingPlayer> avPlayer_;
    bool isPlaying_ = false;
    // Three separate timers, because the menu can be waiting to hide while sound is being recorded
    // or played; stopping one must leave the others alone.
    std::shared_ptr<kit::RunLoopTimer> recordTimer_;
    std::shared_ptr<kit::RunLoopTimer> playTimer_;
    std::shared_ptr<kit::RunLoopTimer> menuHideTimer_;
    kit::Rect fmViewMenu_;

    std::shared_ptr<UIScrollViewEx> scrollEx_;
    std::shared_ptr<kit::ui::ImageView> imageProfile_;
    std::shared_ptr<kit::ui::Button> buttonProfilePicture_;
    std::shared_ptr<kit::ui::View> viewMenu_;
    std::shared_ptr<kit::ui::Button> buttonCamera_;
    std::shared_ptr<kit::ui::Button> buttonQrCode_;
    std::shared_ptr<kit::ui::TextField> statusField_;
    std::shared_ptr<kit::ui::TextView> textAbout_;
    std::shared_ptr<kit::ui::TableView> tablePublic_;
    std::shared_ptr<kit::ui::TableView> tablePrivate_;
    std::shared_ptr<kit::ui::TableView> tableSkip_;
    std::shared_ptr<kit::ui::Label> labelInfoEmailPhone_;
    std::shared_ptr<kit::ui::Button> buttonBlockedContacts_;
    std::shared_ptr<kit::ui::Button> buttonBlockedChannels_;
    std::shared_ptr<kit::ui::Button> buttonChangePassword_;
    std::shared_ptr<kit::ui::Button> buttonPrivacyPolicy_;
    std::shared_ptr<kit::ui::Button> buttonDeleteAccount_;
    std::shared_ptr<kit::ui::AlertView> alertConfirm_;
    std::shared_ptr<AlertPromptView> alertPrompt_;
    std::shared_ptr<kit::ui::ActionSheet> actionSheet_;
    // The ids are kept because they are what identifies the observers when observeKeyboard is
    // called to remove them. Losing them would leave the registrations in place.
    std::vector<kit::ui::NotificationCenter::ObserverId> keyboardObservers_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> endEditingTap_;
    int pageNumber_ = 0;
};

}  // namespace tovik
