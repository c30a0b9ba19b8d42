// The channel profile's three tables: their cells by row kind and mode, the field
// editing with its limits, the selection lists the rows open and their answers.
#include <algorithm>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextEditing.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/SettingCells.h"
#include "ui/profile/ChannelProfileOptions.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

namespace {
constexpr const char* kEditIdentifier = "EditingTableViewCell";
// Stands in for "SettingsTableViewCell" in its switch kind until that cell lands.
constexpr const char* kSwitchIdentifier = "SwitchTableViewCell";
constexpr const char* kActionsIdentifier = "CellActions";
constexpr int kKeyboardUrl = 3;

}  // namespace

std::string ChannelProfileViewController::listValue(const std::vector<std::string>& list, int index, int fallback) {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[static_cast<size_t>(index)];
    return fallback >= 0 && static_cast<size_t>(fallback) < list.size() ? list[static_cast<size_t>(fallback)] : "";
}

int64_t ChannelProfileViewController::numberOfRowsInSection(kit::ui::TableView& table, int64_t) {
    if (&table == tablePublicChannelInfo.get()) return static_cast<int64_t>(arrayValidRows.size());
    if (&table == tableActions.get()) return static_cast<int64_t>(arrayValidActionRows.size());
    return 1;
}

std::optional<double> ChannelProfileViewController::heightForHeaderInSection(kit::ui::TableView& table, int64_t) {
    if (&table == tableActions.get()) return 38;
    if (isEditable()) return &table == tableName.get() ? 12 : 0;
    return 10;
}

std::optional<std::string> ChannelProfileViewController::titleForHeaderInSection(kit::ui::TableView& table, int64_t) {
    if (&table == tableActions.get() && isChannelInvite && !arrayValidActionRows.empty())
        return SystemHelper::localize("replyto_channel_invitation");
    return std::nullopt;
}

std::shared_ptr<kit::ui::TableViewCell> ChannelProfileViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (&table == tablePublicChannelInfo.get()) return cellForRowAtIndexPathPublic(table, indexPath.row);
    if (&table == tableActions.get()) return cellForRowAtIndexPathActions(table, indexPath.row);
    return cellForRowAtIndexPathName(table);
}

std::shared_ptr<CustomTableViewCell> ChannelProfileViewController::cellForType(int rowType) const {
    const auto found = std::find_if(arrayValidRows.begin(), arrayValidRows.end(),
                                    [rowType](const auto& entry) { return entry->rowType == rowType; });
    if (found == arrayValidRows.end() || !tablePublicChannelInfo) return nullptr;
    return std::dynamic_pointer_cast<CustomTableViewCell>(tablePublicChannelInfo->cellForRowAtIndexPath(
        {0, static_cast<int64_t>(found - arrayValidRows.begin())}));
}

// ---- Cell builders ----------------------------------------------------------------------------

std::shared_ptr<CustomTableViewCell> ChannelProfileViewController::createCustomCell(kit::ui::TableView& table,
                                                                                    const std::string& leftText,
                                                                                    const std::string& text,
                                                                                    ValueCellLook look, int accessory) {
    auto cell = std::dynamic_pointer_cast<CustomTableViewCell>(
        table.dequeueReusableCellWithIdentifier(CustomTableViewCell::kIdentifier));
    if (!cell) cell = std::make_shared<CustomTableViewCell>();
    cell->hideButtonUrl();
    cell->hideImage();
    cell->labelLeft->text = leftText;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->labelRight->text = text;
    cell->labelRight->hidden = false;
    cell->delegate = std::static_pointer_cast<CustomCellDelegate>(self());
    cell->setAccessoryType(accessory == 1 ? kit::ui::TableViewCellAccessoryType::DisclosureIndicator
                                          : kit::ui::TableViewCellAccessoryType::None);
    if (accessory == 1) {
        cell->accessoryView = CustomAccessoryControl::accessory();
        cell->labelRight->accessibilityLabel = text + " , " + SystemHelper::localize("hint_cell_selections");
    } else {
        cell->accessoryView.reset();
        cell->labelRight->accessibilityLabel = text;
    }
    cell->hidePlayer();
    if (look == ValueCellLook::Recorder) cell->showRecorder();
    if (look == ValueCellLook::Player) cell->showPlayer();
    if (look == ValueCellLook::Link) {
        cell->showButtonUrl();
        cell->buttonUrl->accessibilityLabel = text;
    }
    return cell;
}

std::shared_ptr<EditingTableViewCell> ChannelProfileViewController::createEditingCell(kit::ui::TableView& table,
                                                                                      const std::string& leftText,
                                                                                      const std::string& text, int tag,
                                                                                      bool isPassword) {
    auto cell =
        std::dynamic_pointer_cast<EditingTableViewCell>(table.dequeueReusableCellWithIdentifier(kEditIdentifier));
    if (!cell) return nullptr;
    cell->initTapRecognizer();
    cell->label->text = leftText;
    cell->textField->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(self());
    cell->textField->textColor = ThemeSettings::getTextFieldTextColor();
    cell->textField->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    cell->textField->text = text;
    cell->textField->tag = tag;
    cell->textField->secureTextEntry = isPassword;
    cell->textField->keyboardType = 0;
    cell->textField->textAlignment = kit::ui::TextAlignment::Natural;
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->label->font = kit::Font::systemFont(17);
    cell->textField->font = kit::Font::systemFont(17);
    cell->label->textColor = ThemeSettings::getTableCellTitleColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->alignCustom();
    // A password's value is never read out; the title alone is.
    cell->label->accessibilityLabel = isPassword ? leftText : leftText + " , " + text;
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ChannelProfileViewController::createSettingsCell(kit::ui::TableView& table,
                                                                                         const std::string& leftText) {
    auto cell =
        std::dynamic_pointer_cast<SwitchTableViewCell>(table.dequeueReusableCellWithIdentifier(kSwitchIdentifier));
    if (!cell) return nullptr;
    const bool on = requirePassword.value_or(false);
    cell->uiSwitch->setOn(on);
    cell->uiSwitch->tag = kPasswordSwitchTag;
    cell->labelTitle->text = leftText;
    cell->labelTitle->textColor = ThemeSettings::getTableCellTitleColor();
    cell->labelTitle->font = kit::Font::systemFont(17);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->delegate = std::static_pointer_cast<SwitchCellDelegate>(self());
    cell->labelTitle->accessibilityLabel = leftText + ", " + SystemHelper::localize(on ? "access_on" : "access_off") +
                                           ",, " + SystemHelper::localize("access_double_tap");
    return cell;
}

// ---- The three tables' cells ---------------------------------------------------------------------

std::shared_ptr<kit::ui::TableViewCell> ChannelProfileViewController::cellForRowAtIndexPathActions(
    kit::ui::TableView& table, int64_t row) {
    auto cell = table.dequeueReusableCellWithIdentifier(kActionsIdentifier);
    if (!cell)
        cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Default, kActionsIdentifier);
    if (row < 0 || static_cast<size_t>(row) >= arrayValidActionRows.size()) return cell;
    const auto& entry = arrayValidActionRows[static_cast<size_t>(row)];
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->textLabel->text = entry->cellName;
    cell->imageView->image = ThemeSettings::imageNamed(listValue(ChannelProfileOptions::inviteActionImages(),
                                                                 entry->rowType));
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ChannelProfileViewController::cellForRowAtIndexPathName(
    kit::ui::TableView& table) {
    const std::string name = aChannel()->displayName();
    if (editMode == kModeCreate) {
        auto cell = createEditingCell(table, SystemHelper::localize("label_name"), nameText_, kTagName, false);
        return cell;
    }
    return createCustomCell(table, SystemHelper::localize("label_name"), name, ValueCellLook::Value, 0);
}

std::shared_ptr<kit::ui::TableViewCell> ChannelProfileViewController::cellForRowAtIndexPathPublic(
    kit::ui::TableView& table, int64_t row) {
    if (row < 0 || static_cast<size_t>(row) >= arrayValidRows.size()) return nullptr;
    const auto& entry = arrayValidRows[static_cast<size_t>(row)];
    const std::string& title = entry->cellName;
    const bool editable = isEditable();
    const int disclosure = accessoryType();
    const auto channel = aChannel();
    switch (entry->rowType) {
        case ChannelInfoRowType:
            return createCustomCell(table, title, listValue(arrayChannelType, typeSelection), ValueCellLook::Value,
                                    disclosure);
        case ChannelInfoRowLocation:
            if (editable) return createEditingCell(table, title, eProfile->location(), kTagLocation, false);
            return createCustomCell(table, title, eProfile->location(), ValueCellLook::Value, 0);
        case ChannelInfoRowWebsite:
            if (editable) {
                auto cell = createEditingCell(table, title, eProfile->website(), kTagWebsite, false);
                if (cell) cell->textField->keyboardType = kKeyboardUrl;
                return cell;
            }
            return createCustomCell(table, title, eProfile->website(), ValueCellLook::Link, 0);
        case ChannelInfoRowExplicit:
            return createCustomCell(table, title, listValue(arrayChannelYesNo, explicitSelection), ValueCellLook::Value,
                                    disclosure);
        case ChannelInfoRowCategories:
            return createCustomCell(table, title, editable ? getFirstSelectedCategory() : getSelectedCategoriesString(),
                                    ValueCellLook::Value, disclosure);
        case ChannelInfoRowLanguages:
            return createCustomCell(table, title, editable ? getFirstSelectedLanguage() : getSelectedLanguagesString(),
                                    ValueCellLook::Value, disclosure);
        case ChannelInfoRowVoice: {
            auto cell =
                createCustomCell(table, title, "", editable ? ValueCellLook::Recorder : ValueCellLook::Player, 0);
            cell->labelRight->hidden = true;
            voiceCellButtons(*cell);
            return cell;
        }
        case ChannelInfoRowSubscribers:
            return createCustomCell(table, title, std::to_string(channel->totalCount()), ValueCellLook::Value, 0);
        case ChannelInfoRowOwner: {
            const std::string owner = channel->owner().value_or("");
            return createCustomCell(table, title, owner, ValueCellLook::Value, owner.empty() ? 0 : 1);
        }
        case ChannelInfoRowJoinPassword:
            if (channel->isPasswordProtected())
                return createEditingCell(table, title, editedPassword, kTagJoinPassword, true);
            return createCustomCell(table, title, SystemHelper::localize("channel_notrequired_field"),
                                    ValueCellLook::Value, 0);
        case ChannelInfoRowPasswordSwitch: return createSettingsCell(table, title);
        case ChannelInfoRowPasswordEntry:
            return createEditingCell(table, title, editedPassword, kTagPasswordEntry, true);
        case ChannelInfoRowPromote:
            return createCustomCell(table, title, listValue(arrayChannelYesNo, promoteSelection), ValueCellLook::Value,
                                    disclosure);
        case ChannelInfoRowRequireEmail:
            return createCustomCell(table, title, listValue(arrayChannelYesNo, requireEmailSelection),
                                    ValueCellLook::Value, disclosure);
        case ChannelInfoRowImageSupport:
            return createCustomCell(table, title, listValue(arrayImageSelection, imageSupportSelection),
                                    ValueCellLook::Value, disclosure);
        case ChannelInfoRowAllowImages:
            return createCustomCell(table, title, listValue(arrayChannelYesNo, allowImagesSelection),
                                    ValueCellLook::Value, 1);
        case ChannelInfoRowAlerts:
            return createCustomCell(table, title, listValue(arrayChannelAlerts, channelAlertSelection),
                                    ValueCellLook::Value, 1);
        case ChannelInfoRowAdminInterrupt:
            return createCustomCell(table, title,
                                    listValue(arrayInteruptTimeStrings, adminInteruptSelection,
                                              ChannelProfileOptions::kDefaultAdminInterruptIndex),
                                    ValueCellLook::Value, disclosure);
        case ChannelInfoRowUserInterrupt:
            return createCustomCell(table, title,
                                    listValue(arrayInteruptTimeStrings, userInteruptSelection,
                                              ChannelProfileOptions::kDefaultUserInterruptIndex),
                                    ValueCellLook::Value, disclosure);
        case ChannelInfoRowWebPath: {
            const std::string path = eProfile->path();
            return createCustomCell(table, title,
                                    path.empty() ? SystemHelper::localize("label_not_set")
                                                 : ChannelProfileEditPathViewController::publicWebPrefix() + path,
                                    ValueCellLook::Value, 1);
        }
        case ChannelInfoRowAllowVoting:
            return createCustomCell(table, title, listValue(arrayChannelYesNo, allowVotingSelection, 1),
                                    ValueCellLook::Value, disclosure);
        case ChannelInfoRowRequirePhone:
            return createCustomCell(table, title, listValue(arrayPhoneVerification, requirePhoneSelection),
                                    ValueCellLook::Value, disclosure);
        default: return nullptr;
    }
}

// ---- Selected entries -------------------------------------------------------------------------

namespace {
std::vector<std::string> selectedNames(const std::vector<std::shared_ptr<SelectionEntry>>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries)
        if (entry->selected) names.push_back(entry->name);
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}
}  // namespace

std::string ChannelProfileViewController::getFirstSelectedCategory() const {
    const auto names = selectedNames(arraySelectedCategories);
    return names.empty() ? "" : names.front();
}

std::string ChannelProfileViewController::getFirstSelectedLanguage() const {
    const auto names = selectedNames(arraySelectedLanguages);
    return names.empty() ? "" : names.front();
}

std::string ChannelProfileViewController::getSelectedCategoriesString() const {
    return joined(selectedNames(arraySelectedCategories));
}

std::string ChannelProfileViewController::getSelectedLanguagesString() const {
    return joined(selectedNames(arraySelectedLanguages));
}

std::vector<std::string> ChannelProfileViewController::getSelectedCategories() const {
    std::vector<std::string> codes;
    for (size_t index = 0; index < arraySelectedCategories.size() && index < arrayCategories.size(); ++index)
        if (arraySelectedCategories[index]->selected) codes.push_back(arrayCategories[index]);
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<std::string> ChannelProfileViewController::getSelectedLanguages() const {
    const auto& languages = ChannelProfileOptions::languageCodes();
    std::vector<std::string> codes;
    for (size_t index = 0; index < arraySelectedLanguages.size() && index < languages.size(); ++index)
        if (arraySelectedLanguages[index]->selected) codes.push_back(languages[index]);
    return codes;
}

// ---- Editing ----------------------------------------------------------------------------------

bool ChannelProfileViewController::shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                                          const std::string& replacement) {
    const int64_t length = text::utf16Length(field.text) - range.length + text::utf16Length(replacement);
    if (field.tag == kTagLocation && length > kMaxLocationLength) return false;
    if (field.tag == kTagWebsite && length > kMaxWebsiteLength) return false;
    textFieldChanged(field.tag, kit::ui::TextEditing::replace(field.text, range, replacement).value_or(field.text));
    return true;
}

void ChannelProfileViewController::textFieldChanged(int tag, const std::string& value) {
    if (tag == kTagJoinPassword || tag == kTagPasswordEntry) editedPassword = value;
    if (tag == kTagWebsite) eProfile->setWebsite(value);
    if (tag == kTagLocation) eProfile->setLocation(value);
    if (tag == kTagName) nameText_ = value;
    setRightButton();
}

void ChannelProfileViewController::didBeginEditing(kit::ui::TextField& field) {
    // A password field that still holds the stored hash starts empty: typing must
    // make a new password, never the hash with letters added to it.
    const bool password = field.tag == kTagJoinPassword || field.tag == kTagPasswordEntry;
    if (password && !originalPassword.empty() && field.text == originalPassword) {
        field.text.clear();
        editedPassword.clear();
        setRightButton();
    }
    std::optional<kit::Rect> rowFrame;
    if (field.tag == kTagName) {
        rowFrame = tableName->convertRectToView(tableName->rectForRowAtIndexPath({0, 0}), scrollEx.get());
    } else {
        const int kind = field.tag == kTagLocation ? ChannelInfoRowLocation
                         : field.tag == kTagWebsite ? ChannelInfoRowWebsite
                         : field.tag == kTagJoinPassword ? ChannelInfoRowJoinPassword
                                                         : ChannelInfoRowPasswordEntry;
        for (size_t row = 0; row < arrayValidRows.size(); ++row)
            if (arrayValidRows[row]->rowType == kind)
                rowFrame = tablePublicChannelInfo->convertRectToView(
                    tablePublicChannelInfo->rectForRowAtIndexPath({0, static_cast<int64_t>(row)}), scrollEx.get());
    }
    if (rowFrame) scrollEx->setContentOffset({0, std::max(0.0, rowFrame->y() - 60)}, true);
}

void ChannelProfileViewController::didEndEditing(kit::ui::TextField& field) { textFieldChanged(field.tag, field.text); }

bool ChannelProfileViewController::shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                                           const std::string& replacement) {
    const int64_t current = text::utf16Length(view.text);
    const int64_t length = current - range.length + text::utf16Length(replacement);
    // Deleting is always allowed, also from a description already over the limit.
    return length <= kMaxDescriptionLength || length < current;
}

void ChannelProfileViewController::textViewDidBeginEditing(kit::ui::TextView& view) {
    if (committingDescription_) return;
    const auto frame = view.convertRectToView(view.bounds(), scrollEx.get());
    scrollEx->setContentOffset({0, std::max(0.0, frame.y() - 60)}, true);
}

void ChannelProfileViewController::textViewDidChange(kit::ui::TextView& view) {
    eProfile->setAbout(view.text);
    setRightButton();
}

void ChannelProfileViewController::hideKeyboard() {
    if (!isEditable()) return;
    scrollEx->setIgnoreKeyboardHide(true);
    if (const auto responder = kit::ui::View::firstResponder()) responder->resignFirstResponder();
}

std::string ChannelProfileViewController::nameFieldText() const { return nameText_; }

// ---- Row selection ----------------------------------------------------------------------------

void ChannelProfileViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (&table == tableActions.get()) {
        table.deselectRowAtIndexPath(indexPath, true);
        if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < arrayInviteActions.size())
            respondToInviteRequest(static_cast<int>(indexPath.row));
        return;
    }
    if (&table != tablePublicChannelInfo.get() || indexPath.row < 0 ||
        static_cast<size_t>(indexPath.row) >= arrayValidRows.size())
        return;
    const int kind = arrayValidRows[static_cast<size_t>(indexPath.row)]->rowType;
    const auto channel = aChannel();
    switch (kind) {
        case ChannelInfoRowWebPath:
            // The owner edits the path while editing the channel; otherwise the row shares the link.
            if (isEditable() && channel->isMine()) {
                editPath();
            } else {
                showShareDialog();
            }
            return;
        case ChannelInfoRowOwner: {
            const std::string owner = channel->owner().value_or("");
            if (owner.empty()) {
                TLOG_ERROR("[CPVC]: Missing owner for channel: {}", channel->name().value_or(""));
                return;
            }
            const auto list = Tovik::getContactList();
            const auto user = list ? list->getUser(owner) : nullptr;
            auto profile = user ? UserProfileViewController::initWithContact(user)
                                : UserProfileViewController::initWithAddContact(User::initWithName(owner));
            if (user) profile->noAction = true;
            profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
            profile->slideMenuButtonHidden = true;
            if (const auto navigation = navigationController()) navigation->pushViewController(profile, true);
            return;
        }
        case ChannelInfoRowPasswordSwitch:
            if (kit::ScreenReader::isRunning()) {
                auto cell = std::dynamic_pointer_cast<SwitchTableViewCell>(table.cellForRowAtIndexPath(indexPath));
                if (cell) {
                    cell->uiSwitch->setOn(!cell->uiSwitch->isOn());
                    switchTableViewCellValueChanged(cell->uiSwitch->isOn());
                }
            }
            return;
        case ChannelInfoRowWebsite:
            if (auto cell = std::dynamic_pointer_cast<CustomTableViewCell>(table.cellForRowAtIndexPath(indexPath)))
                cell->onButtonUrl();
            return;
        default: openSelection(kind); return;
    }
}

void ChannelProfileViewController::openSelection(int kind) {
    const bool editable = isEditable();
    auto chooser = SelectionViewController::init();
    chooser->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    chooser->forceDone = true;
    hideKeyboard();
    const auto list = [&](const std::vector<std::string>& choices, int selection, const char* titleKey) {
        chooser->arraySelections = choices;
        chooser->selection = selection;
        chooser->title = SystemHelper::localize(titleKey);
    };
    const auto multi = [&](const std::vector<std::shared_ptr<SelectionEntry>>& entries, int most, const char* info,
                           const char* titleKey) {
        chooser->arrayResults = entries;
        chooser->selection = -1;
        chooser->multiSelect = true;
        chooser->maxSelections = most;
        chooser->noSelection = false;
        chooser->information = SystemHelper::localize(info);
        chooser->title = SystemHelper::localize(titleKey);
    };
    switch (kind) {
        case ChannelInfoRowType:
            if (!editable) return;
            list(arrayChannelType, typeSelection, "channel_type_title");
            break;
        case ChannelInfoRowAdminInterrupt:
            if (!editable) return;
            list(arrayInteruptTimeStrings, adminInteruptSelection, "admin_interrupt_time");
            break;
        case ChannelInfoRowUserInterrupt:
            if (!editable) return;
            list(arrayInteruptTimeStrings, userInteruptSelection, "user_interrupt_time");
            break;
        case ChannelInfoRowCategories:
            if (!editable) return;
            multi(arraySelectedCategories, 3, "text_select_categories", "label_categories");
            break;
        case ChannelInfoRowExplicit:
            if (!editable) return;
            list(arrayChannelYesNo, explicitSelection, "label_explicit");
            break;
        case ChannelInfoRowAllowVoting:
            if (!editable) return;
            list(arrayChannelYesNo, allowVotingSelection, "label_allow_voting");
            break;
        case ChannelInfoRowAllowImages:
            if (editMode != kModeListed) return;
            list(arrayChannelYesNo, allowImagesSelection, "channel_allow_images");
            break;
        case ChannelInfoRowAlerts:
            list(arrayChannelAlerts, channelAlertSelection, "channel_alerts");
            chooser->arrayDetailText = arrayChannelAlertsDetail;
            break;
        case ChannelInfoRowRequireEmail:
            if (!editable) return;
            list(arrayChannelYesNo, requireEmailSelection, "label_require_valid_email");
            break;
        case ChannelInfoRowRequirePhone:
            if (!editable) return;
            list(arrayPhoneVerification, requirePhoneSelection, "label_require_verified_phone");
            break;
        case ChannelInfoRowImageSupport:
            if (!editable) return;
            list(arrayImageSelection, imageSupportSelection, "label_channel_image_support");
            break;
        case ChannelInfoRowPromote:
            if (!editable) return;
            list(arrayChannelYesNo, promoteSelection, "label_promote_channel");
            break;
        case ChannelInfoRowLanguages:
            if (!editable) return;
            multi(arraySelectedLanguages, 2, "text_select_channel_languages", "label_languages");
            break;
        default: return;
    }
    makingSelection = true;
    if (const auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

// ---- Selection answers ------------------------------------------------------------------------

void ChannelProfileViewController::selectionViewController(SelectionViewController& controller, int index) {
    const auto is = [&](const char* key) { return controller.title == SystemHelper::localize(key); };
    const auto navigation = navigationController();
    const auto pop = [&](bool animated) {
        if (navigation && navigation->topViewController().get() == &controller)
            navigation->popViewControllerAnimated(animated);
    };
    bool popAfter = true;
    if (is("report_channel_title")) {
        pop(false);
        popAfter = false;
        sendReport(index);
    } else if (is("channel_type_title")) {
        typeSelection = index;
        eReadOnly = index == 1;
        eProtected = index == 2;
        eProtectedPlus = index == 3;
    } else if (is("label_categories")) {
        pop(true);
        popAfter = false;
        getCategorySelection();
    } else if (is("admin_interrupt_time")) {
        adminInteruptSelection = index;
        eProfile->setAdminInterruptTime(ChannelProfileOptions::indexToInterruptTime(
            index, ChannelProfileOptions::interruptTimes()[ChannelProfileOptions::kDefaultAdminInterruptIndex]));
    } else if (is("user_interrupt_time")) {
        userInteruptSelection = index;
        eProfile->setUserInterruptTime(ChannelProfileOptions::indexToInterruptTime(
            index, ChannelProfileOptions::interruptTimes()[ChannelProfileOptions::kDefaultUserInterruptIndex]));
    } else if (is("label_explicit")) {
        explicitSelection = index;
        eProfile->setExplicit(index == 1);
    } else if (is("label_allow_voting")) {
        allowVotingSelection = index;
        eProfile->setNoReputation(index == 0);
    } else if (is("channel_allow_images")) {
        allowImagesSelection = index;
        if (allowImagesSelection != allowImagesSelectionOriginal) {
            Tovik::getClient()->allowImages(index == 1, aChannel()->name().value_or(""));
            allowImagesSelectionOriginal = index;
        }
    } else if (is("channel_alerts")) {
        channelAlertSelection = index;
        if (channelAlertSelection != channelAlertSelectionOriginal) {
            if (index < 0 || index > 3) {
                TLOG_ERROR("[CPVC]->selectionViewController: invalid alert level");
            } else {
                const std::weak_ptr<ChannelProfileViewController> weak = self();
                Tovik::getClient()->setChannelAlerts(
                    aChannel()->name().value_or(""), index,
                    [weak] {
                        kit::DispatchQueue::main()->async([weak] {
                            if (auto screen = weak.lock()) screen->reloadData();
                        });
                    },
                    {});
                channelAlertSelectionOriginal = index;
            }
        }
    } else if (is("label_require_valid_email")) {
        requireEmailSelection = index;
        eProfile->setRequiresVerifiedEmail(index == 1);
    } else if (is("label_require_verified_phone")) {
        requirePhoneSelection = index;
        eProfile->setRequiresVerifiedPhone(ChannelProfileOptions::phoneVerificationSelectionToText(index));
    } else if (is("label_channel_image_support")) {
        imageSupportSelection = index;
        eProfile->setImageMessageType(ChannelProfileOptions::imageSelectionToText(index));
    } else if (is("label_promote_channel")) {
        promoteSelection = index;
        eProfile->setPromote(index == 1);
    } else if (is("label_languages")) {
        pop(true);
        popAfter = false;
        getLanguageSelection();
    } else {
        popAfter = false;
    }
    if (popAfter) pop(true);
    selectionViewFlagChannel.reset();
    setRightButton();
    tablePublicChannelInfo->reloadData();
}

void ChannelProfileViewController::switchTableViewCellValueChanged(bool on) {
    requirePassword = on;
    ePasswordProtected = on;
    configureTables();
    adjustTableSize();
    setRightButton();
}

void ChannelProfileViewController::userProfileViewController(UserProfileViewController&,
                                                             const std::shared_ptr<Contact>&, int,
                                                             const nlohmann::json&) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ChannelProfileViewController::reloadData() {
    if (!tablePublicChannelInfo) return;
    tablePublicChannelInfo->reloadData();
    tableActions->reloadData();
}

void ChannelProfileViewController::configureTables() {
    setTableArray();
    setTableActionsArray();
    reloadData();
    tableName->reloadData();
}

void ChannelProfileViewController::adjustTableSize() {
    setChannelDescription(editMode == kModeCreate ? "" : aChannel()->channelDescription().value_or(""));
}

}  // namespace tovik
