/*
 * Builds and runs a table of moderation actions for one channel: block, mute and bounce for the
 * last speaker, a vote row, actions on groups, and the online moderators and untrusted users.
 * getUserLists makes the rows from the channel's state; binding, showing and hub events lead back
 * to it. arrayItems_ mixes action rows, whose role() holds a tool code, with the channel's user
 * entries, whose role() holds role bits, so isUserRow has to be asked before role() is read as a
 * code. Picks, durations and votes leave through report to the delegate.
 */
#include "ui/moderation/ModeratorToolsView.h"

#include <cmath>

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ContactEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NibRegistry.h"
#include "voice/MessageManager.h"
#include "ui/moderation/MessageVote.h"
#include "ui/moderation/ModerationDurations.h"
#include "ui/moderation/ModeratorSelectionTableViewCell.h"
#include "ui/moderation/ModeratorToolsTableViewCell.h"

namespace tovik {

namespace {

// Relies on the order of the enum: a code placed between these two is drawn by durationCell, which
// treats whatever is not one of the two mute codes as a block row.
bool isSpeakerDurationRow(int code) { return code >= ModeratorToolBlock && code <= ModeratorToolBlockFor; }

// The height a detail needs in the 14-point font within the width, at most cap.
double detailHeight(const std::string& text, double width, double cap) {
    // Cut down to whole points, so a measured 16.7 counts as 16. The cap bounds how much a long
    // detail can add to its row.
    return std::trunc(SystemHelper::sizeWithFont(text, kit::Font::systemFont(14), {width, cap}).height);
}

// Without a user name, a profile, a thumbnail or leave to show it, the placeholder is set at once,
// which also replaces the picture a reused cell still holds. The view must be owned by a
// shared_ptr, because the loader is handed one made with shared_from_this.
void showPicture(kit::ui::ImageView& view, const std::string& user) {
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    const auto profiles = Tovik::getProfileList();
    const auto profile = profiles && !user.empty() ? profiles->getUserProfile(user) : nullptr;
    if (profile && !profile->pictureThumbnailUrl().empty() && !profile->hidePicture()) {
        kit::ui::ImageLoading::setImageWithURL(
            std::static_pointer_cast<kit::ui::ImageView>(view.shared_from_this()), profile->pictureThumbnailUrl(),
            placeholder);
    } else {
        view.image = placeholder;
    }
}

kit::Color groupBackground() {
    return ThemeSettings::getTableGroupBackgroundColor().value_or(ThemeSettings::getDefaultTableGroupBackgroundColor());
}

}  // namespace

// shared_from_this cannot be used during construction, so the table is prepared here and hooked up
// to the panel later, in ensureSetUp.
ModeratorToolsView::ModeratorToolsView() {
    const double width = kit::Screen::bounds().width();
    table_->setFrame({0, 0, width, 0});
    table_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    table_->backgroundColor = kit::Color::clearColor();
    table_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table_->separatorColor = ThemeSettings::getTableSeparatorColor();
    auto header = std::make_shared<kit::ui::ImageView>();
    header->setFrame({0, 0, width, kHeaderHeight});
    header->image = ThemeSettings::imageNamed("menu_up.png");
    // Its rounded corners kept across the menu's whole width.
    header->capInsets = kit::EdgeInsets{0, 10, 0, 10};
    table_->tableHeaderView = header;
}

// Unhooks the table, so that one still held elsewhere does not call back into a panel that is
// gone.
ModeratorToolsView::~ModeratorToolsView() {
    table_->dataSource.reset();
    table_->setDelegate(nullptr);
}

// Called both on binding and on showing. The table's frame follows the panel's bounds on each
// call; the rest runs once, guarded by setUp_, so that the table is not added a second time.
void ModeratorToolsView::ensureSetUp() {
    table_->setFrame(bounds());
    if (setUp_) return;
    setUp_ = true;
    // Only once the panel is owned can its table know it as its superview.
    addSubview(table_);
    ModeratorToolsTableViewCell::registerNib();
    ModeratorSelectionTableViewCell::registerNib();
    VoteTableViewCell::registerNib();
    const auto self = std::dynamic_pointer_cast<ModeratorToolsView>(shared_from_this());
    table_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self);
    table_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self));
}

// Null when nothing is bound and also when the bound contact is not a channel, so callers have to
// test the result.
std::shared_ptr<Channel> ModeratorToolsView::boundChannel() const {
    return std::dynamic_pointer_cast<Channel>(channel_);
}

// ---- Binding, showing, rebuilding -------------------------------------------------------------

void ModeratorToolsView::viewDidLoad(const std::shared_ptr<Contact>& channel) {
    ensureSetUp();
    table_->separatorInset = {0, 0, 0, 0};
    // The same channel bound again: the new object replaces the old one, and the rows are rebuilt
    // only if it counts nobody online. Otherwise the table redraws the rows it has, and an open
    // chooser stays.
    if (channel_ && channel && channel_->equals(channel)) {
        channel_ = channel;
        if (const auto bound = boundChannel(); bound && bound->onlineCount() <= 0) getUserLists();
        table_->reloadData();
    } else {
        channel_ = channel;
        // getUserLists returns before it touches these two lists when the new contact is not a
        // channel, so the users of the previous channel are dropped here.
        arrayModerators_.clear();
        arrayUntrusted_.clear();
        getUserLists();
    }
    hasBeenLoaded_ = true;
}

void ModeratorToolsView::viewWillAppear() {
    ensureSetUp();
    // Shown anew, with every chooser closed.
    arrayItems_.clear();
    // With arrayItems_ empty, getUserLists finds no open chooser to carry over. Without the
    // clearing, a chooser left open when the panel was hidden would come back for the same
    // speaker.
    cuBlockOriginal_ = cuMuteOriginal_ = cuBlockTime_ = cuMuteTime_ = nullptr;
    // Listening starts before getChannelUsers may ask the hub for the list, so the event that
    // brings the answer reaches the panel.
    Tovik::getClient()->addListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
    getChannelUsers();
    // Shows what the channel already knows, without waiting for a list that may just have been
    // asked for.
    getUserLists();
}

void ModeratorToolsView::viewWillDisappear() {
    Tovik::getClient()->removeListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
}

// Rebuilds at once from a valid list; otherwise asks the hub for one and returns, and the rows
// follow when onEvent receives it. Does nothing when signed out or when the channel is offline.
void ModeratorToolsView::getChannelUsers() {
    const auto channel = boundChannel();
    if (!channel || !Tovik::getClient()->signedIn() || !channel->isOnline()) return;
    if (channel->connectedListValid()) {
        getUserLists();
    } else {
        Tovik::getClient()->getChannelConnectedUsersEx(channel->name().value_or(""));
    }
}

// Replaces all the rows: action entries are made afresh, user entries are taken from the channel,
// and the table is reloaded. Row numbers and cu entries from before a call do not hold after it.
// Without a channel the panel ends up empty.
void ModeratorToolsView::getUserLists() {
    // A chooser of durations open for the speaker stays open through a rebuild while he
    // is still the speaker: a profile or list that comes in meanwhile would close it
    // under the person's pointer.
    const int openChooserOf = indexOfCode(ModeratorToolMuteFor) >= 0   ? ModeratorToolMute
                              : indexOfCode(ModeratorToolBlockFor) >= 0 ? ModeratorToolBlock
                                                                        : 0;
    // Copied because lastTalkingUser_ is overwritten below. The open chooser is likewise looked up
    // before the rows are cleared, and while the user lists still match those rows.
    const std::string chooserSpeaker = lastTalkingUser_;
    arrayItems_.clear();
    cuBlockOriginal_ = cuMuteOriginal_ = cuBlockTime_ = cuMuteTime_ = nullptr;
    const auto channel = boundChannel();
    if (!channel) {
        lastTalkingUser_.clear();
        table_->reloadData();
        return;
    }
    // An author who has gone offline does not count as the speaker. The name is then empty, and
    // the block, mute, bounce and vote rows all fall away.
    const std::string author = channel->lastActiveAuthor().value_or("");
    lastTalkingUser_ = !author.empty() && channel->isUserOnline(author) ? author : std::string();
    arrayUntrusted_ = channel->getOnlineUntrustedUsers();
    arrayModerators_ = channel->getOnlineModerators();
    const auto moderators = ChannelUser::initWithName(SystemHelper::localize("menu_moderators"),
                                                      ModeratorToolTalkToModerators);
    const auto untrusted = ChannelUser::initWithName(SystemHelper::localize("label_untrusted_users"),
                                                     ModeratorToolMuteAllUntrusted);
    const std::string& speaker = lastTalkingUser_;
    if (!speaker.empty()) {
        const auto profiles = Tovik::getProfileList();
        // Rebuilds come with many events, so a profile is requested only if it is neither present
        // nor already asked for; otherwise each rebuild would send another request.
        if (profiles && !profiles->getUserProfile(speaker) && !profiles->profileWasRequested(speaker, 0))
            Tovik::getClient()->getUserProfileMetaData(speaker);
    }
    std::shared_ptr<ChannelUser> bounce;
    // Moderators and the channel's owner get no block, mute or bounce row. The cu entries then
    // stay null, which openChooser, closeChooser and closeChoosers test before they swap a row.
    if (!speaker.empty() && !channel->isUserModerator(speaker) &&
        !text::equalsIgnoreCase(speaker, channel->owner())) {
        const auto named = [&speaker](const char* key, int code) {
            return ChannelUser::initWithName(SystemHelper::localize(key, "%username%", speaker), code);
        };
        cuBlockOriginal_ = named("label_block_last_user", ModeratorToolBlock);
        // A speaker who is already muted gets the unmute row instead. Its code is drawn by
        // toolCell without a clock button, and openChooser turns it down.
        cuMuteOriginal_ = channel->isUserMutedEx(speaker) ? named("label_unmute_last_user", ModeratorToolUnmute)
                                                           : named("label_mute_last_user", ModeratorToolMute);
        // The chooser entries carry the same titles as the block and mute rows they stand in for,
        // so the title does not change when a row is swapped. The codes alone tell the two forms
        // apart.
        cuBlockTime_ = named("label_block_last_user", ModeratorToolBlockFor);
        cuMuteTime_ = named("label_mute_last_user", ModeratorToolMuteFor);
        bounce = named("label_bounce_last_user", ModeratorToolKick);
    }
    std::shared_ptr<ChannelUser> rate;
    const std::string vid = channel->lastActiveVid().value_or("");
    // Where isKurat holds, the speaker must be trusted or a moderator to get a vote row. In either
    // case the row also needs a lastActiveVid to vote on and an empty lastActiveSubchannel.
    const bool voiced = !channel->isKurat() || channel->isUserTrusted(speaker) || channel->isUserModerator(speaker);
    if (!speaker.empty() && !vid.empty() && channel->lastActiveSubchannel().value_or("").empty() && voiced)
        rate = ChannelUser::initWithName(SystemHelper::localize("rate_contact", "%contact%", speaker),
                                         ModeratorToolRate);

    // The pushes below fix the order on screen. Where isKurat holds, with a plain speaker who can
    // be rated, two moderators of whom one is the person himself, and three untrusted users, the
    // rows are 3 for the speaker, 1 vote, 2 for groups, 1 moderator and 3 untrusted: 10 in all,
    // with the moderators' group at row 4.
    if (cuBlockOriginal_ && cuMuteOriginal_ && bounce) arrayItems_ = {cuBlockOriginal_, cuMuteOriginal_, bounce};
    if (rate) arrayItems_.push_back(rate);
    arrayItems_.push_back(moderators);
    if (channel->isKurat()) arrayItems_.push_back(untrusted);
    for (const auto& user : arrayModerators_)
        if (!user->isMe()) arrayItems_.push_back(user);
    if (channel->isKurat()) arrayItems_.insert(arrayItems_.end(), arrayUntrusted_.begin(), arrayUntrusted_.end());
    // The chooser goes to the place its plain row has now, which may differ from before. If the
    // speaker was muted meanwhile, the mute row has become an unmute row, the look-up gives -1 and
    // the chooser closes. A row found here means the cu entries were made in this same call, so
    // the chooser entry is not null.
    if (const int row = openChooserOf ? indexOfCode(openChooserOf) : -1; row >= 0 && lastTalkingUser_ == chooserSpeaker)
        arrayItems_[static_cast<std::size_t>(row)] = openChooserOf == ModeratorToolBlock ? cuBlockTime_ : cuMuteTime_;
    table_->reloadData();
}

// ---- Rows -----------------------------------------------------------------------------------

std::shared_ptr<ChannelUser> ModeratorToolsView::rowAt(int64_t row) const {
    // Callers answer the null with an empty cell, a height of 0 or no action. The range is checked
    // before the cast, since a negative row turned into size_t would become a huge index.
    if (row < 0 || row >= static_cast<int64_t>(arrayItems_.size())) return nullptr;
    return arrayItems_[static_cast<std::size_t>(row)];
}

// User rows are passed over because their role bits could happen to equal a tool code. Gives -1
// when no action row has the code.
int ModeratorToolsView::indexOfCode(int code) const {
    for (std::size_t i = 0; i < arrayItems_.size(); ++i)
        if (!isUserRow(*arrayItems_[i]) && arrayItems_[i]->role() == code) return static_cast<int>(i);
    return -1;
}

// A user row is one of the channel's users read at the last rebuild; the action
// rows are made by the rebuild and are never among them.
bool ModeratorToolsView::isUserRow(const ChannelUser& row) const {
    // Compared by address, not by name or role: an action row may hold any text as its name, and
    // its code may look like a role.
    const auto same = [&row](const std::shared_ptr<ChannelUser>& user) { return user.get() == &row; };
    return std::any_of(arrayModerators_.begin(), arrayModerators_.end(), same) ||
           std::any_of(arrayUntrusted_.begin(), arrayUntrusted_.end(), same);
}

// Serves both for drawing a row and for measuring it in heightForRowAtIndexPath, so the height
// fits the text that is shown. A chooser shares its text with the plain row.
std::string ModeratorToolsView::detailOf(const ChannelUser& row) const {
    const auto channel = boundChannel();
    const std::string name = channel ? channel->name().value_or("") : std::string();
    if (isUserRow(row)) {
        // The order decides when several bits are set: someone who is both owner and admin reads
        // as owner, and a trusted user with neither bit reads as moderator.
        if (!ChannelUser::isTrusted(row.role())) return SystemHelper::localize("label_talk_to_untrusted");
        if (row.role() & ChannelRoleOwner) return SystemHelper::localize("label_talk_to_owner");
        if (row.role() & ChannelRoleAdmin) return SystemHelper::localize("label_talk_to_admin");
        return SystemHelper::localize("label_talk_to_moderator");
    }
    switch (row.role()) {
        case ModeratorToolTalkToModerators: return SystemHelper::localize("label_moderators_only");
        case ModeratorToolMuteAllUntrusted:
            return SystemHelper::localize(channel && channel->muteAllUntrusted() ? "detail_unmute_untrusted"
                                                                                 : "detail_mute_untrusted");
        case ModeratorToolBlock:
        case ModeratorToolBlockFor:
        case ModeratorToolKick:
            return SystemHelper::localize("label_block_last_user_detail", "%channelname%", name);
        case ModeratorToolMute:
        case ModeratorToolMuteFor:
        case ModeratorToolUnmute:
            return SystemHelper::localize("label_mute_last_user_detail", "%channelname%", name);
        // The vote row ends up here; voteCell writes the number of votes left as its detail
        // instead.
        default: return "";
    }
}

int64_t ModeratorToolsView::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(arrayItems_.size());
}

std::shared_ptr<kit::ui::TableViewCell> ModeratorToolsView::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                  kit::ui::IndexPath indexPath) {
    const auto item = rowAt(indexPath.row);
    if (!item) {
        TLOG_DEBUG("[MTTV] tableView:cellForRowAtIndexPath: indexPath.row >= arrayItems.count!");
        // The table has to be given a cell even for a row that is no longer there, so it gets an
        // empty one.
        return std::make_shared<ModeratorToolsTableViewCell>();
    }
    const int row = static_cast<int>(indexPath.row);
    if (!isUserRow(*item) && isSpeakerDurationRow(item->role())) return durationCell(table, row, *item);
    if (!isUserRow(*item) && item->role() == ModeratorToolRate) return voteCell(table, row, *item);
    return toolCell(table, *item);
}

// Draws both forms of a block or mute row. The plain form has a clock button that opens the
// chooser; the chooser has a back arrow and shows the extra part with the duration buttons. Texts
// and pictures are the same in both.
std::shared_ptr<kit::ui::TableViewCell> ModeratorToolsView::durationCell(kit::ui::TableView& table, int row,
                                                                         const ChannelUser& item) {
    using Cell = ModeratorSelectionTableViewCell;
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<Cell>(Cell::kNibName);
    cell->profileMode();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->labelTitle->text = item.name();
    cell->accessibilityLabel = item.name();
    cell->setDetailText(detailOf(item));
    showPicture(*cell->imageLeft, lastTalkingUser_);
    cell->hideDisclosure(false);
    cell->buttonRight->tag = row;
    const int code = item.role();
    const bool chooser = code == ModeratorToolMuteFor || code == ModeratorToolBlockFor;
    const bool mute = code == ModeratorToolMute || code == ModeratorToolMuteFor;
    cell->buttonRight->setImage(ThemeSettings::imageNamed(chooser ? "back_arrow.png" : "map_time.png"),
                                kit::ui::ControlState::Normal);
    cell->buttonRight->accessibilityLabel = SystemHelper::localize(chooser ? "voice_over_close_duration"
                                                                   : mute  ? "menu_mute_duration"
                                                                           : "menu_block_duration");
    cell->imageActivity->hidden = false;
    cell->imageActivity->image = ThemeSettings::imageNamed(mute ? "channel_mute.png" : "block_user.png");
    // Held weakly: the panel owns the table and the table its cells, so a strong pointer inside a
    // button's handler would keep the panel alive in a cycle.
    const std::weak_ptr<ModeratorToolsView> weak = std::dynamic_pointer_cast<ModeratorToolsView>(shared_from_this());
    // The row number is fixed when the cell is filled. openChooser and closeChooser look again at
    // the code in that place, so a press does nothing if a row of another kind has moved there.
    cell->buttonRight->addTarget(
        [weak, row, chooser] {
            if (const auto panel = weak.lock()) chooser ? panel->closeChooser(row) : panel->openChooser(row);
        },
        kit::ui::ControlEvent::TouchUpInside);
    cell->hideExtra(!chooser);
    if (chooser) {
        for (const auto& button : cell->arrayButtons) {
            // The button's tag, not its place in arrayButtons, is the index that chooseDuration
            // uses to look up the seconds.
            const int index = button->tag;
            button->addTarget(
                [weak, code, index] {
                    if (const auto panel = weak.lock()) panel->chooseDuration(code, index);
                },
                kit::ui::ControlEvent::TouchUpInside);
        }
    }
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ModeratorToolsView::voteCell(kit::ui::TableView& table, int row,
                                                                     const ChannelUser& item) {
    auto cell = std::dynamic_pointer_cast<VoteTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VoteTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<VoteTableViewCell>(VoteTableViewCell::kNibName);
    cell->placeAsToolPanelRow();
    const auto channel = boundChannel();
    cell->labelTitle->text = item.name();
    cell->delegate = std::dynamic_pointer_cast<VoteCellDelegate>(shared_from_this());
    // voteTableViewCell reads the tag back to check that the row still exists.
    cell->tag = row;
    const int votesLeft = channel ? channel->votesLeft() : 0;
    cell->labelDetail->text = SystemHelper::localize("votes_left", "%count%", fmt::format("{}", votesLeft));
    const int state = message_vote::state(channel ? channel->lastActiveVid().value_or("") : "", true);
    // A vote already given is shown before the votes left are looked at. With state 1 and 0 votes
    // left, like stays marked; with neither state and 0 left, the buttons are disabled; with
    // neither and 3 left, both are shown unmarked.
    if (state == 1 || state == 2) {
        cell->setButtonLikeSelected(state == 1);
        cell->setButtonUnlikeSelected(state == 2);
    } else if (votesLeft > 0) {
        cell->setButtonLikeSelected(false);
        cell->setButtonUnlikeSelected(false);
    } else {
        cell->setVoteButtonsDisabled();
    }
    // The speaker's picture when his profile lets it show, else the placeholder the
    // other rows show: an empty tile read as a blank picture.
    const auto profiles = Tovik::getProfileList();
    const auto profile = profiles ? profiles->getUserProfile(lastTalkingUser_) : nullptr;
    // An empty name makes showPicture fall back to the placeholder.
    showPicture(*cell->imageProfile, profile && profile->showPicture() ? lastTalkingUser_ : std::string());
    return cell;
}

// Draws the user rows and the action rows that have neither a clock nor vote buttons. The cell may
// be a reused one that still shows its last row, so each path below has to set the title, both
// images and the accessibility label.
std::shared_ptr<kit::ui::TableViewCell> ModeratorToolsView::toolCell(kit::ui::TableView& table,
                                                                     const ChannelUser& item) {
    using Cell = ModeratorToolsTableViewCell;
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<Cell>(Cell::kNibName);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->contactName = item.name();
    cell->labelDetailText->text = detailOf(item);
    const auto channel = boundChannel();
    const auto image = [](const char* name) { return ThemeSettings::imageNamed(name); };
    if (isUserRow(item)) {
        cell->labelTitleText->text = item.name();
        showPicture(*cell->imageProfile, item.name());
        const int role = item.role();
        // For untrusted users the icon tells muted from unmuted; for trusted ones it shows the
        // highest role, owner before admin before moderator, in the same order as detailOf.
        const char* status = !ChannelUser::isTrusted(role)
                                 ? (channel && channel->isUserMutedEx(item.name()) ? "channel_mute.png"
                                                                                   : "untrusted.png")
                             : role & ChannelRoleOwner ? "owner.png"
                             : role & ChannelRoleAdmin ? "admin.png"
                                                       : "moderator.png";
        cell->imageStatus->image = image(status);
        const auto profiles = Tovik::getProfileList();
        // A missing profile is fetched when the row is drawn, so users whose rows are not
        // displayed cost no request. It depends on the setting to show all pictures, unlike the
        // speaker's profile, which getUserLists requests regardless.
        if (profiles && !profiles->getUserProfile(item.name()) && TovikConfig::get()->showAllPictures() &&
            !profiles->profileWasRequested(item.name(), 0) && !Version::isMesh())
            Tovik::getClient()->getUserProfileMetaData(item.name());
        cell->accessibilityLabel = item.name();
        return cell;
    }
    // The row offers the opposite of the present state: while all untrusted users are muted, its
    // title and icon are those for unmuting.
    const bool muteAll = channel && channel->muteAllUntrusted();
    switch (item.role()) {
        case ModeratorToolMuteAllUntrusted:
            cell->labelTitleText->text =
                SystemHelper::localize(muteAll ? "label_unmute_untrusted" : "label_mute_untrusted");
            cell->imageProfile->image = image("ChannelPlaceholder.png");
            cell->imageStatus->image = image(muteAll ? "speaker_on.png" : "speaker_off.png");
            break;
        case ModeratorToolKick:
        case ModeratorToolUnmute:
            cell->labelTitleText->text = item.name();
            showPicture(*cell->imageProfile, lastTalkingUser_);
            cell->imageStatus->image = image(item.role() == ModeratorToolKick ? "bounce.png" : "channel_unmute.png");
            break;
        // The row for talking to the moderators as a group comes here.
        default:
            cell->labelTitleText->text = item.name();
            cell->imageProfile->image = image("ChannelPlaceholder.png");
            cell->imageStatus->image = image("moderator.png");
            break;
    }
    cell->accessibilityLabel = cell->labelTitleText->text;
    return cell;
}

// Heights are worked out from the entry alone, without a cell, so they have to follow the same
// split into kinds as cellForRowAtIndexPath. A row that is not there gets 0.
std::optional<double> ModeratorToolsView::heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto item = rowAt(indexPath.row);
    if (!item) {
        TLOG_DEBUG("[MTTV] tableView:heightForRowAtIndexPath: indexPath.row >= arrayItems.count!");
        return 0;
    }
    // On a screen 375 wide, a block or mute row measures its detail within 285 and is at most 36 +
    // 20 = 56 high. A user or group row measures within 325 and is at most 36 + 38 = 74. The vote
    // row does not go below VoteTableViewCell::kRowHeight.
    const double width = kit::Screen::bounds().width();
    if (!isUserRow(*item)) {
        switch (item->role()) {
            case ModeratorToolMuteFor:
            case ModeratorToolBlockFor: return kChooserHeight;
            case ModeratorToolBlock:
            case ModeratorToolMute: return 36 + detailHeight(detailOf(*item), width - 90, 20);
            case ModeratorToolRate: {
                const auto channel = boundChannel();
                const std::string left = SystemHelper::localize(
                    "votes_left", "%count%", fmt::format("{}", channel ? channel->votesLeft() : 0));
                return std::max(36 + detailHeight(left, width - 120, 20), VoteTableViewCell::kRowHeight);
            }
            default: break;
        }
    }
    return 36 + detailHeight(detailOf(*item), width - 50, 38);
}

std::shared_ptr<kit::ui::View> ModeratorToolsView::viewForFooterInSection(kit::ui::TableView&, int64_t) {
    return std::make_shared<kit::ui::View>();
}

// ModeratorToolsTableViewCell clears its backgrounds when loaded and before reuse, so the group
// colour is put on here, when the cell is about to be shown.
void ModeratorToolsView::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) {
    cell.backgroundColor = groupBackground();
    cell.contentView->backgroundColor = groupBackground();
}

// ---- Picking, choosers, votes -----------------------------------------------------------------

void ModeratorToolsView::closeChoosers() {
    // Taken by reference, so that the assignments replace the entry in arrayItems_ itself and not
    // a copy of the pointer.
    for (auto& item : arrayItems_) {
        if (isUserRow(*item)) continue;
        if (item->role() == ModeratorToolBlockFor && cuBlockOriginal_) item = cuBlockOriginal_;
        if (item->role() == ModeratorToolMuteFor && cuMuteOriginal_) item = cuMuteOriginal_;
    }
}

void ModeratorToolsView::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto item = rowAt(indexPath.row);
    if (!item) {
        TLOG_DEBUG("[MTTV] tableView:didSelectRowAtIndexPath: indexPath.row >= arrayItems.count!");
        return;
    }
    const int row = static_cast<int>(indexPath.row);
    const bool user = isUserRow(*item);
    // A tap on an open chooser closes it and is not reported; its choices are made with the
    // duration buttons.
    if (!user && (item->role() == ModeratorToolMuteFor || item->role() == ModeratorToolBlockFor)) {
        closeChooser(row);
        return;
    }
    closeChoosers();
    // A user's role bits are turned into one of two codes here, since the delegate is given tool
    // codes and not roles.
    const int code = user ? (ChannelUser::isTrusted(item->role()) ? ModeratorToolTalkToStaffUser
                                                                   : ModeratorToolTalkToUntrustedUser)
                          : item->role();
    // Another test on the order of the enum. For action codes from ModeratorToolBlock upwards the
    // delegate gets the speaker's name, because name() of such an entry is the localized title and
    // not a user.
    const bool onSpeaker = !user && code >= ModeratorToolBlock;
    // The -1 says that no duration was chosen. item is a shared pointer of its own, so it outlives
    // a rebuild that the delegate may set off.
    report(onSpeaker ? lastTalkingUser_ : item->name(), code, -1);
}

// Swaps the plain block or mute row for its chooser. A row of any other kind is left alone, so a
// late press on the clock button is harmless to the list.
void ModeratorToolsView::openChooser(int row) {
    const auto item = rowAt(row);
    if (!item || isUserRow(*item)) return;
    const bool block = item->role() == ModeratorToolBlock;
    if (!block && item->role() != ModeratorToolMute) return;
    const auto chooser = block ? cuBlockTime_ : cuMuteTime_;
    if (!chooser) return;
    // Keeps to one open chooser at a time. With the mute chooser open at row 1, opening block at
    // row 0 puts cuBlockTime_ in row 0 and cuMuteOriginal_ back in row 1, and both rows are
    // reloaded.
    const int other = indexOfCode(block ? ModeratorToolMuteFor : ModeratorToolBlockFor);
    arrayItems_[static_cast<std::size_t>(row)] = chooser;
    std::vector<kit::ui::IndexPath> changed{{0, row}};
    const auto& otherOriginal = block ? cuMuteOriginal_ : cuBlockOriginal_;
    if (other >= 0 && otherOriginal) {
        arrayItems_[static_cast<std::size_t>(other)] = otherOriginal;
        changed.push_back({0, other});
    }
    table_->reloadRowsAtIndexPaths(changed);
}

// Puts the plain entry back in the same place. Rows that are not choosers give a null original and
// nothing happens, so the call may be repeated.
void ModeratorToolsView::closeChooser(int row) {
    const auto item = rowAt(row);
    if (!item || isUserRow(*item)) return;
    const auto original = item->role() == ModeratorToolMuteFor    ? cuMuteOriginal_
                          : item->role() == ModeratorToolBlockFor ? cuBlockOriginal_
                                                                  : nullptr;
    if (!original) return;
    arrayItems_[static_cast<std::size_t>(row)] = original;
    table_->reloadRowsAtIndexPaths({{0, row}});
}

void ModeratorToolsView::chooseDuration(int chooserCode, int index) {
    // An index without a matching entry in ModerationDurations is dropped before the array is
    // read.
    if (index < 0 || index >= static_cast<int>(kDurationButtons)) return;
    const double seconds = ModerationDurations[static_cast<std::size_t>(index)];
    if (chooserCode == ModeratorToolMuteFor) {
        TLOG_DEBUG("[MTTV] mute duration: {:f}", seconds);
    } else {
        TLOG_DEBUG("[MTTV] block duration: {:f}", seconds);
    }
    // Reported with the chooser's own code, ModeratorToolMuteFor or ModeratorToolBlockFor, so the
    // delegate can tell a timed action from the plain one, which comes with -1.
    report(lastTalkingUser_, chooserCode, seconds);
}

void ModeratorToolsView::report(const std::string& user, int code, double duration) {
    if (const auto told = delegate()) told->moderatorToolsView(*this, user, code, duration);
}

void ModeratorToolsView::voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                                           const std::shared_ptr<void>&) {
    TLOG_DEBUG("[MTV] createRightButtons - (right).");
    const auto channel = boundChannel();
    if (!rowAt(cell.tag) || !channel) return;
    const std::string vid = channel->lastActiveVid().value_or("");
    // A press on the picture, or a speaker without a current vid, sends no vote, but the row is
    // still reported below.
    if (!vid.empty() && action != VoteCellAction::Profile) {
        if (action == VoteCellAction::Like) {
            TLOG_DEBUG("[MTV] swipe button selection: Like");
        } else {
            TLOG_DEBUG("[MTV] swipe button selection: Unlike");
        }
        // The word sent depends on the vote already given as well as on the button, so the state
        // is read again at the press. The marks on the buttons follow when a rebuild fills the
        // cell anew.
        Tovik::getClient()->channelVote(channel->name().value_or(""), vid,
                                        message_vote::word(action, message_vote::state(vid, true)));
    }
    report(lastTalkingUser_, ModeratorToolRate, -1);
}

// ---- Events ---------------------------------------------------------------------------------

void ModeratorToolsView::onEvent(const std::shared_ptr<const Event>& event) {
    const auto channel = boundChannel();
    if (!channel) return;
    const std::string name = channel->name().value_or("");
    switch (event->type()) {
        // These events do not name a channel that is checked here, so they rebuild the rows
        // whatever they are about.
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_PROFILELIST_UPATED:
        case EVENT_VOTE: getUserLists(); break;
        case EVENT_MESSAGE_STATE_CHANGED: {
            const auto& messages = Tovik::getClient()->getMessageManager();
            const auto incoming = messages ? messages->getIncomingContact() : nullptr;
            // A change in the message state matters only when the incoming contact is this
            // channel, since it may bring a new last speaker.
            if (incoming && incoming->equals(channel_)) getUserLists();
            break;
        }
        case EVENT_CHANNEL_USERS_RECEIVED: {
            const auto users = std::dynamic_pointer_cast<const ChannelUsersEvent>(event);
            const auto about = users ? users->channel() : nullptr;
            if (!about || !text::equalsIgnoreCase(name, about->name())) break;
            // A list that arrives without being valid leads back to getChannelUsers, which asks
            // again unless the bound channel has a valid list by now.
            if (!users->connectedListValid()) {
                getChannelUsers();
            } else if (about->onlineCount() > 0) {
                // The contact list's object for the channel takes the place of the bound one
                // before the rebuild, because getUserLists reads users from channel_. If the list
                // has none, the present object stays. An answer with nobody online leaves the rows
                // as they are.
                const auto list = Tovik::getContactList();
                if (const auto listed = list ? std::dynamic_pointer_cast<Channel>(
                                                   list->getContact(name, channel->cType()))
                                             : nullptr)
                    channel_ = listed;
                getUserLists();
            }
            break;
        }
        case EVENT_CHANNEL_USERS_CHANGED:
            // The event carries just the channel's name, compared without regard to case, so the
            // users themselves have to be read or asked for.
            if (text::equalsIgnoreCase(name, event->eventDataAs<std::string>())) getChannelUsers();
            break;
        case EVENT_CONTACTS_CHANGED: {
            const auto changed = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
            if (!changed || !changed->containsContact(channel_)) break;
            TLOG_DEBUG("[CUVC]: EVENT_CONTACT_CHANGED: channel changed");
            // A valid list is shown even when the channel is offline; getChannelUsers would return
            // without a rebuild in that case.
            if (channel->connectedListValid()) {
                getUserLists();
            } else {
                getChannelUsers();
            }
            break;
        }
        default: break;
    }
}

}  // namespace tovik
