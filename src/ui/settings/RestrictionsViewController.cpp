/*
 * Shows the restriction settings as a table and writes changes to the shared TovikConfig; cells
 * are filled from that config again after a change, so the table itself holds no state. Section 0
 * is the single row that turns the lock on or off through a passcode screen. In the other section
 * the row number ties together the title, the setting and the cell's tag. Taps, switches, the
 * trending chooser and the passcode screen all come back through delegate calls, and enableLock_
 * and passcode_ carry the passcode dialogue from one entry to the next.
 */
#include "ui/settings/RestrictionsViewController.h"

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/SettingsCellAccessibility.h"

namespace tovik {

RestrictionsViewController::RestrictionsViewController() {
    ScreenCreations::add("RestrictionsViewController init");
    hidesBottomBarWhenPushed = true;
}

// A screen whose view was never loaded has no table. Otherwise both links back to the screen are
// cut, in case something else still holds the table.
RestrictionsViewController::~RestrictionsViewController() {
    if (tableRestrictions_ == nullptr) return;
    tableRestrictions_->dataSource.reset();
    tableRestrictions_->setDelegate(nullptr);
}

std::shared_ptr<RestrictionsViewController> RestrictionsViewController::self() {
    return std::dynamic_pointer_cast<RestrictionsViewController>(shared_from_this());
}

// The numbers are the stored values and match the order of arrayTrendingSelections_: 0 filtered, 1
// all, 2 none. A value outside that range reads as "all" too.
std::string RestrictionsViewController::trendingText(int trendingType) {
    switch (trendingType) {
        case 0: return SystemHelper::localize("label_trending_filtered");
        case 2: return SystemHelper::localize("label_trending_none");
        default: return SystemHelper::localize("label_trending_all");
    }
}

void RestrictionsViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableRestrictions_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableRestrictions_->setFrame(view_->bounds());
    tableRestrictions_->autoresizingMask =
        kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableRestrictions_);
}

void RestrictionsViewController::viewDidLoad() {
    // The cell's nib has to be registered before the table asks for its first cell. The check
    // skips this when an earlier opening of the screen has already done it.
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    // The position in this list is the row number, and the cell and toggle code pick the setting
    // for a row by the RestrictionRow constants. A title that is moved, added or removed here
    // needs the same change there, or a switch would stand beside the wrong name.
    for (const char* key : {"title_recommended_channels", "title_image_messaging", "label_show_contact_pictures",
                            "label_addremove_contact", "label_contact_invitations", "label_addremove_channel",
                            "title_channel_invitations", "label_account_management"})
        arrayRestrictions_.push_back(SystemHelper::localize(key));
    // Index = stored value.
    for (const char* key : {"label_trending_filtered", "label_trending_all", "label_trending_none"})
        arrayTrendingSelections_.push_back(SystemHelper::localize(key));
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustGroupTableWidth(tableRestrictions_.get());
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    tableRestrictions_->backgroundColor = kit::Color::clearColor();
    tableRestrictions_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableRestrictions_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    title = SystemHelper::localize("label_restrictions");
    navigationItem()->title = title;
    navigationItem()->hidesBackButton = true;
    const std::weak_ptr<RestrictionsViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    // The table is connected last, when both arrays are filled, because the row count, the heights
    // and the titles are taken from them.
    tableRestrictions_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableRestrictions_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void RestrictionsViewController::viewWillAppear(bool) {
    // Picks up settings that changed while another screen was in front.
    tableRestrictions_->reloadData();
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

int64_t RestrictionsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    return section == 0 ? 1 : int64_t(arrayRestrictions_.size());
}

std::shared_ptr<kit::ui::View> RestrictionsViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                  int64_t section) {
    if (section == 0) return nullptr;
    return SystemHelper::createSectionHeader(SystemHelper::localize("label_allow"), table.frame().width());
}

// A restriction row grows with its title: one that wraps to two lines at kTextWidth gets
// kRowBaseHeight plus twice kLineHeight. cellForRowAtIndexPath() lays the cell out with this same
// result, so the two stay in step.
std::optional<double> RestrictionsViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                          kit::ui::IndexPath indexPath) {
    if (indexPath.section == 0) return kLockRowHeight;
    if (indexPath.row < 0 || indexPath.row >= int64_t(arrayRestrictions_.size())) return std::nullopt;
    const int lines = SettingsTableViewCell::getLineCount(arrayRestrictions_[size_t(indexPath.row)], kTextWidth);
    return kRowBaseHeight + SettingsTableViewCell::kLineHeight * lines;
}

std::shared_ptr<kit::ui::TableViewCell> RestrictionsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    auto* config = TovikConfig::get();
    // A dequeued cell may have served another row before, so whatever only some rows set is put
    // back first. Without this, the arrow of the trending row could turn up on a row with a
    // switch.
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->accessoryView = nullptr;
    // A toggle hands back only the cell, so the tag is how applyToggle() finds the setting it
    // belongs to.
    cell->tag = int(indexPath.row);
    cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
    cell->accessibilityHint.clear();
    if (indexPath.section == 0) {
        cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
        // The row names what a tap will do, not the present state: while the lock is on it offers
        // to disable it.
        const std::string name = SystemHelper::localize(config->lockRestrictions() ? "label_disable_lock"
                                                                                   : "label_enable_lock");
        cell->labelButtonStyle->text = name;
        cell->setButtonStyle();
        cell->accessibilityLabel = fmt::format("{} , {}", name, SystemHelper::localize("access_double_tap"));
        return cell;
    }
    if (indexPath.row < 0 || indexPath.row >= int64_t(arrayRestrictions_.size())) return cell;
    const double height = heightForRowAtIndexPath(table, indexPath).value_or(kRowBaseHeight);
    const std::string& name = arrayRestrictions_[size_t(indexPath.row)];
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->setSlider(false);
    cell->labelTitle->text = name;
    bool on = false;
    switch (indexPath.row) {
        case RestrictionRowTrending:
            cell->labelRight->text = trendingText(config->trendingType());
            cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
            cell->accessoryView = CustomAccessoryControl::accessory();
            cell->setCellType1();
            cell->setCellTypeSubtitle(height);
            cell->accessibilityLabel = valueAccessibilityLabel(name, cell->labelRight->text);
            break;
        case RestrictionRowImageMessaging: on = config->allowImageMessage(); break;
        case RestrictionRowContactPictures: on = config->showAllPictures(); break;
        case RestrictionRowAddRemoveContacts: on = config->allowAddDeleteContacts(); break;
        case RestrictionRowContactInvitations: on = config->allowIncomingContacts(); break;
        case RestrictionRowAddRemoveChannels: on = config->allowAddDeleteChannels(); break;
        case RestrictionRowChannelInvitations: on = config->allowIncomingChannels(); break;
        case RestrictionRowAccounts: on = config->allowAccountManagement(); break;
        default: break;
    }
    if (indexPath.row != RestrictionRowTrending) {
        cell->switchEnable->setOn(on);
        // The image messaging switch still shows the current value when
        // allowImageMessageServerDefined() holds, but cannot be moved. The state is set for the
        // other switch rows as well, so a reused cell does not stay disabled.
        cell->switchEnable->enabled =
            indexPath.row != RestrictionRowImageMessaging || !config->allowImageMessageServerDefined();
    }
    // Reads the visibility left by the set-up calls above, so it has to come after them. Where the
    // switch is hidden, the label given earlier, such as the trending row's name and value, stays.
    if (!cell->switchEnable->hidden) cell->accessibilityLabel = switchAccessibilityLabel(name, on);
    cell->adjustTitle(height);
    return cell;
}

void RestrictionsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (indexPath.section == 0) {
        handleLockChange();
        table.deselectRowAtIndexPath(indexPath, true);
        return;
    }
    if (indexPath.row == RestrictionRowTrending) {
        auto chooser = SelectionViewController::init();
        // The stored value doubles as the index into the choices, so 2 marks the third one,
        // "none", without any conversion.
        chooser->selection = TovikConfig::get()->trendingType();
        chooser->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
        chooser->arraySelections = arrayTrendingSelections_;
        chooser->title = SystemHelper::localize("title_recommended_channels");
        if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
        return;
    }
    // On a switch row a tap counts only if flipSwitchForScreenReader() gives back a cell; the
    // change then takes the same path as a move of the switch itself.
    if (auto cell = flipSwitchForScreenReader(table, indexPath)) settingsTableViewCellToggle(*cell);
}

// The whole table is reloaded because one toggle can change a second row, or be turned down.
// Switching on contact invitations while adding and removing contacts is off stores nothing, and
// the reload moves the switch back to off.
void RestrictionsViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    applyToggle(cell.tag, cell.switchEnable->isOn());
    tableRestrictions_->reloadData();
}

// Keeps one rule for contacts and for channels: invitations may be on only while adding and
// removing is on. Turning the latter off turns invitations off with it, but turning it on again
// does not bring them back. From on/on, switching add/remove off gives off/off, and switching it
// on again gives on/off until the user allows invitations separately.
void RestrictionsViewController::applyToggle(int tag, bool on) {
    auto* config = TovikConfig::get();
    switch (tag) {
        case RestrictionRowImageMessaging: config->setAllowImageMessage(on); break;
        case RestrictionRowContactPictures: config->setShowAllPictures(on); break;
        case RestrictionRowAddRemoveContacts:
            config->setAllowAddDeleteContacts(on);
            if (!on) {
                config->setAllowIncomingContacts(false);
                Tovik::setAppBadge();
            }
            break;
        case RestrictionRowContactInvitations:
            // Invitations cannot be on while adding and removing is off.
            if (config->allowAddDeleteContacts()) config->setAllowIncomingContacts(on);
            Tovik::setAppBadge();
            break;
        case RestrictionRowAddRemoveChannels:
            config->setAllowAddDeleteChannels(on);
            if (!on) {
                config->setAllowIncomingChannels(false);
                Tovik::setAppBadge();
            }
            break;
        case RestrictionRowChannelInvitations:
            if (config->allowAddDeleteChannels()) config->setAllowIncomingChannels(on);
            Tovik::setAppBadge();
            break;
        case RestrictionRowAccounts: config->setAllowAccounts(on); break;
        default: break;
    }
}

// Takes the chooser away whatever the answer was. A negative selection means that nothing was
// chosen and leaves the setting as it is; otherwise the index is stored directly as the trending
// type.
void RestrictionsViewController::selectionViewController(SelectionViewController& screen, int statusSelection) {
    if (auto navigation = screen.navigationController()) navigation->popViewControllerAnimated(true);
    // With its delegate cleared, this chooser cannot deliver a second answer.
    screen.delegate.reset();
    if (statusSelection < 0) return;
    TovikConfig::get()->setTrendingType(statusSelection);
    // Comes after the store, so that whatever this sets off can already read the new type.
    Tovik::getClient()->onPendingMessagesCountChanged();
    tableRestrictions_->reloadData();
}

// enableLock_ records what the user wants, the opposite of the present state, and
// passcodeController() reads it to tell the two dialogues apart. Nothing in the config changes
// yet: a lock that is on gives false here and the title for turning it off, and stays on until the
// right passcode is entered.
void RestrictionsViewController::handleLockChange() {
    enableLock_ = !TovikConfig::get()->lockRestrictions();
    auto entry = std::make_shared<PasscodeViewController>();
    entry->delegate = std::static_pointer_cast<PasscodeViewControllerDelegate>(self());
    entry->title = SystemHelper::localize(enableLock_ ? "label_set_passcode" : "label_turn_off_passcode");
    entry->navigationItem()->title = entry->title;
    passcodeScreen_ = entry;
    if (auto navigation = navigationController())
        navigation->presentViewController(SafeNavigationController::initWithRootViewController(entry), true);
}

// Handles both dialogues, one entry per call. Turning the lock off takes a single entry that
// matches the stored passcode. Turning it on takes two equal ones: 1234 is kept and the screen
// asks again, and a second 1234 stores it. If 1243 comes instead, both are dropped, and the next
// entry counts as a first one again.
void RestrictionsViewController::passcodeController(PasscodeViewController& screen,
                                                    const std::string& passcodeEntered) {
    auto* config = TovikConfig::get();
    if (!enableLock_) {
        // A wrong entry changes nothing in the config; the passcode screen stays open with its
        // boxes emptied for another try.
        if (!config->isRestrictionPasscodeEqual(passcodeEntered)) {
            screen.resetWithAnimation(PasscodeResetShake);
            return;
        }
        screen.dismissViewControllerAnimated(true);
        config->setLockRestrictions(false);
        config->clearRestrictionPasscode();
        passcode_.clear();
        // Saved once, after the lock flag and the passcode have both been cleared, so the two
        // changes are written together.
        config->saveConfig();
        tableRestrictions_->reloadData();
        return;
    }
    // Empty stands for "no first entry yet". That works because the passcode screen reports only
    // complete entries, and because each way out of the dialogue clears passcode_.
    if (passcode_.empty()) {
        passcode_ = passcodeEntered;
        screen.instructionLabel->text = SystemHelper::localize("label_confirm_passcode");
        screen.resetWithAnimation(PasscodeResetSwipe);
        return;
    }
    if (passcodeEntered != passcode_) {
        screen.resetWithAnimation(PasscodeResetShake);
        // The request to confirm no longer fits, since the next entry starts over.
        screen.instructionLabel->text.clear();
        passcode_.clear();
        return;
    }
    screen.dismissViewControllerAnimated(true);
    // The passcode goes in before the lock flag is set, so the lock is not on without a passcode
    // to open it. passcode_ may be cleared only after this call has used it.
    config->saveRestrictionPasscode(passcode_);
    passcode_.clear();
    config->setLockRestrictions(true);
    config->saveConfig();
    tableRestrictions_->reloadData();
}

// The call itself means cancel, so the flag's value is not read. The config is left alone, and the
// lock stays as it was.
void RestrictionsViewController::passcodeController(PasscodeViewController& screen, bool) {
    // A first entry left behind by a cancel would be taken as the next confirmation.
    passcode_.clear();
    screen.dismissViewControllerAnimated(true);
}

void RestrictionsViewController::onBackPressed() {
    // Lets only the first press pop; a second one during the animation would take away the screen
    // below too.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
