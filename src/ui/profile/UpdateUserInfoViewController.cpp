/*
 * Lets users view and edit their own profile, and saves the changes in steps that the client's
 * events drive. Edits go into eProfile_, a copy of the stored aProfile_, or into strings kept
 * beside their original values; profileChanged compares the pairs, and setRightBarButton shows the
 * save button accordingly. doneEditing sends the status, then e-mail and phone if they differ, and
 * updateProfileData uploads the rest, either directly or once the server has confirmed those two.
 * Success leads to closeWindow, while onError restores aProfile_ so the edits can be sent again.
 * viewDidLoad has to run first, since it creates the recorder, both profiles and the views that
 * the other methods use.
 */
#include "ui/profile/UpdateUserInfoViewController.h"

#include <algorithm>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "audio/PlayerRecorderHelper.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "kit/device/Device.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextEditing.h"
#include "kit/ui/UrlOpener.h"
#include "media/ImageResize.h"
#include "media/Pixstash.h"
#include "signin/AccountManager.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/CustomTextField.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/SettingCells.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/profile/GreetingDownload.h"
#include "ui/profile/PictureBarScrim.h"
#include "ui/profile/TextInputKinds.h"

namespace tovik {

namespace {
constexpr double kGap = 10;
constexpr double kStatusHeight = 31;
constexpr double kAboutHeight = 88;
constexpr double kButtonWidth = 240;
constexpr double kButtonHeight = 44;
// These heights size the table frames and also answer the tables' questions about headers and
// footers. The tables do not scroll by themselves, so a frame that disagrees with the answers
// would cut off rows or leave a gap.
constexpr double kPublicHeaderHeight = 10;
constexpr double kPrivateHeaderHeight = 38;
constexpr double kFooterHeight = 10;
constexpr const char* kSettingsUrl = "app-settings:";

// The code's name in the client's language, as a locale names itself.
std::string languageName(const std::string& code) {
    // The library works in UTF-16, so the name is converted to UTF-8 at the end. With French as
    // the client's language, the code "de" gives "allemand".
    icu::UnicodeString name;
    icu::Locale(code.c_str()).getDisplayName(icu::Locale(Tovik::getClient()->language().c_str()), name);
    std::string text;
    name.toUTF8String(text);
    return text;
}
}  // namespace

// The order of the codes matters: loadProfiles builds arraySelectedLanguages_ in this order, and
// getSelectedLanguages turns a position back into a code. The list is built once and shared, so
// callers must not expect a copy of their own.
const std::vector<std::string>& UpdateUserInfoViewController::languages() {
    static const std::vector<std::string> codes = {"en", "ru", "fr", "de", "ja", "nl", "it", "es", "pt", "da", "fi",
                                                   "no", "sv", "ko", "zh", "pl", "tr", "uk", "ar", "hr", "cs", "el",
                                                   "he", "ro", "sk", "th", "id", "ms", "ca", "hu", "vi"};
    return codes;
}

// Wires nothing up, because self() cannot work until a shared pointer owns the object. Everything
// that needs it waits for viewDidLoad.
UpdateUserInfoViewController::UpdateUserInfoViewController(bool showDeleteButton)
    : showDeleteButton_(showDeleteButton) {}

std::shared_ptr<UpdateUserInfoViewController> UpdateUserInfoViewController::init() {
    return std::make_shared<UpdateUserInfoViewController>(true);
}

std::shared_ptr<UpdateUserInfoViewController> UpdateUserInfoViewController::initWithShowDeleteButton(bool show) {
    return std::make_shared<UpdateUserInfoViewController>(show);
}

// self() would throw here, as the last shared owner is already gone, so each connection is undone
// directly on its object. The pointers are tested because the screen may be destroyed without
// viewDidLoad ever having run.
UpdateUserInfoViewController::~UpdateUserInfoViewController() {
    for (const auto id : keyboardObservers_) kit::ui::NotificationCenter::defaultCenter().removeObserver(id);
    for (const auto& table : {tablePublic_, tablePrivate_, tableSkip_}) {
        if (!table) continue;
        // The tables may outlive the screen if something else holds them, and must not ask it for
        // rows any more.
        table->dataSource.reset();
        table->setDelegate(nullptr);
    }
    stopTimer(recordTimer_);
    stopTimer(playTimer_);
    stopTimer(menuHideTimer_);
    if (playerRecorder_) playerRecorder_->setDelegate({});
    if (greetingDownload_) greetingDownload_->cancel();
    if (avPlayer_) avPlayer_->stop();
    if (alertPrompt_) {
        // The delegate goes first, so that closing the alert does not call back into an object
        // that is being destroyed.
        alertPrompt_->delegate.reset();
        alertPrompt_->dismissWithClickedButtonIndex(0, false);
    }
    if (alertConfirm_) {
        alertConfirm_->delegate.reset();
        alertConfirm_->dismissWithClickedButtonIndex(0, false);
    }
}

// shared_from_this returns a pointer to a base type, hence the cast. The object must already be
// owned by a shared pointer, which rules out calls from the constructor and the destructor.
std::shared_ptr<UpdateUserInfoViewController> UpdateUserInfoViewController::self() {
    return std::dynamic_pointer_cast<UpdateUserInfoViewController>(shared_from_this());
}

// ---- Load and lifecycle ----

void UpdateUserInfoViewController::loadProfiles() {
    const auto& hub = Tovik::getClient();
    const std::string username = hub->username();
    const auto profiles = Tovik::getProfileList();
    aProfile_ = profiles ? profiles->getUserProfile(username) : nullptr;
    // Without a list or an entry, a fresh profile under the user's name takes its place, so the
    // code after this uses aProfile_ without a null test.
    if (!aProfile_) aProfile_ = UserProfile::initWithContactName(username);
    eProfile_ = std::make_shared<UserProfile>();
    // eProfile_ is a separate object that takes the edits, while aProfile_ keeps the stored state
    // to compare with until updateProfileData copies the edits over.
    eProfile_->copyFrom(*aProfile_);
    // Both start out equal, so the status does not count as changed until the user types.
    statusText_ = orgCustomStatusText_ = hub->getCustomStatusText();
    const auto chosen = aProfile_->languages().value_or(std::vector<std::string>{});
    arraySelectedLanguages_.clear();
    // Gives every code an entry, chosen or not, so that positions here and in languages() stay the
    // same. Stored codes that are not in languages() get no entry.
    for (const auto& code : languages()) {
        auto entry = SelectionEntry::initWithName(languageName(code));
        entry->selected = std::find(chosen.begin(), chosen.end(), code) != chosen.end();
        arraySelectedLanguages_.push_back(entry);
    }
}

// The order matters: the recorder and the profiles must exist before buildViews, which fills its
// fields from them, and before the tables ask for the voice row. setRightBarButton comes last, as
// profileChanged reads both profiles.
void UpdateUserInfoViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    // Drops files left from an earlier edit; useImage writes under the same two names.
    SystemHelper::removeImage("UserProfilePicture");
    SystemHelper::removeImage("UserProfileThumbnail");
    hasCamera_ = kit::Device::facts().hasCamera;
    playerRecorder_ = PlayerRecorderHelper::initWithCodec(kCodecSpeex);
    playerRecorder_->setDelegate(std::static_pointer_cast<PlayerRecorderHelperDelegate>(self()));
    firstTime_ = true;
    loadProfiles();
    const auto account = AccountManager::getActiveAccount();
    title = account ? account->username() : Tovik::getClient()->username();
    navigationItem()->title = title;
    buildViews();
    setRightBarButton();
}

void UpdateUserInfoViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    // The stored picture is loaded on the first appearance only. Coming back from a picker or the
    // language list must not replace a picture that was chosen but not yet saved.
    if (firstTime_) {
        setProfilePicture();
        firstTime_ = false;
    }
    layoutButtons();
    setLeftBarButton();
}

void UpdateUserInfoViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/MyInfo/UpdateUserInformation");
    // Asks until an answer has arrived, which onUserInfo notes in userInfoCalled_. Asking again on
    // a later return would let the answer overwrite an e-mail or phone number being edited.
    if (!userInfoCalled_) Tovik::getClient()->getUserInfo();
    tableSkip_->reloadData();
    setActive();
    // The menu is visible at first, so its countdown starts here and not after an opening
    // animation.
    startMenuHideTimer();
    // Both keyboard registrations are undone in viewWillDisappear, so another screen's keyboard
    // does not move this one.
    scrollEx_->registerForKeyboardNotifications();
    observeKeyboard(true);
}

// Begins by removing whatever an earlier call added, so calling it twice does not double the
// observers. With false it stops after that clean-up.
void UpdateUserInfoViewController::observeKeyboard(bool observe) {
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    for (const auto id : keyboardObservers_) centre.removeObserver(id);
    keyboardObservers_.clear();
    if (endEditingTap_) view()->removeGestureRecognizer(endEditingTap_);
    endEditingTap_.reset();
    if (!observe) return;
    // While the keyboard shows, a tap anywhere ends the editing; the keyboard's
    // hiding then must not move the scroll view.
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    keyboardObservers_.push_back(centre.addObserver(kit::ui::Keyboard::kWillShowNotification, [weak](const auto&) {
        const auto screen = weak.lock();
        // The notification can come again while the keyboard is already up, and one recogniser is
        // enough.
        if (!screen || screen->endEditingTap_) return;
        auto tap = std::make_shared<kit::ui::TapGestureRecognizer>();
        // Lets the tap also reach what lies beneath it, so a button pressed while typing still
        // works.
        tap->cancelsTouchesInView = false;
        tap->addTarget([weak](kit::ui::GestureRecognizer&) {
            const auto owner = weak.lock();
            if (!owner) return;
            // Must be set before the field gives up the keyboard, since that is what sets off the
            // hiding.
            owner->scrollEx_->setIgnoreKeyboardHide(true);
            if (const auto editing = kit::ui::View::firstResponder()) editing->resignFirstResponder();
        });
        screen->view()->addGestureRecognizer(tap);
        screen->endEditingTap_ = tap;
    }));
    keyboardObservers_.push_back(centre.addObserver(kit::ui::Keyboard::kDidHideNotification, [weak](const auto&) {
        const auto screen = weak.lock();
        if (!screen) return;
        // Only now is the keyboard gone, so the scroll view may react to the next hiding again.
        // The recogniser goes too, as there is nothing left for a tap to end.
        screen->scrollEx_->setIgnoreKeyboardHide(false);
        if (screen->endEditingTap_) screen->view()->removeGestureRecognizer(screen->endEditingTap_);
        screen->endEditingTap_.reset();
    }));
}

// Only the log line is chosen here, with any direction other than down logged as up. The page is
// turned in scrollAccessibilityPage, starting from pageNumber_.
bool UpdateUserInfoViewController::accessibilityScroll(int direction) {
    if (direction == UIScrollViewEx::kScrollDirectionDown) {
        TLOG_INFO("accessibilityScroll down");
    } else {
        TLOG_INFO("accessibilityScroll up");
    }
    return scrollAccessibilityPage(*scrollEx_, direction, kAccessibilityPages, pageNumber_);
}

void UpdateUserInfoViewController::viewWillDisappear(bool animated) {
    if (alertConfirm_) {
        // Without its delegate, the alert closes without index 0 being taken for the user's
        // answer.
        alertConfirm_->delegate.reset();
        alertConfirm_->dismissWithClickedButtonIndex(0, false);
        alertConfirm_.reset();
    }
    scrollEx_->deregisterForKeyboardNotifications();
    observeKeyboard(false);
    TovikViewController::viewWillDisappear(animated);
}

void UpdateUserInfoViewController::viewDidDisappear(bool animated) {
    // Nothing may record or play on after the screen has gone from view. The recorder's own
    // callbacks arrive later on the main queue, so resetVoiceCell brings the row to rest straight
    // away.
    if (playerRecorder_->isRecording()) playerRecorder_->stopRecorder();
    if (playerRecorder_->isPlaying()) playerRecorder_->stopPlayer();
    stopAvPlayer();
    resetVoiceCell();
    TovikViewController::viewDidDisappear(animated);
}

// ---- Views ----

std::shared_ptr<kit::ui::Button> UpdateUserInfoViewController::addActionButton(
    const std::string& key, void (UpdateUserInfoViewController::*action)()) {
    auto button = std::make_shared<kit::ui::Button>();
    button->setTitle(SystemHelper::localize(key), kit::ui::ControlState::Normal);
    // The text key doubles as the identifier, which therefore stays the same in every language.
    button->accessibilityIdentifier = key;
    ThemeSettings::buttonThemeNormal(*button);
    // The screen holds the button and the button holds this action, so a strong pointer here would
    // keep both alive for good.
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    button->addTarget([weak, action] {
        if (auto screen = weak.lock()) ((*screen).*action)();
    }, kit::ui::ControlEvent::TouchUpInside);
    scrollEx_->addSubview(button);
    return button;
}

void UpdateUserInfoViewController::buildViews() {
    // A view that has no size yet takes the screen's bounds. The frames below are computed from
    // the width, and a width of 0 would make them negative.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    const double width = view()->bounds().width();
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    const auto me = self();

    tableSkip_ = std::make_shared<kit::ui::TableView>();
    // Without the skip row the table still exists, hidden and with height 0, so other methods can
    // use it without a null test.
    tableSkip_->setFrame({0, 0, width, showSkip_ ? kRowHeight : 0});
    tableSkip_->hidden = !showSkip_;
    tableSkip_->backgroundColor = kit::Color::clearColor();
    tableSkip_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(me);
    tableSkip_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(me));
    view()->addSubview(tableSkip_);

    const double top = showSkip_ ? kRowHeight : 0;
    scrollEx_ = std::make_shared<UIScrollViewEx>(kit::Rect{0, top, width, view()->bounds().height() - top});
    scrollEx_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    scrollEx_->clipsToBounds = true;
    view()->addSubview(scrollEx_);

    // The picture is a square inset by half a gap on each side: a width of 320 gives a side of
    // 310, placed at 5, 5.
    const double side = width - kGap;
    imageProfile_ = std::make_shared<kit::ui::ImageView>();
    imageProfile_->setFrame({kGap / 2, kGap / 2, side, side});
    imageProfile_->cornerRadius = 10;
    imageProfile_->borderWidth = 1;
    imageProfile_->borderColor = kit::Color::lightGrayColor();
    imageProfile_->clipsToBounds = true;
    scrollEx_->addSubview(imageProfile_);
    const std::weak_ptr<UpdateUserInfoViewController> weak = me;
    // An invisible button lies over the picture to catch the taps. The screen reader passes over
    // it, as onButtonProfilePicture does nothing while the reader runs.
    buttonProfilePicture_ = std::make_shared<kit::ui::Button>();
    buttonProfilePicture_->setFrame(imageProfile_->frame());
    buttonProfilePicture_->isAccessibilityElement = false;
    buttonProfilePicture_->addTarget([weak] {
        if (auto screen = weak.lock()) screen->onButtonProfilePicture();
    }, kit::ui::ControlEvent::TouchUpInside);
    scrollEx_->addSubview(buttonProfilePicture_);

    // The bar covers the lower edge of the picture. With a side of 310 and a row height of 44 it
    // starts at 5 + 310 - 44 = 271 and ends with the picture at 315. showMenu uses this frame as
    // the open position.
    fmViewMenu_ = {kGap / 2, kGap / 2 + side - kRowHeight, side, kRowHeight};
    viewMenu_ = std::make_shared<kit::ui::View>();
    viewMenu_->setFrame(fmViewMenu_);
    viewMenu_->backgroundColor = ThemeSettings::getProfileMenuColor();
    viewMenu_->cornerRadius = 8;
    scrollEx_->addSubview(viewMenu_);
    buttonCamera_ = std::make_shared<kit::ui::Button>();
    buttonCamera_->setFrame({kGap, 2, 40, 40});
    buttonCamera_->setImage(ThemeSettings::imageNamed("camera.png"), kit::ui::ControlState::Normal);
    buttonCamera_->accessibilityLabel = SystemHelper::localize("label_profile_picture");
    buttonCamera_->accessibilityIdentifier = "camera";
    buttonCamera_->addTarget([weak] {
        if (auto screen = weak.lock()) screen->onButtonCamera();
    }, kit::ui::ControlEvent::TouchUpInside);
    viewMenu_->addSubview(buttonCamera_);
    buttonQrCode_ = std::make_shared<kit::ui::Button>();
    buttonQrCode_->setFrame({side - 50, 2, 40, 40});
    buttonQrCode_->setImage(ThemeSettings::imageNamed("qrcode.png"), kit::ui::ControlState::Normal);
    buttonQrCode_->accessibilityIdentifier = "qrcode";
    buttonQrCode_->addTarget([weak] {
        if (auto screen = weak.lock()) screen->onButtonQrCode();
    }, kit::ui::ControlEvent::TouchUpInside);
    viewMenu_->addSubview(buttonQrCode_);
    // Runs after both buttons have their frames and are in the bar.
    for (const auto& icon : {buttonCamera_, buttonQrCode_}) PictureBarScrim::putUnder(*icon);

    // From here y runs down the page, each view adding its height and a gap. With a picture ending
    // at 315, the status field sits at 325, the about text at 325 + 31 + 10 = 366 and the first
    // table at 366 + 88 + 10 = 464.
    double y = (imageProfile_->frame().y() + imageProfile_->frame().height()) + kGap;
    statusField_ = std::make_shared<CustomTextField>();
    statusField_->setFrame({kGap / 2, y, side, kStatusHeight});
    statusField_->tag = kStatusTag;
    statusField_->text = statusText_;
    statusField_->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(me);
    statusField_->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    statusField_->textColor = ThemeSettings::getTextFieldTextColor();
    statusField_->borderStyle = kit::ui::TextField::BorderStyle::RoundedRect;
    statusField_->accessibilityIdentifier = "customStatusText";
    statusField_->accessibilityLabel = fmt::format("{} {}", SystemHelper::localize("menu_change_message"), statusText_);
    placeholderTextWithThemeColor(*statusField_, SystemHelper::localize("menu_change_message"));
    scrollEx_->addSubview(statusField_);

    y += kStatusHeight + kGap;
    textAbout_ = std::make_shared<kit::ui::TextView>();
    textAbout_->setFrame({kGap / 2, y, side, kAboutHeight});
    textAbout_->text = eProfile_->about();
    textAbout_->placeholder = SystemHelper::localize("label_about");
    textAbout_->delegate = std::static_pointer_cast<kit::ui::TextViewDelegate>(me);
    textAbout_->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    textAbout_->textColor = ThemeSettings::getTextFieldTextColor();
    textAbout_->font = kit::Font::systemFont(15);
    textAbout_->accessibilityLabel = SystemHelper::localize("label_about");
    textAbout_->accessibilityIdentifier = "textAbout";
    scrollEx_->addSubview(textAbout_);

    y += kAboutHeight + kGap;
    // Reads y by reference at the time of the call, so y must be moved on before the second table
    // is made. Scrolling is off because scrollEx_ moves the whole page, and each table is as high
    // as its content.
    auto makeTable = [&](double height) {
        auto table = std::make_shared<kit::ui::TableView>();
        table->setFrame({0, y, width, height});
        table->backgroundColor = kit::Color::clearColor();
        table->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
        table->scrollEnabled = false;
        table->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(me);
        table->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(me));
        scrollEx_->addSubview(table);
        return table;
    };
    // The five rows are the same number that numberOfRowsInSection gives for this table; change
    // both together.
    tablePublic_ = makeTable(kPublicHeaderHeight + 5 * kRowHeight + kFooterHeight);
    y = (tablePublic_->frame().y() + tablePublic_->frame().height()) + kGap;
    // Room for three rows is only a start; layoutButtons sets the true height before the screen
    // appears.
    tablePrivate_ = makeTable(kPrivateHeaderHeight + 3 * kRowHeight + kFooterHeight);

    labelInfoEmailPhone_ = std::make_shared<kit::ui::Label>();
    labelInfoEmailPhone_->text = SystemHelper::localize("userinfo_email_phone");
    labelInfoEmailPhone_->numberOfLines = 0;
    labelInfoEmailPhone_->font = kit::Font::systemFont(13);
    labelInfoEmailPhone_->textColor = ThemeSettings::getTextFieldTextColor();
    scrollEx_->addSubview(labelInfoEmailPhone_);

    using Self = UpdateUserInfoViewController;
    // The buttons get no frames here. layoutButtons places them, because which ones show and how
    // high the label is are settled there.
    buttonBlockedContacts_ = addActionButton("label_blocked_contacts", &Self::onButtonBlockedContacts);
    buttonBlockedChannels_ = addActionButton("label_blocked_channels", &Self::onButtonBlockedChannels);
    buttonChangePassword_ = addActionButton("change_password_title", &Self::onButtonChangePassword);
    buttonPrivacyPolicy_ = addActionButton("button_privacy_policy", &Self::onButtonPrivacyPolicy);
    buttonDeleteAccount_ = addActionButton("button_delete_account", &Self::onButtonDeleteAccount);
    // Overrides the normal look that addActionButton has just given it.
    ThemeSettings::buttonThemeRed(*buttonDeleteAccount_);
}

// The order of this list is the order from top to bottom on the page.
std::vector<std::shared_ptr<kit::ui::Button>> UpdateUserInfoViewController::actionButtons() const {
    return {buttonBlockedContacts_, buttonBlockedChannels_, buttonChangePassword_, buttonPrivacyPolicy_,
            buttonDeleteAccount_};
}

// Places all that lies below the start of the private table, and can be run again whenever
// something above the buttons changes height. It starts from the table's current position, so it
// does not drift when repeated.
void UpdateUserInfoViewController::layoutButtons() {
    const double width = view()->bounds().width();
    // Must agree with numberOfRowsInSection, or the verification row would be cut off or leave an
    // empty strip.
    const double rows = Tovik::getClient()->getPhoneVerificationEnabled() ? 3 : 2;
    const auto privateFrame = tablePrivate_->frame();
    tablePrivate_->setFrame({privateFrame.x(), privateFrame.y(), privateFrame.width(),
                             kPrivateHeaderHeight + rows * kRowHeight + kFooterHeight});
    double y = (tablePrivate_->frame().y() + tablePrivate_->frame().height()) + kGap;
    const double labelWidth = width - 2 * kGap;
    // The 13 is the label's font size from buildViews; a different font there needs the same
    // change here, or the text is measured wrongly.
    const double labelHeight = SelectionViewController::textHeight(labelInfoEmailPhone_->text, 13, labelWidth);
    labelInfoEmailPhone_->setFrame({kGap, y, labelWidth, labelHeight});
    y += labelHeight + 20;
    double bottom = y;
    for (const auto& button : actionButtons()) {
        // With the skip row only the privacy policy shows. Otherwise all buttons do, except
        // account deletion when the opener did not ask for it.
        const bool shown = showSkip_ ? button == buttonPrivacyPolicy_
                                     : (button != buttonDeleteAccount_ || showDeleteButton_);
        button->hidden = !shown;
        if (!shown) continue;
        // Hidden buttons take no space. Two shown buttons starting at y 500 cover 500 to 544 and
        // 560 to 604, and the page then ends 30 below the last one, at 634.
        button->setFrame({(width - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight});
        bottom = y + kButtonHeight;
        y += 60;
    }
    scrollEx_->contentSize = {width, bottom + 30};
}

// Takes the button away first, then adds a new one only if the user is signed in and something
// differs. Code that changes an edit must call this afterwards, since nothing watches the fields.
void UpdateUserInfoViewController::setRightBarButton() {
    navigationItem()->setRightBarButtonItem(nullptr);
    if (!Tovik::getClient()->signedIn() || !profileChanged()) return;
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    auto save = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_save"),
                                                      kit::ui::BarButtonItem::Style::Done, [weak] {
        if (auto screen = weak.lock()) screen->doneEditing();
    });
    save->accessibilityIdentifier = "button_save";
    navigationItem()->setRightBarButtonItem(save);
}

void UpdateUserInfoViewController::setLeftBarButton() {
    // The platform's own back button is hidden in all three cases: no button beside the skip row,
    // a cancel button, or the arrow below.
    navigationItem()->hidesBackButton = true;
    if (showSkip_) {
        navigationItem()->setLeftBarButtonItems({});
        return;
    }
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    if (showCancel_) {
        auto cancel = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_cancel"),
                                                            kit::ui::BarButtonItem::Style::Plain, [weak] {
            if (auto screen = weak.lock()) screen->closeWindow();
        });
        cancel->accessibilityIdentifier = "button_cancel";
        navigationItem()->setLeftBarButtonItems({cancel});
        return;
    }
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        const auto screen = weak.lock();
        // returningToDelegate_ is shared with closeWindow. It stops a second quick tap from
        // popping another screen, and a later closeWindow from returning a second time.
        if (!screen || screen->returningToDelegate_) return;
        screen->returningToDelegate_ = true;
        if (const auto stack = screen->navigationController()) stack->popViewControllerAnimated(true);
    })});
}

// The table fields are not switched one by one: editingCell reads the sign-in state when it builds
// a field, so reloading the tables is what enables them.
void UpdateUserInfoViewController::setActive() {
    const bool signedIn = Tovik::getClient()->signedIn();
    statusField_->enabled = signedIn;
    textAbout_->editable = signedIn;
    buttonDeleteAccount_->enabled = signedIn;
    tablePublic_->reloadData();
    tablePrivate_->reloadData();
}

void UpdateUserInfoViewController::showBusy(bool show) {
    // Calls that would not change the state are dropped, so each showing of the app-wide indicator
    // by this screen is matched by one hiding.
    if (show == hudShowing_) return;
    hudShowing_ = show;
    TovikAppDelegate::sharedInstance().showBusyHud(show, show ? SystemHelper::localize("hint_wait") : std::string());
}

// For plain messages: the alert has no delegate and is not kept, so its button only closes it.
// Empty texts fall back to the general title and the dismiss button.
void UpdateUserInfoViewController::alertMessage(const std::string& message, const std::string& title,
                                                const std::string& cancelButtonText) {
    kit::ui::AlertView::make(title.empty() ? SystemHelper::localize("alert_information") : title, message, {},
                             cancelButtonText.empty() ? SystemHelper::localize("button_dismiss") : cancelButtonText, {})
        ->show();
}

// This variant is kept as the current confirm alert, because the answer matters:
// clickedButtonAtIndex may open the settings.
void UpdateUserInfoViewController::alertMessage(const std::string& message, bool showSettingsOptions) {
    setConfirmAlert(makeInformationAlert(message, std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                         showSettingsOptions));
}

// Only one alert can be waiting for an answer. The previous one loses its delegate, so pressing
// its button later has no effect here.
void UpdateUserInfoViewController::setConfirmAlert(std::shared_ptr<kit::ui::AlertView> alert) {
    if (alertConfirm_) alertConfirm_->delegate.reset();
    alertConfirm_ = std::move(alert);
    alertConfirm_->show();
}

std::vector<std::string> UpdateUserInfoViewController::getSelectedLanguages() const {
    std::vector<std::string> codes;
    // Works by position: entry i belongs to code i in languages(). The codes come out in that
    // list's order, not in the order of choosing.
    for (std::size_t i = 0; i < arraySelectedLanguages_.size(); ++i)
        if (arraySelectedLanguages_[i]->selected) codes.push_back(languages()[i]);
    return codes;
}

std::string UpdateUserInfoViewController::getSelectedLanguagesString() const {
    std::string names;
    for (const auto& entry : arraySelectedLanguages_) {
        if (!entry->selected) continue;
        if (!names.empty()) names += ", ";
        names += entry->name;
    }
    return names;
}

// ---- Change and save ----

bool UpdateUserInfoViewController::profileChanged() const {
    // Status, phone and e-mail are compared with the values they started from, and the other texts
    // through the ids of the two profiles. Pictures count by their flags, and a recording by its
    // mere presence.
    return phone_ != orgPhone_ || email_ != orgEmail_ || statusText_ != orgCustomStatusText_ ||
           eProfile_->getId() != aProfile_->getId() || newProfileImage_ || removeProfileImage_ ||
           (playerRecorder_ && playerRecorder_->hasVoiceData());
}

// First step of saving. The busy sign stays up until closeWindow or onError takes it down, since
// the answers come later as events.
void UpdateUserInfoViewController::doneEditing() {
    showBusy(true);
    // Set before the field gives up the keyboard, so that didBeginEditing no longer scrolls and
    // onUserInfo no longer reloads the fields during the save.
    donePressed_ = true;
    if (playerRecorder_->isRecording()) playerRecorder_->stopRecorder();
    // Ends whichever field is being edited, so that its text is taken.
    if (const auto editing = kit::ui::View::firstResponder()) editing->resignFirstResponder();
    if (!profileChanged()) {
        closeWindow();
        return;
    }
    const auto& hub = Tovik::getClient();
    // The status has to fit on one line. The pair must be replaced first: "a\r\nb" becomes "a b",
    // whereas replacing "\n" alone would leave the "\r" in the text.
    hub->setCustomStatusText(text::replace(text::replace(statusText_, "\r\n", " "), "\n", " "));
    // E-mail and phone go in a request of their own. The profile then waits for
    // EVENT_USERINFO_UPDATED, which calls updateProfileData, so the two requests never overlap.
    if (phone_ != orgPhone_ || email_ != orgEmail_) {
        hub->updateUserInfo(email_, phone_);
    } else {
        updateProfileData();
    }
}

void UpdateUserInfoViewController::updateProfileData() {
    const bool recorded = playerRecorder_->hasVoiceData();
    // Reached when only the status, e-mail or phone changed. Those are already sent, so there is
    // nothing to upload and the screen closes.
    if (eProfile_->idHash() == aProfile_->idHash() && !newProfileImage_ && !recorded && !removeProfileImage_) {
        closeWindow();
        return;
    }
    if (removeProfileImage_) {
        // The cached copies are dropped under both addresses, or the removed picture could still
        // be shown from the cache.
        const auto& cache = Pixstash::sharedImageCache();
        cache->removeImageForKey(eProfile_->pictureUrl());
        cache->removeImageForKey(eProfile_->pictureThumbnailUrl());
    }
    // Kept so that a failed upload leaves the edits to be sent again.
    aProfileBeforeUpload_ = std::make_shared<UserProfile>();
    aProfileBeforeUpload_->copyFrom(*aProfile_);
    // The stored profile takes the edits before the answer is known, because it is the object that
    // is sent. onError copies the saved state back if the upload fails.
    aProfile_->copyFrom(*eProfile_);
    std::optional<std::vector<uint8_t>> picture;
    std::optional<std::vector<uint8_t>> thumbnail;
    if (newProfileImage_ && profileImage_ && thumbnailImage_) {
        // Each image is encoded under a size limit of its own, so the thumbnail does not have to
        // share the picture's.
        picture = ImageResize::JPEGImageOfMaxSize(profileImage_, Constants::maxProfileImageSize());
        thumbnail = ImageResize::JPEGImageOfMaxSize(thumbnailImage_, Constants::maxProfileThumbnailSize());
    }
    std::optional<std::vector<uint8_t>> voice;
    // Without a recording the optional stays empty, which differs from sending an empty greeting.
    if (recorded) voice = playerRecorder_->getVoiceData();
    Tovik::getClient()->updateProfile(aProfile_, picture, thumbnail, voice, removeProfileImage_, false);
}

void UpdateUserInfoViewController::closeWindow() {
    if (newProfileImage_) notifyWatchOfNewPicture();
    if (returningToDelegate_) return;
    // Set before the opener is told, so that further calls, such as a sign-out event that follows
    // a finished save, return above and the opener hears only once.
    returningToDelegate_ = true;
    showBusy(false);
    // From here on no event should reach this screen, even if its opener keeps it alive for a
    // while.
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (const auto opener = delegate.lock()) opener->updateUserInfoViewController(*this, deletedAccount_);
}

// ---- Events ----

void UpdateUserInfoViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED: setActive(); break;
        case EVENT_ERROR: onError(event); break;
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_KICKED:
            // Open sheets and prompts go before the screen does, so none stays up for an account
            // that is no longer signed in.
            dismissOpenMenus();
            closeWindow();
            break;
        case EVENT_USER_INFO_RECEIVED: onUserInfo(event); break;
        // Second step of saving: e-mail and phone are accepted, so the profile follows.
        case EVENT_USERINFO_UPDATED: updateProfileData(); break;
        case EVENT_ACCOUNT_REMOVED:
            deletedAccount_ = true;
            closeWindow();
            break;
        case EVENT_PROFILE_UPDATED:
            // The upload succeeded, so the state kept for going back is no longer needed and a
            // later error cannot bring it back.
            aProfileBeforeUpload_.reset();
            if (newProfileImage_ || removeProfileImage_) {
                if (const auto list = Tovik::getContactList())
                    list->updateConversationImageForChangedUser(aProfile_->contactName());
            }
            Tovik::getClient()->getTrendingChannels();
            closeWindow();
            break;
        // Takes over the time stamp only, which leaves unsaved edits in the copy untouched.
        case EVENT_PROFILELIST_UPATED: eProfile_->setTimeStamp(aProfile_->timeStamp()); break;
        case EVENT_PROFILEITEM_REMOVED:
            // The server has removed a picture or a greeting. Only the addresses and the time
            // stamp are copied, because copying the whole profile would throw away text the user
            // has typed.
            eProfile_->setVoiceUrl(aProfile_->voiceUrl());
            eProfile_->setPictureUrl(aProfile_->pictureUrl());
            eProfile_->setPictureThumbnailUrl(aProfile_->pictureThumbnailUrl());
            eProfile_->setTimeStamp(aProfile_->timeStamp());
            tablePublic_->reloadData();
            break;
        case EVENT_PHONE_NUMBER_VERIFIED: phoneNumberVerified(event); break;
        case EVENT_FEATURE_FLAGS_CHANGED:
            // The verification row may come or go, so the table's frame and its rows must change
            // together.
            layoutButtons();
            tablePrivate_->reloadData();
            break;
        default: break;
    }
}

// Whatever the error, the screen becomes usable again: the busy sign goes, donePressed_ is cleared
// and the save button returns if edits are left. Only the two kinds named here also show an alert.
void UpdateUserInfoViewController::onError(const std::shared_ptr<const Event>& event) {
    showBusy(false);
    const int code = event->errorCode();
    if (code == CLIENT_ERROR_PROFILE_UPDATE_FAILED) {
        // The upload failed: the stored profile goes back to what the server has, so
        // that the edits count as changes again.
        if (aProfileBeforeUpload_) {
            aProfile_->copyFrom(*aProfileBeforeUpload_);
            aProfileBeforeUpload_.reset();
        }
        const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event);
        // The cast gives null if the event is of another class, and the log line then has an empty
        // text.
        TLOG_ERROR("Profile error: {}", error ? error->errorMessage() : std::string());
        alertMessage(SystemHelper::localize("text_error_updating_profile"),
                     SystemHelper::localize("title_update_profile"),
                     SystemHelper::localize("button_ok"));
    } else if (code == CLIENT_ERROR_ACCOUNT_REMOVAL_FAILED) {
        alertMessage(SystemHelper::localize("remove_account_error"), SystemHelper::localize("title_update_profile"),
                     SystemHelper::localize("button_ok"));
    }
    donePressed_ = false;
    setRightBarButton();
}

void UpdateUserInfoViewController::onUserInfo(const std::shared_ptr<const Event>& event) {
    // Noted even when the answer holds no usable data, so viewDidAppear does not ask again.
    userInfoCalled_ = true;
    const auto info = std::dynamic_pointer_cast<const UserInfoEvent>(event);
    const auto results = info ? info->results() : nlohmann::json();
    // A missing key, a value that is not a string, or results that are no object all give an empty
    // text instead of an exception.
    auto textOf = [&](const char* key) {
        const auto it = results.is_object() ? results.find(key) : results.end();
        return it != results.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // The original and the edited value are set together, so the server's answer does not itself
    // count as a change.
    orgEmail_ = email_ = textOf("email");
    orgPhone_ = phone_ = textOf("phone");
    const auto verified = results.is_object() ? results.find("phone_verified") : results.end();
    // Only a true boolean counts as verified. The number is stored with it, so a later edit of the
    // phone can be told from the verified one.
    if (verified != results.end() && verified->is_boolean() && verified->get<bool>()) {
        verifiedPhone_ = phone_;
    } else {
        verifiedPhone_.reset();
    }
    // Not during a save, since a reload would replace the fields the user has just left.
    if (!donePressed_) tablePrivate_->reloadData();
}

// The delegates are removed before the closing, so the cancel index is not handled as a choice by
// the user.
void UpdateUserInfoViewController::dismissOpenMenus() {
    if (alertPrompt_) {
        alertPrompt_->delegate.reset();
        alertPrompt_->dismissWithClickedButtonIndex(alertPrompt_->cancelButtonIndex, false);
        alertPrompt_.reset();
    }
    if (actionSheet_) {
        actionSheet_->delegate.reset();
        actionSheet_->dismissWithClickedButtonIndex(actionSheet_->cancelButtonIndex, false);
        actionSheet_.reset();
    }
}

// ---- Tables ----

int64_t UpdateUserInfoViewController::numberOfRowsInSection(kit::ui::TableView& table, int64_t) {
    if (&table == tablePublic_.get()) return 5;
    if (&table == tablePrivate_.get()) return Tovik::getClient()->getPhoneVerificationEnabled() ? 3 : 2;
    // Anything but the two grouped tables is the skip table, which is empty unless the skip row is
    // wanted.
    return showSkip_ ? 1 : 0;
}

std::optional<double> UpdateUserInfoViewController::heightForHeaderInSection(kit::ui::TableView& table, int64_t) {
    if (&table == tablePublic_.get()) return kPublicHeaderHeight;
    if (&table == tablePrivate_.get()) return kPrivateHeaderHeight;
    return 0;
}

std::optional<double> UpdateUserInfoViewController::heightForFooterInSection(kit::ui::TableView& table, int64_t) {
    return &table == tableSkip_.get() ? 0 : kFooterHeight;
}

std::shared_ptr<kit::ui::View> UpdateUserInfoViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                     int64_t) {
    if (&table != tablePrivate_.get()) return nullptr;
    return SystemHelper::createSectionHeader(SystemHelper::localize("title_private_info"), table.frame().width());
}

std::shared_ptr<kit::ui::TableViewCell> UpdateUserInfoViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto row = indexPath.row;
    if (&table == tablePublic_.get()) {
        // The tags are the row number plus kPublicTagBase, which lets didBeginEditing work out a
        // field's position from its tag alone.
        switch (row) {
            case kRowFullName:
                return editingCell(table, kPublicTagBase + kRowFullName, SystemHelper::localize("label_name"),
                                   eProfile_->userFullName());
            case kRowLocation:
                return editingCell(table, kPublicTagBase + kRowLocation, SystemHelper::localize("label_location"),
                                   eProfile_->location());
            case kRowWebsite:
                return editingCell(table, kPublicTagBase + kRowWebsite, SystemHelper::localize("label_website"),
                                   eProfile_->website());
            case kRowLanguages: return languagesCell(table);
            default: return voiceCell(table);
        }
    }
    if (&table == tablePrivate_.get()) {
        if (row == kRowEmail) return editingCell(table, kEmailTag, SystemHelper::localize("label_email"), email_);
        if (row == kRowPhone) return editingCell(table, kPhoneTag, SystemHelper::localize("label_phone"), phone_);
        return verificationCell(table);
    }
    return skipCell(table);
}

// The tag ties a field to its meaning. It picks the keyboard here, the length limit in limitOfTag,
// the value to store in textFieldChanged and the scroll position in didBeginEditing, so a new
// field needs an entry in each that applies.
std::shared_ptr<kit::ui::TableViewCell> UpdateUserInfoViewController::editingCell(kit::ui::TableView&, int tag,
                                                                                  const std::string& title,
                                                                                  const std::string& text) {
    auto cell = kit::ui::NibRegistry::load<EditingTableViewCell>("EditingTableViewCell");
    cell->initTapRecognizer();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->label->text = title;
    cell->label->font = kit::Font::systemFont(17);
    const auto& field = cell->textField;
    field->tag = tag;
    field->text = text;
    field->font = kit::Font::systemFont(17);
    field->returnKeyType = kReturnKeyDone;
    field->keyboardType = tag == kEmailTag   ? kKeyboardEmailAddress
                          : tag == kPhoneTag ? kKeyboardPhonePad
                          : tag == kPublicTagBase + kRowWebsite ? kKeyboardUrl
                                                                : kKeyboardDefault;
    // Read once, when the cell is built; setActive reloads the tables to bring it up to date.
    field->enabled = Tovik::getClient()->signedIn();
    field->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(self());
    field->accessibilityIdentifier = fmt::format("field_{}", tag);
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    // The done key saves the whole profile, not just this field.
    field->addTarget([weak] {
        if (auto screen = weak.lock()) screen->doneEditing();
    }, kit::ui::ControlEvent::EditingDidEndOnExit);
    cell->accessibilityLabel = fmt::format("{} ,, {}", title, text);
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> UpdateUserInfoViewController::languagesCell(kit::ui::TableView&) {
    auto cell = kit::ui::NibRegistry::load<CustomTableViewCell>(CustomTableViewCell::kIdentifier);
    cell->hideImage();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->labelLeft->text = SystemHelper::localize("label_languages");
    const std::string chosen = getSelectedLanguagesString();
    cell->labelDetail->text = chosen;
    // Without a language the title stays alone on its line, level with the chevron.
    if (!chosen.empty()) cell->showDetail();
    cell->accessoryView = CustomAccessoryControl::accessory();
    cell->accessibilityLabel = fmt::format("{} , {}", chosen, SystemHelper::localize("hint_cell_selections"));
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> UpdateUserInfoViewController::skipCell(kit::ui::TableView&) {
    auto cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Default, "CellSkip");
    cell->textLabel->text = SystemHelper::localize("profile_skip_text");
    cell->textLabel->font = kit::Font::systemFont(17);
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->accessoryView = CustomAccessoryControl::accessory();
    return cell;
}

void UpdateUserInfoViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    // Without a connection to the account no row reacts, and that includes the skip row.
    if (!Tovik::getClient()->signedIn()) return;
    if (&table == tableSkip_.get()) {
        table.deselectRowAtIndexPath(indexPath, false);
        closeWindow();
    } else if (&table == tablePublic_.get() && indexPath.row == kRowLanguages) {
        // A verified number makes its row inert, so only the unverified one leads on to the
        // verification.
        openLanguages();
    } else if (&table == tablePrivate_.get() && indexPath.row == kRowVerification && !isPhoneNumberVerified()) {
        verifyPhoneNumber(getPhoneNumber());
    }
}

// ---- Languages ----

void UpdateUserInfoViewController::openLanguages() {
    const auto stack = navigationController();
    if (!stack) return;
    auto choice = SelectionViewController::initWithInformation(SystemHelper::localize("text_select_languages"));
    choice->title = SystemHelper::localize("label_languages");
    choice->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    // The names are added in the order of the entries, so a position in one list fits the other.
    for (const auto& entry : arraySelectedLanguages_) choice->arraySelections.push_back(entry->name);
    // The entries are handed over by pointer, so ticks made in the list show up in
    // arraySelectedLanguages_ itself. That is why selectionViewController can ignore its arguments
    // and read the result from there.
    choice->arrayResults = arraySelectedLanguages_;
    choice->multiSelect = true;
    choice->maxSelections = 3;
    choice->selection = -1;
    choice->forceDone = true;
    stack->pushViewController(choice, true);
}

void UpdateUserInfoViewController::selectionViewController(SelectionViewController&, int) {
    if (const auto stack = navigationController()) stack->popViewControllerAnimated(true);
    auto codes = getSelectedLanguages();
    // A profile always gets at least one language: with nothing ticked, the client's own is
    // stored.
    if (codes.empty()) codes.push_back(Tovik::getClient()->language());
    eProfile_->setLanguages(codes);
    setRightBarButton();
    tablePublic_->reloadData();
}

// ---- Editing ----

int UpdateUserInfoViewController::limitOfTag(int tag) const {
    switch (tag) {
        case kStatusTag: return kStatusLimit;
        case kEmailTag:
        case kPhoneTag: return kPrivateLimit;
        case kPublicTagBase + kRowWebsite: return 80;
        default: return 40;
    }
}

// Builds the text as it would be after the change and judges that, so pasting and replacing a
// selection are measured rightly. With a limit of 40, a field of 39 units refuses an emoji that
// takes two, as the result would be 41. An accepted text is stored at once, before the field shows
// it.
bool UpdateUserInfoViewController::shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                                          const std::string& replacement) {
    if (!Tovik::getClient()->signedIn()) return false;
    const auto edited = kit::ui::TextEditing::replace(field.text, range, replacement);
    if (!edited || text::utf16Length(*edited) > limitOfTag(field.tag)) return false;
    textFieldChanged(field.tag, *edited);
    return true;
}

// The one place where a field's text reaches the data, both while typing and at the end of
// editing. Unknown tags change nothing.
void UpdateUserInfoViewController::textFieldChanged(int tag, const std::string& text) {
    switch (tag) {
        case kStatusTag:
            statusText_ = text;
            statusField_->accessibilityLabel =
                fmt::format("{} {}", SystemHelper::localize("menu_change_message"), text);
            break;
        case kPublicTagBase + kRowFullName: eProfile_->setUserFullName(text); break;
        case kPublicTagBase + kRowLocation: eProfile_->setLocation(text); break;
        case kPublicTagBase + kRowWebsite: eProfile_->setWebsite(text); break;
        case kPhoneTag:
            phone_ = text;
            // Only the verification row is reloaded. Reloading the whole table would build a new
            // phone field and end the typing in the old one.
            if (Tovik::getClient()->getPhoneVerificationEnabled())
                tablePrivate_->reloadRowsAtIndexPaths({{0, kRowVerification}});
            break;
        case kEmailTag: email_ = text; break;
        default: break;
    }
    setRightBarButton();
}

// Takes the final text once more, which covers changes that did not pass through
// shouldChangeCharacters. Storing the same text twice does no harm.
void UpdateUserInfoViewController::didEndEditing(kit::ui::TextField& field) { textFieldChanged(field.tag, field.text); }

bool UpdateUserInfoViewController::shouldClear(kit::ui::TextField& field) {
    // The value is emptied here so that the save button reacts at once, without waiting for the
    // end of editing.
    if ((field.tag == kPhoneTag || field.tag == kEmailTag) && !field.text.empty()) {
        (field.tag == kPhoneTag ? phone_ : email_).clear();
        setRightBarButton();
    }
    return true;
}

bool UpdateUserInfoViewController::shouldReturn(kit::ui::TextField& field) {
    // The status field's return key only closes the keyboard; the table fields'
    // done key saves (their end-on-exit action).
    if (field.tag == kStatusTag) {
        field.resignFirstResponder();
        return false;
    }
    return true;
}

void UpdateUserInfoViewController::didBeginEditing(kit::ui::TextField& field) {
    // During a save the page should stay where it is.
    if (donePressed_) return;
    double y = 0;
    // The status tag must be tested first, as it belongs to neither table and the comparisons
    // below would place it in one of them.
    if (field.tag == kStatusTag) {
        y = statusField_->frame().y() - 40;
    } else if (field.tag >= kPublicTagBase) {
        // The tag gives the row. For the base plus 2, with rows of 44, the target is the table's
        // top + 10 + 88 - 60, so the field stays a little below the upper edge.
        y = tablePublic_->frame().y() + kPublicHeaderHeight + (field.tag - kPublicTagBase) * kRowHeight - 60;
    } else {
        // Here the tag itself is the row number, so the e-mail and phone tags must match their
        // rows and stay below kPublicTagBase.
        y = tablePrivate_->frame().y() + kPrivateHeaderHeight + field.tag * kRowHeight - 60;
    }
    scrollEx_->setContentOffset({0, std::max(0.0, y)}, true);
}

// Only allows or refuses, by the length after the change. Unlike the fields, the text is stored
// afterwards, in textViewDidChange.
bool UpdateUserInfoViewController::shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                                           const std::string& replacement) {
    if (!Tovik::getClient()->signedIn()) return false;
    const auto edited = kit::ui::TextEditing::replace(view.text, range, replacement);
    return edited && text::utf16Length(*edited) <= kAboutLimit;
}

void UpdateUserInfoViewController::textViewDidChange(kit::ui::TextView& view) {
    eProfile_->setAbout(view.text);
    setRightBarButton();
}

void UpdateUserInfoViewController::textViewDidBeginEditing(kit::ui::TextView&) {
    if (!donePressed_) scrollEx_->setContentOffset({0, std::max(0.0, textAbout_->frame().y() - 60)}, true);
    setRightBarButton();
}

// Stores the final text in the same way as each change before it, and refreshes the save button.
void UpdateUserInfoViewController::textViewDidEndEditing(kit::ui::TextView& view) { textViewDidChange(view); }

// ---- Alerts ----

void UpdateUserInfoViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) {
    // Prompts and confirm alerts share this callback. The cast sorts them out, and the comparison
    // makes sure that it is the prompt now open.
    if (auto* prompt = dynamic_cast<AlertPromptView*>(&alert); prompt && prompt == alertPrompt_.get()) {
        alertFinished(*prompt, buttonIndex);
        return;
    }
    if (&alert != alertConfirm_.get()) return;
    // The member is cleared before the answer is handled, so that a handler can set the next alert
    // through setConfirmAlert without losing it. keep holds this one alive, since the tag and
    // message are still read below.
    const auto keep = alertConfirm_;
    alertConfirm_.reset();
    // The settings alert is known by its tag, the others by their message. Those texts must
    // therefore differ from each other and be built here exactly as when the alert was made.
    if (alert.tag == kSettingsAlertTag) {
        if (buttonIndex == 1) kit::ui::UrlOpener::openURL(kSettingsUrl);
    } else if (alert.message == SystemHelper::localize("label_delete_voice") ||
               alert.message == SystemHelper::localize("label_delete_recording")) {
        answerVoiceDeletion(buttonIndex);
    } else if (alert.message == deleteAccountConfirmation()) {
        answerAccountDeletion(buttonIndex);
    }
}

}  // namespace tovik
