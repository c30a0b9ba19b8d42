// The history screen's rows: how many, how high, and what each row shows for each
// kind of entry, with the vote row of a channel message.
#include <cmath>

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemAudioOut.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemMedia.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"
#include "ui/history/HistoryExViewController.h"

namespace tovik {

namespace {

// Two hours. The test in voteCellForRow is strict, so an entry exactly 7200 seconds old can still
// be voted on.
constexpr double kVoteAgeSeconds = 7200;
constexpr int kTextFontSize = 13;

// An empty result stands for an entry without an author; the audio branches below test for it and
// turn to the channel or sender instead.
std::string authorName(const HistoryItem& item) {
    const auto author = item.author();
    return author ? author->name() : std::string();
}

// The user a channel event is about, for each kind of event.
std::optional<std::string> affectedUser(const HistoryItem& item) {
    if (const auto* e = dynamic_cast<const HistoryItemBlock*>(&item)) return e->userBlocked();
    if (const auto* e = dynamic_cast<const HistoryItemUnblock*>(&item)) return e->userUnblocked();
    if (const auto* e = dynamic_cast<const HistoryItemChannelMute*>(&item)) return e->userMuted();
    if (const auto* e = dynamic_cast<const HistoryItemChannelUnMute*>(&item)) return e->userUnMuted();
    if (const auto* e = dynamic_cast<const HistoryItemChannelKick*>(&item)) return e->userKicked();
    if (const auto* e = dynamic_cast<const HistoryItemAddModerator*>(&item)) return e->userPromoted();
    if (const auto* e = dynamic_cast<const HistoryItemRemoveModerator*>(&item)) return e->userDemoted();
    if (const auto* e = dynamic_cast<const HistoryItemAddAdmin*>(&item)) return e->userPromoted();
    if (const auto* e = dynamic_cast<const HistoryItemRemoveAdmin*>(&item)) return e->userDemoted();
    if (const auto* e = dynamic_cast<const HistoryItemAddTrust*>(&item)) return e->userTrusted();
    if (const auto* e = dynamic_cast<const HistoryItemRemoveTrust*>(&item)) return e->userUnTrusted();
    return std::nullopt;
}

bool isChannelEvent(const HistoryItem& item) { return dynamic_cast<const HistoryItemChannelAction*>(&item) != nullptr; }

// The text's height in the system font of 13 within the width, at most 600.
double textHeight(const std::string& text, double width) {
    const kit::Size size =
        SystemHelper::sizeWithFont(text, kTextFontSize, {width, HistoryExViewController::kMaxRowHeight});
    // The fraction is dropped, so 31.6 becomes 31. The height limit binds the text alone: a row
    // can be taller, since heightForItem adds 4 and kRowHeight.
    return std::trunc(size.height);
}

// On a screen 375 wide the text gets 304 when Version::isMesh() holds and 280 otherwise.
double getStringHeight(const std::string& text) {
    const double w = kit::Screen::bounds().width();
    return textHeight(text, Version::isMesh() ? w - 71 : w - 95);
}

// A location's text has less room, 279 or 261 on the same screen of 375, so the same words may
// wrap sooner and need a taller row.
double getStringHeightLocation(const std::string& text) {
    const double w = kit::Screen::bounds().width();
    return textHeight(text, Version::isMesh() ? w - 96 : w - 114);
}

// A profile may be asked for: only once, only while all pictures show, and not in
// the enterprise edition.
bool mayRequest(const std::string& name, int type, bool needsShowAll) {
    const auto profiles = Tovik::getProfileList();
    // The null check on profiles must stay ahead of its use at the end of the chain. Passing false
    // for needsShowAll lifts only the picture setting; voteCellForRow does so for the user's own
    // profile.
    return !name.empty() && profiles && (!needsShowAll || TovikConfig::get()->showAllPictures()) &&
           !profiles->profileWasRequested(name, type) && !Version::isMesh();
}

// Callers pass the same image view twice: the shared pointer goes to the loader, while the
// reference takes the placeholder directly. The placeholder is used when there is no profile, no
// thumbnail address, or the profile's picture is not to be shown.
void showProfilePicture(kit::ui::ImageView& picture, const std::shared_ptr<kit::ui::ImageView>& view,
                        const Profile::Pointer& profile) {
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture()) {
        kit::ui::ImageLoading::setImageWithURL(view, profile->pictureThumbnailUrl(), placeholder);
    } else {
        picture.image = placeholder;
    }
}

}  // namespace

int64_t HistoryExViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(arrayItems_.size());
}

// Measures the text once and keeps the result in cellHeight, where a negative value means not
// measured yet. After a change to the text cellHeight must be made negative again, or the row
// keeps its old height. An entry without text gets kRowHeight; a text 31 high gets 31 + 4 +
// kRowHeight.
double HistoryExViewController::heightForItem(HistoryTableItem& item) const {
    if (item.cellHeight >= 0) return item.cellHeight;
    const std::string text = item.hi ? item.hi->generateDescription() : std::string();
    double height = kRowHeight;
    if (!text.empty())
        height = (item.hi->isLocation() ? getStringHeightLocation(text) : getStringHeight(text)) + 4 + kRowHeight;
    item.cellHeight = height;
    return height;
}

std::optional<double> HistoryExViewController::heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath path) {
    if (!isValidRow(static_cast<int>(path.row))) return kRowHeight;
    return heightForItem(*arrayItems_[path.row]);
}

void HistoryExViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                              kit::ui::IndexPath path) {
    if (!isValidRow(static_cast<int>(path.row))) return;
    const auto* row = dynamic_cast<const HistoryTableViewCell*>(&cell);
    // Either the entry or the cell can mark the row as active; a cell of another type has only the
    // entry to go by. The plain colour is set as well, because a reused cell may still carry the
    // active one.
    const bool active = arrayItems_[path.row]->active || (row && row->active());
    cell.backgroundColor = active ? ThemeSettings::getActiveCellBackgroundColor() : ThemeSettings::getBackgroundColor();
}

std::shared_ptr<kit::ui::TableViewCell> HistoryExViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                      kit::ui::IndexPath path) {
    const int row = static_cast<int>(path.row);
    // The table has to get a cell even for a row outside the list, so this falls back from a
    // reused cell to a newly loaded one and then to a plain cell.
    if (!isValidRow(row)) {
        if (arrayItems_.empty()) TLOG_INFO("[HVC] HistoryView: - Empty array");
        auto cell = table.dequeueReusableCellWithIdentifier(HistoryTableViewCell::kNibName);
        if (!cell) cell = kit::ui::NibRegistry::load<HistoryTableViewCell>(HistoryTableViewCell::kNibName);
        return cell ? cell : std::make_shared<kit::ui::TableViewCell>();
    }
    auto& item = *arrayItems_[row];
    // A vote row needs a channel as the contact; with another contact voteActive is ignored and
    // the usual cell is shown.
    if (item.voteActive && std::dynamic_pointer_cast<Channel>(contact_)) return voteCellForRow(table, row, item);
    return historyCellForRow(table, row, item);
}

// Fills the cell in stages: what all entries share, then one branch for the kind of entry, then
// the playing state, the text, the profile picture and the edit marks. The branches only choose
// the profile; it is drawn once near the end, where a null one gives the placeholder.
std::shared_ptr<kit::ui::TableViewCell> HistoryExViewController::historyCellForRow(kit::ui::TableView& table, int row,
                                                                                  HistoryTableItem& item) {
    auto cell = std::dynamic_pointer_cast<HistoryTableViewCell>(
        table.dequeueReusableCellWithIdentifier(HistoryTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<HistoryTableViewCell>(HistoryTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const auto& entry = item.hi;
    // Called for its effect, not its result: it fills cellHeight, from which the message height is
    // worked out below. Without it a row not yet measured would bring in a negative height.
    heightForItem(item);
    cell->setDelegateOrg(std::static_pointer_cast<HistoryCellDelegate>(self()));
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->buttonImageMessage->isAccessibilityElement = false;
    cell->tag = row;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->setIncoming(entry->isIncoming());
    cell->setUnread(!entry->read());
    // While sharing, only audio entries can be picked; the other edit types allow every entry.
    // Outside edit mode this is false.
    const bool selectable = editMode_ && (editType_ != kEditShare || entry->isAudio());
    cell->startWithEditMode(selectable);
    cell->labelTitle->text = entry->generateTitle();
    cell->labelTimestamp->text = entry->generateTimeString();
    const std::string description = entry->generateDescription();
    cell->labelAlertMessage->text = description;

    const auto profiles = Tovik::getProfileList();
    const auto contacts = Tovik::getClient()->getContactList();
    const auto ownProfile = [&] { return profiles->getUserProfile(AccountManager::getFullName()); };
    // With onlyIfAny set, an entry without a state image leaves the icon untouched. The audio
    // branches pass false and set the icon even when the name is empty.
    auto stateIcon = [&](bool onlyIfAny) {
        const std::string image = entry->stateImage();
        if (onlyIfAny && image.empty()) return;
        cell->setImageOverride();
        cell->imageActiveLeft->image = ThemeSettings::imageNamed(image);
    };
    auto showVotes = [&](int32_t likes, int32_t unlikes) {
        if (likes != 0 || unlikes != 0) cell->setVoteCount(likes, unlikes);
    };
    Profile::Pointer profile;
    bool echo = false;
    const bool incoming = entry->isIncoming();
    // The first branch that fits wins, so an alert is handled here whatever else it might match.
    // In a channel the picture is the author's, otherwise the contact's.
    if (entry->isAlert()) {
        if (incoming) {
            profile = profiles->getUserProfile(entry->contactChannel() ? authorName(*entry)
                                                                       : entry->contactName().value_or(""));
        } else {
            profile = ownProfile();
        }
        stateIcon(true);
    } else if (const auto media = std::dynamic_pointer_cast<HistoryItemMedia>(entry)) {
        const std::string name = media->isChannel() ? authorName(*entry) : entry->contactName().value_or("");
        if (incoming) {
            profile = profiles->getUserProfile(name);
            // This only asks for the profile; the cell being built still gets the placeholder,
            // since profile stays null.
            if (!profile && mayRequest(name, 0, true)) Tovik::getClient()->getUserProfileMetaData(name);
        } else {
            profile = ownProfile();
        }
        if (entry->stateImage().empty()) TLOG_ERROR("[HVC] missing state image name");
        stateIcon(true);
        showVotes(media->voteLikes(), media->voteUnlikes());
        cell->imageMessage->image = media->getThumbnailImage();
        cell->buttonImageMessage->isAccessibilityElement = true;
        cell->buttonImageMessage->accessibilityLabel = SystemHelper::localize("label_view_image");
        cell->showImageMessage();
        cell->imageNeedsReview->hidden = !media->imageNeedsModeration();
    } else if (isChannelEvent(*entry)) {
        const std::string affected = affectedUser(*entry).value_or("");
        const auto channelProfile = [&] {
            Profile::Pointer channel;
            if (const auto* action = dynamic_cast<const HistoryItemChannelAction*>(entry.get()))
                channel = profiles->getChannelProfile(action->channelName().value_or(""));
            return channel;
        };
        if (incoming) {
            const auto account = AccountManager::getActiveAccount();
            // An incoming event about the signed-in user, such as being muted, shows the channel's
            // picture and not the user's own. An event about someone else shows that person, and
            // the channel only if no profile for them is found.
            if (account && text::equalsIgnoreCase(affected, account->username())) {
                profile = channelProfile();
            } else {
                profile = profiles->getUserProfile(affected);
                if (!profile) profile = channelProfile();
            }
        } else {
            // Here the channel does not step in: a user without a known profile gets the
            // placeholder.
            profile = profiles->getUserProfile(affected);
        }
    } else if (const auto sent = std::dynamic_pointer_cast<HistoryItemAudioOut>(entry)) {
        profile = ownProfile();
        stateIcon(false);
        showVotes(sent->voteLikes(), sent->voteUnlikes());
    } else if (const auto received = std::dynamic_pointer_cast<HistoryItemAudioIn>(entry)) {
        const std::string author = authorName(*entry);
        const std::string from = received->from().value_or("");
        std::shared_ptr<Contact> sender;
        // In a channel the sender is the author, or the channel itself when no author is named;
        // outside a channel it is the user given by from. An author missing from the contact list
        // leaves sender null, and then no profile is requested below.
        if (entry->contactChannel()) {
            sender = author.empty() ? std::static_pointer_cast<Contact>(contacts->getChannel(from))
                                    : std::static_pointer_cast<Contact>(contacts->getUser(author));
        } else {
            sender = contacts->getUser(from);
        }
        echo = sender && sender->isEcho();
        if (author.empty()) {
            if (sender) profile = profiles->getProfile(sender->name().value_or(""), sender->cType());
        } else {
            // The lookup by author needs no contact, so an author who is not in the list can still
            // get a picture from a known profile.
            profile = profiles->getProfile(author, 0);
        }
        if (!profile && sender && mayRequest(sender->name().value_or(""), sender->cType(), true)) {
            if (sender->cType() != ContactTypeUser) {
                Tovik::getClient()->getChannelProfileMetaData(sender->name().value_or(""));
            } else {
                Tovik::getClient()->getUserProfileMetaData(sender->name().value_or(""));
            }
            item.requestedProfile = true;
        }
        stateIcon(false);
        showVotes(received->voteLikes(), received->voteUnlikes());
    } else if (entry->isConversationInvite() || entry->isConversationRename()) {
        profile = incoming ? profiles->getUserProfile(authorName(*entry)) : ownProfile();
    } else if (entry->isConversationLeave()) {
        // Overrides the direction set earlier: a leave is marked as incoming in either case and
        // shows its author's picture.
        cell->setIncoming(true);
        profile = profiles->getUserProfile(authorName(*entry));
    } else if (entry->isLocation()) {
        profile = incoming ? profiles->getUserProfile(entry->contactName().value_or("")) : ownProfile();
        stateIcon(true);
        cell->showLocationMessage();
    }
    if (entry->isAudio()) {
        // A position of -1 marks an entry that is not playing. It shows its full length rounded
        // up, so 4200 ms gives 5 seconds; dividing by 1000.0 keeps the fraction that ceil needs.
        // With another value updateActiveCell works out the progress from the player.
        if (item.playPosition == -1) {
            cell->showProgressBar(false);
            const auto* audio = dynamic_cast<const HistoryItemAudio*>(entry.get());
            const int64_t seconds = audio ? static_cast<int64_t>(std::ceil(audio->duration() / 1000.0)) : 0;
            cell->setActivityText(SystemHelper::durationString(seconds));
        } else {
            updateActiveCell(*cell, item);
        }
    }
    if (!description.empty()) {
        // Only an alert's text is searched for a link. Other entries pass nullopt, so that a link
        // left in a reused cell is not offered for them.
        cell->setUrl(entry->isAlert() ? SystemHelper::urlInMessage(description) : std::nullopt);
        cell->buttonUrl->hidden = !cell->url();
        // cellHeight already holds the text's height plus 4 and kRowHeight, so a text 31 high
        // gives kRowHeight + 16 here.
        cell->setAlertMessage(item.cellHeight - 19);
    }
    cell->editing(selectable);
    if (echo) {
        cell->imageProfile->image = ThemeSettings::imageNamed("TovikIcon.png");
    } else {
        showProfilePicture(*cell->imageProfile, cell->imageProfile, profile);
    }
    if (editMode_) {
        if (selectable) {
            cell->imageSelection->image =
                ThemeSettings::imageNamed(item.selected ? "cellSelected32.png" : "cellUnselected32.png");
            cell->accessibilityLabel =
                fmt::format("{}, {}", cell->labelTitle->text,
                            SystemHelper::localize(item.selected ? "label_selected" : "label_not_selected"));
        } else {
            // A reused cell may still carry the mark and label of a selectable row, so both are
            // cleared.
            cell->imageSelection->image = nullptr;
            cell->accessibilityLabel.clear();
        }
        cell->buttonProfile->hidden = true;
        cell->buttonSelection->isAccessibilityElement = false;
        cell->accessibilityHint = SystemHelper::localize("access_double_tap");
    } else {
        cell->buttonProfile->hidden = Version::isMesh();
    }
    cell->setActive(item.active);
    cell->checkEditMode(selectable);
    cell->buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell->labelTitle->text);
    return cell;
}

// Builds the row for voting on a channel message. Title and detail first get general texts, which
// the branches below replace where they know better, so those first lines must stay ahead of them.
std::shared_ptr<kit::ui::TableViewCell> HistoryExViewController::voteCellForRow(kit::ui::TableView& table, int row,
                                                                               HistoryTableItem& item) {
    auto cell = std::dynamic_pointer_cast<VoteTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VoteTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<VoteTableViewCell>(VoteTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const auto& entry = item.hi;
    const auto channel = std::dynamic_pointer_cast<Channel>(contact_);
    const auto rateTitle = [](const std::string& who) {
        return SystemHelper::localize("rate_contact", "%contact%", who);
    };
    cell->labelTitle->text = rateTitle(History::getContactFromItem(entry));
    cell->delegate = std::static_pointer_cast<VoteCellDelegate>(self());
    cell->tag = row;
    const int votesLeft = channel ? channel->votesLeft() : 0;
    cell->labelDetail->text = SystemHelper::localize("votes_left", "%count%", fmt::format("{}", votesLeft));
    const int vote = History::getHvaFromItem(entry);
    // An entry without a timestamp counts as stamped 0, so its age is the whole of datestamp() and
    // it is treated as too old.
    const double age = History::datestamp() - entry->getTimestamp().value_or(0);
    // The order matters: an own message is refused as own even when it is old, and an old one is
    // refused even if it was voted on. A vote already given, 1 for like and 2 for unlike, is shown
    // even with no votes left; only a message without a vote depends on votesLeft.
    if (!entry->isIncoming()) {
        cell->labelDetail->text = SystemHelper::localize("no_voting_mesage_own");
        cell->setVoteButtonsDisabled();
    } else if (age > kVoteAgeSeconds) {
        cell->labelDetail->text = SystemHelper::localize("no_voting_mesage_too_old");
        cell->setVoteButtonsDisabled();
    } else if (vote == 1) {
        cell->setButtonUnlikeSelected(false);
        cell->setButtonLikeSelected(true);
    } else if (vote == 2) {
        cell->setButtonUnlikeSelected(true);
        cell->setButtonLikeSelected(false);
    } else if (votesLeft != 0) {
        // Both buttons are cleared because a reused cell may still show the vote given to another
        // message.
        cell->setButtonUnlikeSelected(false);
        cell->setButtonLikeSelected(false);
    } else {
        cell->setVoteButtonsDisabled();
    }

    const auto profiles = Tovik::getProfileList();
    const auto contacts = Tovik::getClient()->getContactList();
    const auto client = Tovik::getClient();
    Profile::Pointer profile;
    if (const auto received = std::dynamic_pointer_cast<HistoryItemAudioIn>(entry)) {
        const std::string author = authorName(*entry);
        const std::shared_ptr<Contact> sender =
            author.empty() ? std::static_pointer_cast<Contact>(contacts->getChannel(received->from().value_or("")))
                           : std::static_pointer_cast<Contact>(contacts->getUser(author));
        // A sender who is not in the contact list is shown by the author's plain name.
        cell->labelTitle->text = rateTitle(sender ? sender->displayName() : author);
        profile = profiles->getProfile(author, 0);
        if (!profile && sender && mayRequest(sender->name().value_or(""), sender->cType(), true)) {
            client->getUserProfileMetaData(sender->name().value_or(""));
            item.requestedProfile = true;
        }
    } else if (std::dynamic_pointer_cast<HistoryItemAudioOut>(entry)) {
        cell->labelTitle->text = rateTitle(SystemHelper::localize("label_you"));
        const std::string me = client->username();
        profile = profiles->getProfile(me, 0);
        // The user's own profile is requested even when the setting to show all pictures is off.
        if (!profile && mayRequest(me, 0, false)) client->getUserProfileMetaData(me);
    } else if (const auto media = std::dynamic_pointer_cast<HistoryItemMedia>(entry)) {
        const std::string name = media->isChannel() ? authorName(*entry) : entry->contactName().value_or("");
        // Upper and lower case are ignored, so the user's own name is recognised in either
        // spelling and the title uses label_you.
        if (text::equalsIgnoreCase(name, std::string_view(client->username()))) {
            cell->labelTitle->text = rateTitle(SystemHelper::localize("label_you"));
        } else {
            const auto user = contacts->getUser(name);
            cell->labelTitle->text = rateTitle(user ? user->displayName() : name);
        }
        profile = profiles->getUserProfile(name);
        if (!profile && mayRequest(name, 0, true)) client->getUserProfileMetaData(name);
    }
    if (entry->isAudio() || entry->isMedia()) showProfilePicture(*cell->imageProfile, cell->imageProfile, profile);
    return cell;
}

}  // namespace tovik
