// The user profile's tables and its information rows: the public details, the
// platform, the contact's display name renamed in place and the user's volume.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/SettingCells.h"
#include "ui/profile/ChannelProfileOptions.h"
#include "ui/profile/TextInputKinds.h"
#include "ui/profile/UserProfileViewController.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {
constexpr double kVoiceRowHeight = 54;
constexpr double kVolumeRowHeight = 75;
constexpr double kRowHeight = 44;
constexpr double kRequestHeaderHeight = 38;
constexpr double kSectionGap = 10;
constexpr double kEditingTop = 60;
constexpr const char* kEditIdentifier = "EditingTableViewCell";
constexpr int kNameFieldTag = 0;

// The date alone (seconds since 1970) in the medium style of the user's language.
std::string mediumDate(double date) {
    const std::string language = SystemHelper::getLanguageId();
    const std::string country = SystemHelper::countryCode();
    // Without a country code the locale is built from the language alone.
    const icu::Locale locale(language.c_str(), country.empty() ? nullptr : country.c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    if (!format) return "";
    icu::UnicodeString text;
    // ICU counts dates in milliseconds since 1970, so 86400 seconds go in as 86400000.
    format->format(date * 1000.0, text);
    std::string out;
    return text.toUTF8String(out);
}
}  // namespace

// ---- Both tables ----------------------------------------------------------------------------

int64_t UserProfileViewController::numberOfRowsInSection(kit::ui::TableView& table, int64_t) {
    // Both tables use this screen as their data source and are told apart by address. Whatever is
    // not tableActions is treated as the information table, here and in the methods below.
    const auto& rows = &table == tableActions.get() ? arrayValidActionRows : arrayValidRows;
    return static_cast<int64_t>(rows.size());
}

std::shared_ptr<kit::ui::TableViewCell> UserProfileViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (&table == tableActions.get()) return cellForRowAtIndexPathActions(table, indexPath.row);
    return cellForRowAtIndexPathPublic(table, indexPath.row);
}

std::optional<std::string> UserProfileViewController::titleForHeaderInSection(kit::ui::TableView& table, int64_t) {
    // Only the actions table of a contact request has a header title, and only while it has rows.
    // The header's view and height both follow from this answer, so the three stay in step.
    if (&table == tableActions.get() && isContactRequest_ && !arrayValidActionRows.empty())
        return SystemHelper::localize("replyto_contact_request");
    return std::nullopt;
}

std::shared_ptr<kit::ui::View> UserProfileViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                 int64_t section) {
    const auto titled = titleForHeaderInSection(table, section);
    if (!titled) return nullptr;
    return SystemHelper::createSectionHeader(*titled, table.frame().width());
}

std::optional<double> UserProfileViewController::heightForHeaderInSection(kit::ui::TableView& table,
                                                                          int64_t section) {
    // A titled header gets 38 points; an untitled one is just a gap of 10.
    return titleForHeaderInSection(table, section) ? kRequestHeaderHeight : kSectionGap;
}

std::optional<double> UserProfileViewController::heightForRowAtIndexPath(kit::ui::TableView& table,
                                                                         kit::ui::IndexPath indexPath) {
    if (&table == tableActions.get()) return kActionRowHeight;
    // An index outside the rows gets the plain height instead of reading past the end of the
    // array.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayValidRows.size()) return kRowHeight;
    switch (arrayValidRows[static_cast<size_t>(indexPath.row)]->rowType) {
        case UserProfileRowVoice: return kVoiceRowHeight;
        case UserProfileRowVolume: return kVolumeRowHeight;
        default: return kRowHeight;
    }
}

void UserProfileViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (&table == tableActions.get()) {
        if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < arrayValidActionRows.size())
            didSelectActionRow(arrayValidActionRows[static_cast<size_t>(indexPath.row)]->rowType);
        return;
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayValidRows.size()) return;
    // Of the information rows only the website reacts to a tap, which is passed on to the cell's
    // own link button.
    if (arrayValidRows[static_cast<size_t>(indexPath.row)]->rowType != UserProfileRowWebsite) return;
    if (const auto cell = std::dynamic_pointer_cast<CustomTableViewCell>(table.cellForRowAtIndexPath(indexPath)))
        cell->onButtonUrl();
}

// ---- The information rows -------------------------------------------------------------------

void UserProfileViewController::setTableProfileArray() {
    // Rebuilds the rows from the contact list, aProfile and aUser_, so loadProfile has to run
    // first. The order of the calls below is the order on screen, and a row whose value is missing
    // is left out altogether.
    arrayValidRows.clear();
    const auto add = [this](int type) {
        // Platform and volume have titles of their own. The other row types index
        // arrayPublicTableText directly, so their values must match the order in which buildLists
        // fills it.
        const std::string title = type == UserProfileRowPlatform ? SystemHelper::localize("Platform")
                                  : type == UserProfileRowVolume ? std::string()
                                                                 : arrayPublicTableText[static_cast<size_t>(type)];
        arrayValidRows.push_back(UserEntry::initWithCellName(title, type));
    };
    const auto list = Tovik::getContactList();
    const auto listed = list ? list->getUser(username) : nullptr;
    // The name can be edited only for someone in the contact list, and not while a command for
    // that contact is pending.
    if (listed && !listed->pendingCommand()) add(UserProfileRowDisplayName);
    if (!aProfile->userFullName().empty()) add(UserProfileRowName);
    if (!aProfile->location().empty()) add(UserProfileRowLocation);
    if (!aProfile->website().empty()) add(UserProfileRowWebsite);
    if (!aProfile->languages().value_or(std::vector<std::string>()).empty()) add(UserProfileRowLanguages);
    if (!aProfile->voiceUrl().empty()) add(UserProfileRowVoice);
    if (aProfile->creationDate() != 0) add(UserProfileRowMemberSince);
    if (aUser_ && aUser_->platform() != 0) add(UserProfileRowPlatform);
    // There is no volume row for the echo contact or for the signed-in user's own profile.
    if (!isEcho() && !isMyself()) add(UserProfileRowVolume);
    // cellForType turns a position in arrayValidRows into a table index, so the table must be
    // reloaded whenever the array changes.
    tablePublicInfo->reloadData();
}

std::string UserProfileViewController::platformName(int platform) {
    static const std::pair<int, const char*> kNames[] = {
        {ContactPlatformAndroid, "Android"}, {ContactPlatformBlackBerry, "Blackberry"}, {ContactPlatformIos, "iOS"},
        {ContactPlatformRadioGateway, "Radio Gateway"}, {ContactPlatformWindows, "Windows"},
        {ContactPlatformMobile, "Mobile"}, {ContactPlatformDesktop, "Desktop"}};
    // The platform is a set of bits and the first match in the order of kNames wins: a value with
    // both the Android and the Desktop bit gives "Android". A value with none of these bits, such
    // as 0, gives "Unknown".
    for (const auto& [bit, name] : kNames)
        if (platform & bit) return name;
    return "Unknown";
}

std::string UserProfileViewController::getSelectedLanguagesString() const {
    std::string languages;
    for (const auto& code : aProfile->languages().value_or(std::vector<std::string>())) {
        // The separator goes in before the second and later names, so one language stands alone
        // and two read like "English, French".
        if (!languages.empty()) languages += ", ";
        languages += ChannelProfileOptions::languageName(code);
    }
    return languages;
}

std::shared_ptr<CustomTableViewCell> UserProfileViewController::customCell(kit::ui::TableView& table,
                                                                           const UserEntry& entry) {
    auto cell = std::dynamic_pointer_cast<CustomTableViewCell>(
        table.dequeueReusableCellWithIdentifier(CustomTableViewCell::kIdentifier));
    if (!cell) cell = std::make_shared<CustomTableViewCell>();
    // A dequeued cell may still show what its last row needed, such as the player, the link button
    // or an accessory. These are taken off here, and the row types that want them switch them on
    // again afterwards.
    cell->hidePlayer();
    cell->hideButtonUrl();
    cell->hideImage();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->setAccessoryType(kit::ui::TableViewCellAccessoryType::None);
    cell->accessoryView.reset();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->labelLeft->text = entry.cellName;
    cell->labelRight->accessibilityLabel.clear();
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> UserProfileViewController::cellForRowAtIndexPathPublic(
    kit::ui::TableView& table, int64_t row) {
    // A stale index gets an empty cell, since the table expects one in any case.
    if (row < 0 || static_cast<size_t>(row) >= arrayValidRows.size()) {
        TLOG_DEBUG("[UPVC] cellForRowAtIndexPathPublic: indexPath.row >= arrayItems.count!");
        return std::make_shared<kit::ui::TableViewCell>();
    }
    const auto& entry = *arrayValidRows[static_cast<size_t>(row)];
    const bool signedIn = Tovik::getClient()->signedIn();
    switch (entry.rowType) {
        case UserProfileRowName:
        case UserProfileRowLocation:
        case UserProfileRowWebsite: {
            auto cell = customCell(table, entry);
            std::string value;
            if (entry.rowType == UserProfileRowName) value = aProfile->userFullName();
            if (entry.rowType == UserProfileRowWebsite) value = aProfile->website();
            if (entry.rowType == UserProfileRowLocation) {
                value = aProfile->location();
                // loadProfile writes the "show_last" text into an empty location when the user has
                // coordinates. That makes the row appear in setTableProfileArray; here the text
                // itself is blanked, and the row can still carry the accessory set below.
                if (text::equalsIgnoreCase(value, SystemHelper::localize("show_last"))) value.clear();
                if (aUser_ && aUser_->hasLocation()) {
                    cell->setAccessoryType(kit::ui::TableViewCellAccessoryType::DisclosureIndicator);
                    cell->accessoryView = CustomAccessoryControl::accessory();
                }
            }
            cell->labelRight->text = value;
            cell->labelDetail->text = value;
            // These rows show their value in labelDetail. The right label is given the same text
            // but stays hidden.
            cell->labelRight->hidden = true;
            cell->showDetail();
            cell->labelDetail->textAlignment = kit::ui::TextAlignment::Left;
            if (entry.rowType == UserProfileRowWebsite) {
                cell->showButtonUrl();
                cell->buttonUrl->accessibilityLabel = value;
            }
            return cell;
        }
        case UserProfileRowLanguages:
        case UserProfileRowVoice:
        case UserProfileRowMemberSince:
        case UserProfileRowPlatform: {
            auto cell = customCell(table, entry);
            // Makes the screen the receiver of the cell's actions; the play button of the voice
            // row comes back through customTableViewCell.
            cell->delegate = std::static_pointer_cast<CustomCellDelegate>(self());
            std::string value;
            if (entry.rowType == UserProfileRowLanguages) {
                value = getSelectedLanguagesString();
                cell->labelRight->accessibilityLabel = value + " , " + SystemHelper::localize("hint_cell_selections");
            } else if (entry.rowType == UserProfileRowMemberSince) {
                const double created = aProfile->creationDate();
                // The row exists for any date other than 0, but a negative one leaves the value
                // blank.
                if (created > 0) value = mediumDate(created);
            } else if (entry.rowType == UserProfileRowPlatform) {
                value = platformName(aUser_ ? aUser_->platform() : 0);
            }
            cell->labelRight->text = value;
            cell->labelRight->hidden = false;
            if (entry.rowType == UserProfileRowVoice) {
                // A row laid out again while the greeting downloads still says so.
                if (greetingDownload) {
                    cell->showGreetingDownload();
                } else {
                    // greetingSecondsLeft is empty while nothing plays. During playback it lets a
                    // row that is laid out again pick up the countdown where it stands.
                    cell->showGreetingPlayer(greetingSecondsLeft());
                }
            }
            return cell;
        }
        case UserProfileRowVolume: {
            auto cell = SettingsTableViewCell::dequeue(table);
            cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
            cell->setSlider3();
            // The gain is kept per user by the client. The slider, its label and its spoken value
            // are all set from this one number, so they agree after each reload.
            const int gain = Tovik::getClient()->getPlaybackAmplifierGain(username);
            cell->setSliderMin(kMinimumGain, kMaximumGain, static_cast<float>(gain));
            cell->labelSlider->text = SystemHelper::localize("label_adjust_user_volume");
            cell->labelSliderInfo->text = fmt::format("{} dB", gain);
            cell->sliderVolume->accessibilityValue = cell->labelSliderInfo->text;
            return cell;
        }
        case UserProfileRowDisplayName: {
            auto cell = std::dynamic_pointer_cast<EditingTableViewCell>(
                table.dequeueReusableCellWithIdentifier(kEditIdentifier));
            // Unlike customCell, this row builds no cell of its own: if the table has none under
            // this identifier, the row is left blank.
            if (!cell) return std::make_shared<kit::ui::TableViewCell>();
            cell->initTapRecognizer();
            const auto list = Tovik::getContactList();
            const auto listed = list ? list->getUser(username) : nullptr;
            cell->textField->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(self());
            cell->textField->returnKeyType = kReturnKeyDone;
            cell->textField->textColor = ThemeSettings::getTextFieldTextColor();
            cell->textField->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
            // The name comes from the contact list and not from the profile, so a reload puts back
            // the listed name over whatever was typed.
            cell->textField->text = listed ? listed->fullName().value_or("") : std::string();
            cell->textField->tag = kNameFieldTag;
            cell->textField->font = kit::Font::systemFont(17);
            // Renaming needs a signed-in client and a user who is not merely asking for contact.
            cell->textField->enabled = !isContactRequest_ && signedIn;
            cell->label->text = entry.cellName;
            cell->label->font = kit::Font::systemFont(17);
            cell->label->textColor = ThemeSettings::getTableCellTitleColor();
            cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
            cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
            cell->alignCustom();
            return cell;
        }
        default: return std::make_shared<kit::ui::TableViewCell>();
    }
}

// Finds the first row of this type and asks the table for its cell. The result is null when the
// row was left out or the tables are not built yet, so callers must check it.
std::shared_ptr<kit::ui::TableViewCell> UserProfileViewController::cellForType(int rowType) const {
    const auto found = std::find_if(arrayValidRows.begin(), arrayValidRows.end(),
                                    [rowType](const auto& entry) { return entry->rowType == rowType; });
    if (found == arrayValidRows.end() || !tablePublicInfo) return nullptr;
    return tablePublicInfo->cellForRowAtIndexPath({0, static_cast<int64_t>(found - arrayValidRows.begin())});
}

// ---- The display name -----------------------------------------------------------------------

bool UserProfileViewController::shouldReturn(kit::ui::TextField& field) {
    field.resignFirstResponder();
    // Only sends the rename. If the list edit fails, onEvent sees the error and reloads the
    // tables, which restores the listed name in the field.
    Tovik::getClient()->renameContact(username, field.text);
    return true;
}

void UserProfileViewController::didBeginEditing(kit::ui::TextField&) {
    const auto cell = cellForType(UserProfileRowDisplayName);
    if (!cell) return;
    // Scrolls so that the row lies 60 points below the top of the scroll view: with the table at
    // 400 and the row at 10 inside it, the offset is 350.
    const double top = tablePublicInfo->frame().y() + cell->frame().y() - kEditingTop;
    // The animation block holds its own pointer to the scroll view, so it does not depend on the
    // screen still being there.
    const auto scroll = scrollView;
    kit::ui::Animation::animateWithDuration(0.3, [scroll, top] { scroll->setContentOffset({0, top}); });
}

// ---- The volume -----------------------------------------------------------------------------

bool UserProfileViewController::isCurrentUserTalking() const {
    const auto& engine = Tovik::getClient()->getMessageManager();
    // False without a message engine, which is why the caller can use the engine unchecked once
    // this is true. Names are compared without regard to case.
    return engine && text::equalsIgnoreCase(engine->getIncomingSpeakerUsername(), username);
}

// Follows the drag. The new gain is heard at once if this user is the one speaking, but it is not
// stored until the slider is released.
void UserProfileViewController::settingsTableViewSliderMove(SettingsTableViewCell& cell) {
    // Cut toward zero: -3.7 is -3 dB.
    const int gain = static_cast<int>(std::trunc(cell.sliderVolume->value()));
    if (isCurrentUserTalking()) Tovik::getClient()->getMessageManager()->setGain(gain);
    cell.labelSliderInfo->text = fmt::format("{} dB", gain);
    cell.sliderVolume->accessibilityValue = cell.labelSliderInfo->text;
}

void UserProfileViewController::settingsTableViewOnSliderDoneMoving(SettingsTableViewCell& cell) {
    // Cut the same way as during the drag, so the stored gain equals the last number shown.
    const int gain = static_cast<int>(std::trunc(cell.sliderVolume->value()));
    Tovik::getClient()->setPlaybackAmplifierGain(gain, username);
    // Redraws the row from the client's gain, which moves the slider from a position such as -3.7
    // to the whole number -3.
    tablePublicInfo->reloadData();
}

}  // namespace tovik
