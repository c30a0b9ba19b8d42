#include "ui/profile/ChannelProfileViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "audio/PlayerRecorderHelper.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/ScreenCreations.h"
#include "ui/profile/ChannelProfileOptions.h"
#include "ui/profile/PictureBarScrim.h"

namespace tovik {

namespace {
constexpr double kMargin = 5;
constexpr double kCollapsedDescriptionHeight = 90;
constexpr double kExpandThreshold = 100;
constexpr double kDescriptionPadding = 40;
constexpr double kMaxDescriptionHeight = 1000;
constexpr double kFadeHeight = 25;
constexpr double kTitleHeight = 30;
constexpr double kMenuHeight = 44;
constexpr const char* kPicturePlaceholder = "ChannelPlaceholderLarge.png";
constexpr const char* kPictureFile = "ChannelProfilePicture";
constexpr const char* kThumbnailFile = "ChannelProfileThumbnail";
constexpr int kChannelContactType = 1;

std::vector<std::string> localized(const std::vector<std::string>& keys) {
    std::vector<std::string> texts;
    for (const auto& key : keys) texts.push_back(SystemHelper::localize(key));
    return texts;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

ChannelProfileViewController::ChannelProfileViewController() {
    CustomTableViewCell::registerNib();
    registerSettingCellNibs();
}

ChannelProfileViewController::~ChannelProfileViewController() {
    for (const auto& table : {tableActions, tableName, tablePublicChannelInfo}) {
        if (!table) continue;
        table->dataSource.reset();
        table->setDelegate(nullptr);
    }
    if (textChannelDescription) textChannelDescription->delegate.reset();
    if (avPlayer) avPlayer->stop();
    if (currentAlertView) {
        currentAlertView->delegate.reset();
        currentAlertView->dismissWithClickedButtonIndex(0, false);
    }
    for (const auto& timer : {recordTimer, avPlayTimer, viewMenuHideTimer})
        if (timer) timer->invalidate();
}

std::shared_ptr<ChannelProfileViewController> ChannelProfileViewController::self() {
    return std::dynamic_pointer_cast<ChannelProfileViewController>(shared_from_this());
}

std::function<void()> ChannelProfileViewController::call(void (ChannelProfileViewController::*action)()) {
    const std::weak_ptr<ChannelProfileViewController> weak = self();
    return [weak, action] {
        if (auto screen = weak.lock()) ((*screen).*action)();
    };
}

// ---- Opening -------------------------------------------------------------------------------

std::shared_ptr<ChannelProfileViewController> ChannelProfileViewController::initWithChannel(
    const std::shared_ptr<Channel>& channel, int mode) {
    auto screen = std::make_shared<ChannelProfileViewController>();
    screen->editMode = mode;
    if (mode == kModeCreate) {
        screen->aChannel_ = Channel::init();
        screen->isConnected = false;
    } else {
        const std::string name = channel && channel->name() ? *channel->name() : "";
        const auto list = Tovik::getContactList();
        screen->aChannel_ = list ? list->getChannel(name) : nullptr;
        if (screen->aChannel_) {
            if (screen->aChannel_->isMine() || screen->aChannel_->isAdmin()) screen->editMode = kModeEdit;
        } else {
            const auto trending = list ? list->getTrendingChannel(name) : nullptr;
            screen->aChannel_ = trending ? trending : channel;
            screen->trendingChannel = true;
        }
        if (!screen->aChannel_) screen->aChannel_ = Channel::initWithName(name);
        screen->isConnected = screen->aChannel_->isEnabled();
    }
    ScreenCreations::add("ChannelProfileViewController initWithChannel:andMode: " + ScreenCreations::nameOf(channel) +
                         " " + std::to_string(mode));
    return screen;
}

std::shared_ptr<ChannelProfileViewController> ChannelProfileViewController::initWithChannelInvitation(
    const std::shared_ptr<ChannelInvitation>& invitation, int mode) {
    auto screen = std::make_shared<ChannelProfileViewController>();
    screen->editMode = mode;
    screen->aChannel_ = Channel::initWithName(invitation ? invitation->channelName() : "");
    screen->channelInvitation = invitation;
    screen->isConnected = false;
    screen->isChannelInvite = true;
    ScreenCreations::add("ChannelProfileViewController initWithChannelInvitation:andMode: " + std::to_string(mode));
    return screen;
}

bool ChannelProfileViewController::isStaff() const {
    return aChannel_ && (aChannel_->isMine() || aChannel_->isAdmin() || aChannel_->isModerator());
}

bool ChannelProfileViewController::isOwnerOrAdmin() const {
    return aChannel_ && (aChannel_->isMine() || aChannel_->isAdmin());
}

// ---- Loading --------------------------------------------------------------------------------

void ChannelProfileViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    if (!aChannel_) aChannel_ = Channel::init();
    SystemHelper::removeImage(kPictureFile);
    SystemHelper::removeImage(kThumbnailFile);
    maxRecordTime = kMaxRecordTime;
    showingPicture = true;
    if (trendingChannel) fromTrendingList = false;
    using Picker = kit::ui::ImagePickerController;
    hasCamera = Picker::isSourceTypeAvailable(Picker::SourceType::Camera);

    const double width = kit::Screen::bounds().width();
    for (double x : {5.0, 50.0, 95.0, 140.0, width - 145, width - 100, width - 55})
        arrayPositions.push_back({x, 2, 40, 40});
    arrayVoiceOver = localized({"label_profile_picture", "menu_share_channel", "top_users", "menu_blocked_users",
                                "menu_moderators", "report_channel_title", "scan_qrcode"});
    setProfile();
    // The opener's own title stays; the bar shows the screen's.
    navigationItem()->title = SystemHelper::localize(editMode == kModeCreate ? "create_channel" : "title_profile");
    buildOptionLists();
    loadCategories();
    loadLanguages();
    setChannelType();
    setInterruptTimes();
    allowImagesSelection = allowImagesSelectionOriginal = aChannel_->allowImages() ? 1 : 0;
    channelAlertSelection = channelAlertSelectionOriginal = aChannel_->getAlerts();
    if (editMode == kModeCreate) {
        explicitSelection = 1;
        allowVotingSelection = 1;
        eProfile->setExplicit(true);
        requireEmailSelection = 0;
        requirePhoneSelection = 0;
        imageSupportSelection = 1;
        eProfile->setImageMessageType("open");
        eProfile->setRequiresVerifiedEmail(false);
        eProfile->setRequiresVerifiedPhone("never");
    } else {
        explicitSelection = eProfile->isExplicit() ? 1 : 0;
        allowVotingSelection = eProfile->noReputation() ? 0 : 1;
        requireEmailSelection = eProfile->requiresVerifiedEmail() ? 1 : 0;
        requirePhoneSelection =
            ChannelProfileOptions::phoneVerificationSelectionFromText(eProfile->requiresVerifiedPhone().value_or(""));
        imageSupportSelection =
            ChannelProfileOptions::imageSelectionFromText(eProfile->imageMessageType().value_or(""));
    }
    promoteSelection = eProfile->promote() ? 1 : 0;
    buildViews();
    setMenuImages();
    spinner->hidden = true;
    setChannelPasswordType();
    receivedMp3.clear();
    lableTitle->hidden = editMode == kModeCreate;
    lableTitle->text = aChannel_->name().value_or("");
    tableName->hidden = editMode != kModeCreate;
    firstTime = true;

    navigationItem()->hidesBackButton = true;
    if (isModal && !slideMenuButtonHidden) {
        const auto menu = call(&ChannelProfileViewController::slideNav);
        navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("nav_menu_icon.png", menu)});
    } else {
        navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem(
            "back_arrow.png", isModal ? call(&ChannelProfileViewController::onBackPressed)
                                      : call(static_cast<void (ChannelProfileViewController::*)()>(
                                            &ChannelProfileViewController::backToChannelView)))});
    }
    updateThemeDetails();
    setTableArray();
    setTableActionsArray();
    playerRecorder = PlayerRecorderHelper::initWithCodec(kCodecSpeex);
    playerRecorder->setDelegate(std::static_pointer_cast<PlayerRecorderHelperDelegate>(self()));
}

void ChannelProfileViewController::buildOptionLists() {
    arrayChannelType = localized(ChannelProfileOptions::channelTypeKeys());
    arrayChannelYesNo = localized(ChannelProfileOptions::yesNoKeys());
    arrayPhoneVerification = localized(ChannelProfileOptions::phoneVerificationKeys());
    arrayImageSelection = localized(ChannelProfileOptions::imageSelectionKeys());
    arrayInteruptTimeStrings = localized(ChannelProfileOptions::interruptTimeKeys());
    arrayChannelAlerts = localized(ChannelProfileOptions::channelAlertKeys());
    arrayChannelAlertsDetail = localized(ChannelProfileOptions::channelAlertDetailKeys());
    reportChannelArray = localized(ChannelProfileOptions::reportTitleKeys());
    arrayInviteActions = localized(ChannelProfileOptions::inviteActionKeys());
    arrayLanguages.clear();
    for (const auto& code : ChannelProfileOptions::languageCodes())
        arrayLanguages.push_back(ChannelProfileOptions::languageName(code));
    arrayCategories.clear();
    arrayChannelCategories.clear();
    for (const auto& category : TovikConfig::get()->getCategoryList()) {
        arrayCategories.push_back(category.code);
        arrayChannelCategories.push_back(category.displayName);
    }
}

void ChannelProfileViewController::buildViews() {
    const double width = kit::Screen::bounds().width();
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    scrollEx = std::make_shared<UIScrollViewEx>();
    scrollEx->setFrame(view()->bounds());
    scrollEx->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    scrollEx->clipsToBounds = true;
    view()->addSubview(scrollEx);

    const double side = width - 2 * kMargin;
    imageProfilePicture = std::make_shared<kit::ui::ImageView>();
    imageProfilePicture->setFrame({kMargin, kMargin, side, side});
    imageProfilePicture->clipsToBounds = true;
    imageProfilePicture->cornerRadius = 8;
    imageProfilePicture->borderWidth = 1.3;
    imageProfilePicture->borderColor = kit::Color::white(0.5, 0.5);
    imageProfilePicture->image = ThemeSettings::imageNamed(kPicturePlaceholder);
    scrollEx->addSubview(imageProfilePicture);
    buttonProfilePicture = std::make_shared<kit::ui::Button>();
    buttonProfilePicture->setFrame(imageProfilePicture->frame());
    buttonProfilePicture->isAccessibilityElement = false;
    buttonProfilePicture->addTarget(call(&ChannelProfileViewController::onButtonProfilePicture),
                                    kit::ui::ControlEvent::TouchUpInside);
    scrollEx->addSubview(buttonProfilePicture);

    fmViewMenu = {kMargin, kMargin + side - kMenuHeight, side, kMenuHeight};
    viewMenu = std::make_shared<kit::ui::View>();
    viewMenu->setFrame(fmViewMenu);
    viewMenu->clipsToBounds = true;
    viewMenu->cornerRadius = 8;
    scrollEx->addSubview(viewMenu);
    const std::pair<std::shared_ptr<kit::ui::Button>*, std::shared_ptr<kit::ui::ImageView>*> controls[] = {
        {&buttonCamera, &imageCamera}, {&buttonShare, &imageShare}, {&buttonFavorite, &imageFavorite},
        {&buttonFlag, &imageFlag}, {&buttonTopUsers, &imageTopUsers}};
    for (const auto& [button, image] : controls) {
        *image = std::make_shared<kit::ui::ImageView>();
        PictureBarScrim::putUnder(**image);
        *button = std::make_shared<kit::ui::Button>();
        viewMenu->addSubview(*image);
        viewMenu->addSubview(*button);
    }
    buttonCamera->addTarget(call(&ChannelProfileViewController::onButtonCamera), kit::ui::ControlEvent::TouchUpInside);
    buttonShare->addTarget(call(&ChannelProfileViewController::onButtonShare), kit::ui::ControlEvent::TouchUpInside);
    buttonTopUsers->addTarget(call(&ChannelProfileViewController::onButtonTopUsers),
                              kit::ui::ControlEvent::TouchUpInside);
    spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
    viewMenu->addSubview(spinner);

    double y = kMargin + side + kMargin;
    tableActionsY = y;
    tableActions = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableActions->setFrame({0, y, width, 0});
    tableName = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableName->setFrame({0, y, width, 56});
    tablePublicChannelInfo = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    for (const auto& table : {tableActions, tableName, tablePublicChannelInfo}) {
        table->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
        table->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
        table->registerNib(CustomTableViewCell::kIdentifier, CustomTableViewCell::kIdentifier);
        table->registerNib("EditingTableViewCell", "EditingTableViewCell");
        // Stands in for "SettingsTableViewCell" until that cell lands.
        table->registerNib("SwitchTableViewCell", "SwitchTableViewCell");
        table->separatorInset = {0, 0, 0, 0};
        table->scrollEnabled = false;
        table->backgroundColor = kit::Color::clearColor();
        scrollEx->addSubview(table);
    }
    lableTitle = std::make_shared<kit::ui::Label>();
    lableTitle->setFrame({10, y, width - 20, kTitleHeight});
    lableTitle->font = kit::Font::boldSystemFont(20);
    scrollEx->addSubview(lableTitle);
    textViewY = y + kTitleHeight;
    textViewEditableY = y + (editMode == kModeCreate ? 56 : kTitleHeight);
    textChannelDescription = std::make_shared<kit::ui::TextView>();
    textChannelDescription->setFrame({kMargin, textViewY, side, kCollapsedDescriptionHeight});
    textChannelDescription->delegate = std::static_pointer_cast<kit::ui::TextViewDelegate>(self());
    textChannelDescription->editable = isEditable();
    textChannelDescription->font = kit::Font::systemFont(15);
    if (isEditable()) {
        textChannelDescription->borderWidth = 1;
        textChannelDescription->borderColor = kit::Color::white(0.5, 0.5);
    }
    scrollEx->addSubview(textChannelDescription);
    transparentFooter = std::make_shared<kit::ui::ImageView>();
    transparentFooter->image = ThemeSettings::imageNamed("footer_trans.png");
    transparentFooter->hidden = true;
    scrollEx->addSubview(transparentFooter);
    imageExpand = std::make_shared<kit::ui::ImageView>();
    imageExpand->image = ThemeSettings::imageNamed("expand.png");
    imageExpand->hidden = true;
    scrollEx->addSubview(imageExpand);
    buttonExpand = std::make_shared<kit::ui::Button>();
    buttonExpand->hidden = true;
    buttonExpand->accessibilityLabel = SystemHelper::localize("label_expand");
    buttonExpand->addTarget(call(&ChannelProfileViewController::expandAbout), kit::ui::ControlEvent::TouchUpInside);
    scrollEx->addSubview(buttonExpand);
}

void ChannelProfileViewController::updateThemeDetails() {
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    if (!lableTitle) return;
    lableTitle->textColor = ThemeSettings::getTextFieldTextColor();
    for (const auto& table : {tableActions, tableName, tablePublicChannelInfo}) {
        table->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
        table->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    }
    if (isEditable()) {
        textChannelDescription->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
        textChannelDescription->placeholderColor = ThemeSettings::getTextFieldPlaceholderColor();
    } else {
        textChannelDescription->backgroundColor = kit::Color::clearColor();
    }
    textChannelDescription->textColor = ThemeSettings::getTextFieldTextColor();
    viewMenu->backgroundColor = ThemeSettings::getProfileMenuColor();
    imageExpand->image = ThemeSettings::imageNamed(expandDescription ? "contract.png" : "expand.png");
    imageShare->image = ThemeSettings::imageNamed("button_share_blk.png");
    imageFavorite->image = ThemeSettings::imageNamed("moderator.png");
    imageFlag->image = ThemeSettings::imageNamed("block_user.png");
    imageCamera->image = ThemeSettings::imageNamed("camera.png");
    imageTopUsers->image = ThemeSettings::imageNamed("pedestal.png");
}

// ---- The working profile ----------------------------------------------------------------------

void ChannelProfileViewController::setProfile() {
    const std::string name = aChannel_->name().value_or("");
    const auto profiles = Tovik::getProfileList();
    const auto own = std::dynamic_pointer_cast<ChannelProfile>(aChannel_->profile());
    const auto cached = [&] { return profiles ? profiles->getChannelProfile(name) : nullptr; };
    switch (editMode) {
        case kModeEdit: {
            eProfile = std::make_shared<ChannelProfile>();
            aProfile = own ? own : cached();
            if (!aProfile) {
                TLOG_ERROR("[CPVC] missing aProfile - should never get here!!!!");
                // Nothing is known of the channel's profile: the edits are measured
                // against an empty one, so that an untouched screen has nothing to save.
                aProfile = ChannelProfile::initWithContactName(name);
                aProfile->setContactType(kChannelContactType);
            }
            eProfile->copyFrom(*aProfile);
            break;
        }
        case kModeCreate:
            eProfile = ChannelProfile::initWithContactName(name);
            eProfile->setContactType(kChannelContactType);
            aProfile = eProfile;
            break;
        default:
            aProfile = own ? own : cached();
            if (!aProfile) {
                aProfile = ChannelProfile::initWithContactName(name);
                aProfile->setContactType(kChannelContactType);
            }
            eProfile = aProfile;
            break;
    }
}

void ChannelProfileViewController::setChannelType() {
    if (editMode == kModeCreate) {
        typeSelection = 0;
        return;
    }
    const auto participation = eProfile->participationType();
    if (participation && !participation->empty()) {
        typeSelection = ChannelProfile::typeFromString(participation);
        if (typeSelection == 2) eProtected = true;
        if (typeSelection == 3) eProtectedPlus = true;
        return;
    }
    if (aChannel_->isBroadcast()) {
        typeSelection = 1;
    } else if (aChannel_->isKuratPlus()) {
        typeSelection = 3;
        eProtectedPlus = true;
    } else if (aChannel_->isKurat()) {
        typeSelection = 2;
        eProtected = true;
    }
    if (!channelDetailsReceived) eReadOnly = false;
}

void ChannelProfileViewController::setChannelPasswordType() {
    if (aChannel_->isPasswordProtected()) {
        requirePassword = true;
        originalPassword = editedPassword = aChannel_->passwordOnlyHash().value_or("");
    } else {
        originalPassword.clear();
        requirePassword = false;
    }
    if (!channelDetailsReceived) ePasswordProtected = requirePassword.value_or(false);
}

void ChannelProfileViewController::setInterruptTimes() {
    adminInteruptSelection = ChannelProfileOptions::interruptTimeToIndex(
        eProfile->adminInterruptTime(), ChannelProfileOptions::kDefaultAdminInterruptIndex);
    userInteruptSelection = ChannelProfileOptions::interruptTimeToIndex(
        eProfile->userInterruptTime(), ChannelProfileOptions::kDefaultUserInterruptIndex);
}

void ChannelProfileViewController::loadCategories() {
    auto codes = eProfile->categories().value_or(std::vector<std::string>());
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    eProfile->setCategories(codes);
    arraySelectedCategories.clear();
    for (size_t index = 0; index < arrayChannelCategories.size(); ++index) {
        auto entry = SelectionEntry::initWithName(arrayChannelCategories[index]);
        entry->selected = contains(codes, arrayCategories[index]);
        arraySelectedCategories.push_back(entry);
    }
}

void ChannelProfileViewController::loadLanguages() {
    const auto chosen = eProfile->languages().value_or(std::vector<std::string>());
    const auto& codes = ChannelProfileOptions::languageCodes();
    arraySelectedLanguages.clear();
    for (size_t index = 0; index < arrayLanguages.size() && index < codes.size(); ++index) {
        auto entry = SelectionEntry::initWithName(arrayLanguages[index]);
        entry->selected = contains(chosen, codes[index]);
        arraySelectedLanguages.push_back(entry);
    }
}

void ChannelProfileViewController::getCategorySelection() { eProfile->setCategories(getSelectedCategories()); }

void ChannelProfileViewController::getLanguageSelection() {
    auto codes = getSelectedLanguages();
    const std::string language = Tovik::getClient()->language();
    if (codes.empty() || (codes.size() <= 2 && !contains(codes, language))) codes.push_back(language);
    eProfile->setLanguages(codes);
}

bool ChannelProfileViewController::profileChanged() const {
    if (newProfileImage || (playerRecorder && playerRecorder->hasVoiceData())) return true;
    if (!aProfile || eProfile->getId() != aProfile->getId()) return true;
    if (eReadOnly != aChannel_->isBroadcast()) return true;
    if (eProtected != (aChannel_->isKurat() && !aChannel_->isKuratPlus())) return true;
    if (eProtectedPlus != aChannel_->isKuratPlus()) return true;
    if (ePasswordProtected != aChannel_->isPasswordProtected()) return true;
    return ePasswordProtected && editedPassword != originalPassword;
}

// ---- Rows -----------------------------------------------------------------------------------

void ChannelProfileViewController::setTableArray() {
    const bool editable = isEditable();
    const bool mine = aChannel_->isMine();
    std::vector<std::shared_ptr<ChannelEntry>> rows;
    const auto add = [&](const char* key, int kind) {
        rows.push_back(ChannelEntry::initWithCellName(SystemHelper::localize(key), kind));
    };
    if (editMode == kModeListed && !isChannelInvite) add("channel_allow_images", ChannelInfoRowAllowImages);
    if (!isChannelInvite) add("channel_alerts", ChannelInfoRowAlerts);
    add("channel_type", ChannelInfoRowType);
    if (!eProfile->location().empty() || editable) add("label_location", ChannelInfoRowLocation);
    if (!eProfile->website().empty() || editable) add("label_website", ChannelInfoRowWebsite);
    if (!eProfile->path().empty() || (editable && mine)) add("label_tovik_url", ChannelInfoRowWebPath);
    add("label_explicit", ChannelInfoRowExplicit);
    add("label_allow_voting", ChannelInfoRowAllowVoting);
    add("label_require_valid_email", ChannelInfoRowRequireEmail);
    if (Tovik::getClient()->getPhoneVerificationEnabled())
        add("label_require_verified_phone", ChannelInfoRowRequirePhone);
    add("label_image_support", ChannelInfoRowImageSupport);
    if (editable) add("label_promote_channel", ChannelInfoRowPromote);
    const auto none = std::vector<std::string>();
    if (!eProfile->categories().value_or(none).empty() || editable) add("label_categories", ChannelInfoRowCategories);
    if (!eProfile->languages().value_or(none).empty() || editable) add("label_languages", ChannelInfoRowLanguages);
    if (!eProfile->voiceUrl().empty() || editable) add("label_voice_message", ChannelInfoRowVoice);
    if (editable) {
        add("admin_interrupt_time", ChannelInfoRowAdminInterrupt);
        add("user_interrupt_time", ChannelInfoRowUserInterrupt);
    }
    if (editable && (mine || editMode == kModeCreate)) {
        add("create_channel_password", ChannelInfoRowPasswordSwitch);
        if (requirePassword.value_or(false)) add("login_password_label", ChannelInfoRowPasswordEntry);
    }
    if (!editable && aChannel_->totalCount() > 0) add("add_channel_details_subscribers", ChannelInfoRowSubscribers);
    if ((editable && !mine && editMode != kModeCreate) || !editable) add("channel_admin", ChannelInfoRowOwner);
    if (!editable && editMode == kModeAdd && requirePassword.value_or(false))
        add("login_password_label", ChannelInfoRowJoinPassword);
    arrayValidRows = std::move(rows);
}

void ChannelProfileViewController::setTableActionsArray() {
    arrayValidActionRows.clear();
    if (!isChannelInvite) return;
    for (size_t type = 0; type < arrayInviteActions.size(); ++type)
        arrayValidActionRows.push_back(
            ChannelEntry::initWithCellName(arrayInviteActions[type], static_cast<int>(type)));
}

// ---- The description ------------------------------------------------------------------------

void ChannelProfileViewController::setChannelDescription(const std::string& text) {
    const double width = kit::Screen::bounds().width();
    const double side = width - 2 * kMargin;
    double anchor = tableActionsY;
    tableActions->hidden = arrayValidActionRows.empty();
    if (!arrayValidActionRows.empty()) {
        tableActions->reloadData();
        const double height = 38 + 44.0 * static_cast<double>(arrayValidActionRows.size()) + 10;
        tableActions->setFrame({0, tableActionsY, width, height});
        anchor = tableActionsY + height;
    }
    lableTitle->setFrame({10, anchor, width - 20, kTitleHeight});
    tableName->setFrame({0, anchor, width, 56});
    const double top = isEditable() ? anchor + (editMode == kModeCreate ? 56 : kTitleHeight) : anchor + kTitleHeight;
    double shown = kCollapsedDescriptionHeight;
    double full = 0;
    if (editMode == kModeCreate) {
        textChannelDescription->placeholder = SystemHelper::localize("edit_channel_description");
        textChannelDescription->accessibilityLabel = textChannelDescription->placeholder;
    } else {
        std::string shownText = text::trimBlanks(text);
        if (editMode == kModeListed) shownText = text::replace(text::replace(shownText, "\r\n", " "), "\n", " ");
        shownText = text::replace(shownText, "\xC2\xAD", "");
        textChannelDescription->text = shownText;
        full = SystemHelper::sizeWithFont(shownText, textChannelDescription->font, {side, kMaxDescriptionHeight})
                   .height +
               kDescriptionPadding;
        if (editMode == kModeEdit) {
            shown = expandDescription ? full : kCollapsedDescriptionHeight;
        } else {
            textChannelDescription->scrollEnabled = false;
            shown = expandDescription ? full : std::min(full, kCollapsedDescriptionHeight);
        }
    }
    textChannelDescription->setFrame({kMargin, top, side, shown});
    const bool expandable = full > kExpandThreshold && (full > shown || expandDescription);
    for (const auto& control : std::initializer_list<std::shared_ptr<kit::ui::View>>{buttonExpand, imageExpand})
        control->hidden = !expandable;
    buttonExpand->setFrame({kMargin, top, side, shown});
    imageExpand->setFrame({kMargin + side - 24, top, 24, 24});
    transparentFooter->hidden = !expandable || expandDescription;
    transparentFooter->setFrame({kMargin, top + shown - kFadeHeight, side, kFadeHeight});
    tablePublicChannelInfo->reloadData();
    tablePublicChannelInfo->setFrame(
        {0, top + shown, width, tablePublicChannelInfo->contentSize.height});
    textChannelDescription->setContentOffset({0, 0});
    adjustScrollSize();
}

void ChannelProfileViewController::expandAbout() {
    if (!expandDescription) orgDescriptionFrame = textChannelDescription->frame();
    expandDescription = !expandDescription;
    imageExpand->image = ThemeSettings::imageNamed(expandDescription ? "contract.png" : "expand.png");
    setChannelDescription(aChannel_->channelDescription().value_or(""));
}

// ---- The picture ----------------------------------------------------------------------------

void ChannelProfileViewController::setProfilePicture() {
    // A redraw (a profile that came, a name that changed) takes the QR code away.
    showingPicture = true;
    if (editMode == kModeCreate) return;
    const auto placeholder = ThemeSettings::imageNamed(kPicturePlaceholder);
    const auto profile = aChannel_->profile();
    if (!profile || profile->pictureUrl().empty() || !profile->showPicture()) {
        imageProfilePicture->image = placeholder;
        return;
    }
    if (imageLoading) return;
    imageLoading = true;
    kit::ui::ImageLoading::setImageWithURL(imageProfilePicture, profile->pictureUrl(), placeholder);
    imageLoading = false;
}

// ---- Lifecycle ------------------------------------------------------------------------------

void ChannelProfileViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    updateThemeDetails();
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    if (makingSelection) setMenuImages();
    const auto client = Tovik::getClient();
    const std::string name = aChannel_->name().value_or("");
    const bool mayAskDetails = !trendingChannel && editMode != kModeCreate && client->signedIn();
    if (!text::equalsIgnoreCase(eProfile->contactName(), name)) {
        setProfile();
        setProfilePicture();
        setChannelDescription(aChannel_->channelDescription().value_or(""));
        if (mayAskDetails) client->getChannelDetails(aChannel_);
    }
    const std::string display = aChannel_->displayName();
    navigationItem()->title = editMode == kModeCreate
                                  ? SystemHelper::localize("create_channel")
                                  : (display.empty() ? SystemHelper::localize("title_profile") : display);
    if (editMode == kModeAdd || isChannelInvite || trendingChannel || !aChannel_->isEnabled())
        if (!name.empty() && editMode != kModeCreate) client->getChannelProfileMetaData(name);
    if (firstTime) {
        const auto list = Tovik::getContactList();
        if (!isEditable() && aProfile && !(list && list->getChannel(aProfile->contactName()))) {
            if (const auto profiles = Tovik::getProfileList()) profiles->flushProfileImageCache(aProfile);
            client->getChannelProfileMetaData(aProfile->contactName());
        }
        setProfilePicture();
        setChannelDescription(editMode == kModeCreate ? "" : aChannel_->channelDescription().value_or(""));
        if (mayAskDetails) client->getChannelDetails(aChannel_);
        firstTime = false;
    }
    setRightButton();
    aChannel_->setLastActiveTab(1);
    buttonExpand->hidden = true;
    imageExpand->hidden = true;
    if (editMode == kModeListed || editMode == kModeAdd)
        setChannelDescription(aChannel_->channelDescription().value_or(""));
    for (int kind = 0; kind <= 4; ++kind) {
        const auto [button, image] = menuControl(kind);
        button->hidden = image->hidden = true;
    }
    if (!name.empty() && editMode != kModeCreate && client->signedIn()) {
        const std::weak_ptr<ChannelProfileViewController> weak = self();
        client->getChannelAlerts(name, [weak] {
            // A global queue: only the values are taken here.
            kit::DispatchQueue::main()->async([weak] {
                auto screen = weak.lock();
                if (!screen) return;
                screen->channelAlertSelection = screen->channelAlertSelectionOriginal = screen->aChannel()->getAlerts();
                screen->reloadData();
            });
        });
    }
    setMenuImages();
}

void ChannelProfileViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    if (!makingSelection) {
        Tovik::setVisibleScreen(kVisibleScreenCode);
        AnalyticsTrackerImpl::get().trackPageView("/ChannelProfile");
        // Back from the picture picker the edited type and password stand.
        if (!pickingPicture) {
            setChannelType();
            setChannelPasswordType();
        }
        pickingPicture = false;
        configureTables();
        adjustTableSize();
        adjustScrollSize();
        if (editMode == kModeListed || editMode == kModeAdd)
            setChannelDescription(aChannel_->channelDescription().value_or(""));
    }
    makingSelection = false;
    startViewMenuTimer();
}

void ChannelProfileViewController::viewWillDisappear(bool animated) {
    if (!makingSelection && expandDescription) expandAbout();
    stopButtonPressed();
    stopViewMenuTimer();
    viewMenu->setFrame(fmViewMenu);
    viewMenu->hidden = false;
    powerButtonPressed = false;
    TovikViewController::viewWillDisappear(animated);
}

void ChannelProfileViewController::viewDidDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (playerRecorder && playerRecorder->isRecording()) playerRecorder->stopRecorder();
    stopButtonPressed();
    setIdle();
    TovikViewController::viewDidDisappear(animated);
}

}  // namespace tovik
