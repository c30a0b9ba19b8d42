/*
 * Shows a menu of moderation choices as a table and hands the picked one to a delegate.
 * setArrayRows supplies the rows, and viewWillAppear then remembers the mute and block rows, whose
 * clock button swaps them in place for a duration chooser and back. Between viewDidAppear and
 * viewWillDisappear hub events refresh the vote rows. Taps, chosen durations and votes end in
 * handBack. The rows are guarded by rowsLock_; cells and actions work on copies from rowAt, so the
 * lock is not held while the table or the delegate runs.
 */
#include "ui/moderation/ModeratorToolSelectionView.h"

#include <algorithm>

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/Conversation.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/DarkPanelRows.h"
#include "ui/moderation/MessageVote.h"
#include "ui/moderation/ModerationDurations.h"
#include "ui/moderation/ModeratorSelectionTableViewCell.h"

namespace tovik {

namespace {

// The height of the template cell's one-line detail, which a longer detail adds to.
constexpr double kOneLineDetail = 16;

// These two types are drawn by voteCell, all others by plainCell.
bool isVoteRow(int type) { return type == MenuRowRate || type == MenuRowRateImage; }

// The placeholder stands in while the picture loads, and stays for an empty name, a missing
// profile, an empty address or a profile with showPicture() off. The view must be owned by a
// shared_ptr, as the loader is given one.
void showPicture(kit::ui::ImageView& view, const std::string& user) {
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    const auto profiles = Tovik::getProfileList();
    const auto profile = profiles && !user.empty() ? profiles->getUserProfile(user) : nullptr;
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture()) {
        kit::ui::ImageLoading::setImageWithURL(
            std::static_pointer_cast<kit::ui::ImageView>(view.shared_from_this()), profile->pictureThumbnailUrl(),
            placeholder);
    } else {
        view.image = placeholder;
    }
}

}  // namespace

// The two chooser rows are made once here and copied into the list when a chooser opens. The table
// is not hooked up yet, because shared_from_this cannot be used in a constructor; ensureSetUp does
// that later.
ModeratorToolSelectionView::ModeratorToolSelectionView()
    : mtseMuteTime_(SystemHelper::localize("menu_channel_mute"), SystemHelper::localize("select_duration"),
                    "channel_mute.png", "back_arrow.png", MenuRowMuteTime),
      mtseBlockTime_(SystemHelper::localize("menu_block_user"), SystemHelper::localize("select_duration"),
                     "block_user.png", "back_arrow.png", MenuRowBlockTime) {
    const double width = kit::Screen::bounds().width();
    table_->setFrame({0, 0, width, 0});
    table_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    table_->backgroundColor = kit::Color::clearColor();
    table_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table_->separatorColor = ThemeSettings::getTableSeparatorColor();
    table_->separatorInset = {0, 0, 0, 0};
    auto header = std::make_shared<kit::ui::ImageView>();
    header->setFrame({0, 0, width, kHeaderHeight});
    header->image = ThemeSettings::imageNamed("menu_up.png");
    // Its rounded corners kept across the menu's whole width.
    header->capInsets = kit::EdgeInsets{0, 10, 0, 10};
    tableHeader_ = header;
    table_->tableHeaderView = tableHeader_;
}

// Clears the table's links to this panel, in case something else still holds the table.
ModeratorToolSelectionView::~ModeratorToolSelectionView() {
    table_->dataSource.reset();
    table_->setDelegate(nullptr);
}

// The frame follows the panel's bounds at each call; the rest runs once. Callers invoke it before
// reloadData, so that the data source is set and the cells are registered when the table asks for
// rows.
void ModeratorToolSelectionView::ensureSetUp() {
    table_->setFrame(bounds());
    if (setUp_) return;
    setUp_ = true;
    // Only once the panel is owned can its table know it as its superview.
    addSubview(table_);
    ModeratorSelectionTableViewCell::registerNib();
    VoteTableViewCell::registerNib();
    const auto self = std::dynamic_pointer_cast<ModeratorToolSelectionView>(shared_from_this());
    table_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self);
    table_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self));
}

// To be called before viewWillAppear, which picks the mute and block originals out of these rows.
void ModeratorToolSelectionView::setArrayRows(std::vector<ModeratorToolsSelectionEntry> rows) {
    {
        std::lock_guard hold(rowsLock_);
        arrayRows_ = std::move(rows);
    }
    // An index into the old rows means nothing for the new ones; -1 stands for no selection.
    selection_ = -1;
    ensureSetUp();
    // Outside the lock's scope, since the table may ask for the row count, which takes rowsLock_
    // again.
    table_->reloadData();
}

std::vector<ModeratorToolsSelectionEntry> ModeratorToolSelectionView::rows() {
    std::lock_guard hold(rowsLock_);
    return arrayRows_;
}

// Returns a copy that stays good after the lock is released. A position outside the list gives
// nullopt, which callers meet when a cell or a button refers to a row that has gone.
std::optional<ModeratorToolsSelectionEntry> ModeratorToolSelectionView::rowAt(int64_t row) {
    std::lock_guard hold(rowsLock_);
    if (row < 0 || row >= static_cast<int64_t>(arrayRows_.size())) return std::nullopt;
    return arrayRows_[static_cast<std::size_t>(row)];
}

// The first row of the type counts; -1 means there is none. Rows are sought this way because
// onEvent may insert one in front and shift the positions.
int ModeratorToolSelectionView::indexForType(int type) {
    std::lock_guard hold(rowsLock_);
    for (std::size_t i = 0; i < arrayRows_.size(); ++i)
        if (arrayRows_[i].type() == type) return static_cast<int>(i);
    return -1;
}

void ModeratorToolSelectionView::viewWillAppear() {
    {
        std::lock_guard hold(rowsLock_);
        // Forgotten first, so that a list without such a row does not keep the one from an earlier
        // showing. The first row of each type is taken.
        mtseMuteOriginal_.reset();
        mtseBlockOriginal_.reset();
        for (const auto& row : arrayRows_) {
            if (row.type() == MenuRowMute && !mtseMuteOriginal_) mtseMuteOriginal_ = row;
            if (row.type() == MenuRowBlock && !mtseBlockOriginal_) mtseBlockOriginal_ = row;
        }
    }
    // Without its original a chooser can be neither closed nor used: closeChooser and
    // chooseDuration return without effect.
    if (!mtseMuteOriginal_) TLOG_INFO("[MTSV] missing Prohibit Talking (ok if user already muted)");
    if (!mtseBlockOriginal_) TLOG_ERROR("[MTSV] missing Block User");
    ensureSetUp();
    table_->reloadData();
}

void ModeratorToolSelectionView::viewDidAppear() {
    ensureSetUp();
    Tovik::getClient()->addListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
    // A template that measures details and is not shown as a row. Until it is loaded
    // heightForRowAtIndexPath gives the base heights, so the reload after it lets the long details
    // have their room.
    if (!dimCell_) dimCell_ = kit::ui::NibRegistry::load<ModeratorSelectionTableViewCell>(
                       ModeratorSelectionTableViewCell::kNibName);
    table_->reloadData();
}

void ModeratorToolSelectionView::viewWillDisappear() {
    // Balances the addListener in viewDidAppear.
    Tovik::getClient()->removeListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
}

void ModeratorToolSelectionView::removeTableHeader() {
    tableHeader_ = nullptr;
    table_->tableHeaderView = nullptr;
    table_->reloadData();
}

// Null when there is no contact or when it is not a channel; callers check for that.
std::shared_ptr<Channel> ModeratorToolSelectionView::channel() const {
    return std::dynamic_pointer_cast<Channel>(channel_);
}

// With 3 votes left "%count%" becomes "3"; without a channel it becomes "0".
std::string ModeratorToolSelectionView::votesLeftText() const {
    const auto shown = channel();
    return SystemHelper::localize("votes_left", "%count%", fmt::format("{}", shown ? shown->votesLeft() : 0));
}

// ---- Rows -----------------------------------------------------------------------------------

int64_t ModeratorToolSelectionView::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard hold(rowsLock_);
    return static_cast<int64_t>(arrayRows_.size());
}

std::shared_ptr<kit::ui::TableViewCell> ModeratorToolSelectionView::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto entry = rowAt(indexPath.row);
    // A row that has gone gets a blank cell, as the table needs one in any case.
    if (!entry) return std::make_shared<ModeratorSelectionTableViewCell>();
    const int row = static_cast<int>(indexPath.row);
    return isVoteRow(entry->type()) ? voteCell(table, row, *entry) : plainCell(table, row, *entry);
}

std::shared_ptr<kit::ui::TableViewCell> ModeratorToolSelectionView::plainCell(
    kit::ui::TableView& table, int row, const ModeratorToolsSelectionEntry& entry) {
    using Cell = ModeratorSelectionTableViewCell;
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<Cell>(Cell::kNibName);
    if (useDarkTheme_) cell->setDark();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->labelTitle->text = entry.title();
    cell->accessibilityLabel = entry.title();
    // A title without a detail may wrap over several lines; above a detail it keeps to one.
    cell->labelTitle->numberOfLines = entry.detail().empty() ? 0 : 1;
    // A reused cell still holds the last row's detail, which an entry without one would otherwise
    // show.
    cell->labelDetail->text.clear();
    if (!entry.detail().empty()) cell->setDetailText(entry.detail());
    cell->imageLeft->image =
        entry.imageNameLeft().empty() ? nullptr : ThemeSettings::imageNamed(entry.imageNameLeft());
    cell->hideDisclosure(entry.imageNameDisclosure().empty());
    // Weak because the panel owns the table, the table its cells and the cells these actions: a
    // strong pointer would close the circle and keep the panel alive.
    const std::weak_ptr<ModeratorToolSelectionView> weak =
        std::dynamic_pointer_cast<ModeratorToolSelectionView>(shared_from_this());
    if (!entry.imageNameDisclosure().empty()) {
        auto& button = *cell->buttonRight;
        button.setImage(ThemeSettings::imageNamed(entry.imageNameDisclosure()), kit::ui::ControlState::Normal);
        button.tag = row;
        // A block row's button is labelled "menu_block_duration" and opens the chooser, while the
        // chooser's own button is labelled "voice_over_close_duration" and closes it. Other types
        // get the image but neither label nor action.
        const int type = entry.type();
        const char* label = type == MenuRowMuteTime || type == MenuRowBlockTime ? "voice_over_close_duration"
                            : type == MenuRowBlock                             ? "menu_block_duration"
                            : type == MenuRowMute                              ? "menu_mute_duration"
                                                                               : nullptr;
        if (label) {
            button.accessibilityLabel = SystemHelper::localize(label);
            const bool chooser = type == MenuRowMuteTime || type == MenuRowBlockTime;
            // The action keeps the row number from when the cell was filled. onEvent therefore
            // ends its changes with a full reload, and openChooser and closeChooser look at the
            // row's type again.
            button.addTarget(
                [weak, row, chooser] {
                    if (const auto panel = weak.lock()) chooser ? panel->closeChooser(row) : panel->openChooser(row);
                },
                kit::ui::ControlEvent::TouchUpInside);
        }
    }
    if (entry.type() == MenuRowMuteTime || entry.type() == MenuRowBlockTime) {
        // reset hides the duration buttons at each reuse, so a chooser has to show them again.
        cell->hideExtra(false);
        const int chooser = entry.type();
        for (const auto& button : cell->arrayButtons) {
            const int index = button->tag;
            // Carries the chooser's type and not its row, so the choice stays right even if the
            // row moves.
            button->addTarget(
                [weak, chooser, index] {
                    if (const auto panel = weak.lock()) panel->chooseDuration(chooser, index);
                },
                kit::ui::ControlEvent::TouchUpInside);
        }
    }
    // Plain rows have no small icon, so the title starts right after the left image.
    cell->hideActivity();
    return cell;
}

// A MenuRowRate row is about the channel's last active message, whose id is read anew at each call
// as it changes with the talk. A MenuRowRateImage row carries its own id. Without a channel the
// rate row's id is empty.
std::string ModeratorToolSelectionView::voteIdOf(const ModeratorToolsSelectionEntry& entry) const {
    if (entry.type() != MenuRowRate) return entry.vid();
    const auto shown = channel();
    return shown ? shown->lastActiveVid().value_or("") : std::string();
}

std::shared_ptr<kit::ui::TableViewCell> ModeratorToolSelectionView::voteCell(
    kit::ui::TableView& table, int row, const ModeratorToolsSelectionEntry& entry) {
    auto cell = std::dynamic_pointer_cast<VoteTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VoteTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<VoteTableViewCell>(VoteTableViewCell::kNibName);
    if (useDarkTheme_) cell->setDark();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    if (!entry.imageNameLeft().empty()) cell->imageTitle->image = ThemeSettings::imageNamed(entry.imageNameLeft());
    cell->labelTitle->text = entry.title();
    cell->delegate = std::dynamic_pointer_cast<VoteCellDelegate>(shared_from_this());
    // voteTableViewCell finds the entry again by this tag.
    cell->tag = row;
    // The default text; the branches below replace it when the message itself rules out a vote.
    cell->labelDetail->text = votesLeftText();

    const std::string vid = voteIdOf(entry);
    const auto item = message_vote::historyItem(vid);
    // A channel's last message without a history entry is known only by its vote
    // record, which keeps no author or time: it counts as heard and fresh.
    const bool incoming = item ? item->isIncoming() : entry.type() == MenuRowRate;
    // An entry without a time is counted from 0, so its age is the whole current stamp.
    const double age = item ? History::datestamp() - item->getTimestamp().value_or(0) : 0;
    const int state = message_vote::state(vid, entry.type() == MenuRowRate);
    const auto shown = channel();
    // The order of the tests matters. An own or too old message comes first, as nothing else can
    // make it votable. A vote already given comes before the count of votes left: with 0 left and
    // state 1 the like stays selected and the buttons stay enabled, while with 0 left and no vote
    // they are disabled.
    if (!incoming) {
        cell->labelDetail->text = SystemHelper::localize("no_voting_mesage_own");
        cell->setVoteButtonsDisabled();
    } else if (age > kVoteAgeSeconds) {
        cell->labelDetail->text = SystemHelper::localize("no_voting_mesage_too_old");
        cell->setVoteButtonsDisabled();
    } else if (state == 1) {
        cell->setButtonLikeSelected(true);
        cell->setButtonUnlikeSelected(false);
    } else if (state == 2) {
        cell->setButtonLikeSelected(false);
        cell->setButtonUnlikeSelected(true);
    } else if (shown && shown->votesLeft() > 0) {
        // Both are cleared because a reused cell may still show another message's vote.
        cell->setButtonLikeSelected(false);
        cell->setButtonUnlikeSelected(false);
    } else {
        // No votes left or no channel; the detail goes on showing the count.
        cell->setVoteButtonsDisabled();
    }
    // The rate row shows the last active author's picture, the image row that of the contact named
    // in its entry. An empty name leads to the placeholder.
    const std::string author = entry.type() == MenuRowRate
                                   ? (shown ? shown->lastActiveAuthor().value_or("") : std::string())
                                   : entry.contactName();
    showPicture(*cell->imageProfile, author);
    return cell;
}

std::optional<double> ModeratorToolSelectionView::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                          kit::ui::IndexPath indexPath) {
    const auto entry = rowAt(indexPath.row);
    if (!entry) return 0;
    const bool chooser = entry->type() == MenuRowMuteTime || entry->type() == MenuRowBlockTime;
    // A chooser is higher by the room its duration buttons take under the detail.
    double height = chooser ? 80 : 40;
    if (!entry->detail().empty() && dimCell_) {
        if (chooser) {
            const double h = dimCell_->getDetailHeight(entry->detail());
            // A detail measured at 32 makes the chooser 32 - 16 + 85 = 101 high; one of 16 or less
            // leaves it at 80.
            if (h > kOneLineDetail) height = h - kOneLineDetail + 85;
        } else {
            // A short detail does not take the row below 40.
            height = std::max(height, dimCell_->rowHeightForDetail(entry->detail()));
        }
    }
    // A vote row of the base height counts as 46 and then grows to VoteTableViewCell::kRowHeight
    // if that is more.
    if (isVoteRow(entry->type())) height = std::max(height + 6, VoteTableViewCell::kRowHeight);
    return height;
}

std::shared_ptr<kit::ui::View> ModeratorToolSelectionView::viewForFooterInSection(kit::ui::TableView&, int64_t) {
    return std::make_shared<kit::ui::View>();
}

void ModeratorToolSelectionView::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                                 kit::ui::IndexPath indexPath) {
    const auto background =
        useDarkTheme_ ? darkPanelRowColor()
                      : ThemeSettings::getTableGroupBackgroundColor().value_or(
                            ThemeSettings::getDefaultTableGroupBackgroundColor());
    // The content view lies over the cell, so both need the colour.
    cell.backgroundColor = background;
    cell.contentView->backgroundColor = background;
    if (useDarkTheme_) cell.selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    const auto entry = rowAt(indexPath.row);
    // Null for a vote cell, whose detail is set by voteCell and must not be overwritten with the
    // entry's.
    auto* plain = dynamic_cast<ModeratorSelectionTableViewCell*>(&cell);
    if (entry && plain && !entry->detail().empty()) plain->setDetailText(entry->detail());
}

// ---- Picking, choosers, votes ---------------------------------------------------------------------

void ModeratorToolSelectionView::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto entry = rowAt(indexPath.row);
    if (!entry) return;
    selection_ = static_cast<int>(indexPath.row);
    // A tap anywhere on an open chooser closes it, as its back button does, and nothing goes to
    // the delegate.
    if (entry->type() == MenuRowMuteTime || entry->type() == MenuRowBlockTime) {
        closeChooser(selection_);
        return;
    }
    handBack(*entry);
}

// Changes the list only; the caller reloads the row afterwards, when the lock is free again. A
// position outside the list is ignored.
void ModeratorToolSelectionView::replaceRow(int row, const ModeratorToolsSelectionEntry& entry) {
    std::lock_guard hold(rowsLock_);
    if (row >= 0 && row < static_cast<int>(arrayRows_.size())) arrayRows_[static_cast<std::size_t>(row)] = entry;
}

void ModeratorToolSelectionView::reloadRow(int row) { table_->reloadRowsAtIndexPaths({{0, row}}); }

// Keeps at most one chooser open. With the block chooser open in row 2 and the mute row in row 4,
// the mute clock turns row 4 into the mute chooser and row 2 back into the block row.
void ModeratorToolSelectionView::openChooser(int row) {
    const auto entry = rowAt(row);
    // The row number comes from an action attached earlier, so the type is checked before anything
    // is swapped.
    if (!entry || (entry->type() != MenuRowMute && entry->type() != MenuRowBlock)) return;
    const bool mute = entry->type() == MenuRowMute;
    const int other = indexForType(mute ? MenuRowBlockTime : MenuRowMuteTime);
    replaceRow(row, mute ? mtseMuteTime_ : mtseBlockTime_);
    const auto& otherOriginal = mute ? mtseBlockOriginal_ : mtseMuteOriginal_;
    // The other chooser can be put back only when viewWillAppear found its original row.
    if (other >= 0 && otherOriginal) {
        replaceRow(other, *otherOriginal);
        reloadRow(other);
    }
    reloadRow(row);
}

void ModeratorToolSelectionView::closeChooser(int row) {
    const auto entry = rowAt(row);
    if (!entry) return;
    // One arm is a temporary, so the expression yields a copy, which the reference keeps alive to
    // the end of the method. For a row that is not a chooser it is empty and the method returns
    // below.
    const auto& original = entry->type() == MenuRowMuteTime    ? mtseMuteOriginal_
                           : entry->type() == MenuRowBlockTime ? mtseBlockOriginal_
                                                               : std::optional<ModeratorToolsSelectionEntry>();
    if (!original) return;
    replaceRow(row, *original);
    reloadRow(row);
}

// Index 1 of the mute chooser gives 3600 seconds. The limit is the number of buttons and not the
// size of ModerationDurations, so the entry -1 cannot be picked here.
void ModeratorToolSelectionView::chooseDuration(int chooserType, int index) {
    if (index < 0 || index >= static_cast<int>(kDurationButtons)) return;
    auto& original = chooserType == MenuRowMuteTime ? mtseMuteOriginal_ : mtseBlockOriginal_;
    if (!original) return;
    const double seconds = ModerationDurations[static_cast<std::size_t>(index)];
    if (chooserType == MenuRowMuteTime) {
        TLOG_DEBUG("[MTSV] mute duration: {:f}", seconds);
    } else {
        TLOG_DEBUG("[MTSV] block duration: {:f}", seconds);
    }
    original->setDuration(seconds);
    // The delegate gets the mute or block row with the duration in it, not the chooser's row, so
    // it sees the type MenuRowMute or MenuRowBlock.
    handBack(*original);
}

void ModeratorToolSelectionView::handBack(const ModeratorToolsSelectionEntry& entry) {
    // Without a delegate the pick is dropped.
    if (const auto told = delegate()) told->moderatorToolSelectionView(*this, entry);
}

void ModeratorToolSelectionView::voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                                                   const std::shared_ptr<void>&) {
    TLOG_DEBUG("[MTSV] createRightButtons - (right).");
    const auto entry = rowAt(cell.tag);
    if (!entry) return;
    const std::string vid = voteIdOf(*entry);
    // Read before the vote is sent, since it decides the word: Like on a message already liked
    // takes the vote back.
    const int state = message_vote::state(vid, entry->type() == MenuRowRate);
    const auto shown = channel();
    // A tap on the profile sends no vote, nor does one without a vote id or a channel; the entry
    // is handed back below in each case.
    if (!vid.empty() && shown && action != VoteCellAction::Profile) {
        const bool like = action == VoteCellAction::Like;
        if (like) {
            TLOG_DEBUG("[MTSV] swipe button selection: Like");
        } else {
            TLOG_DEBUG("[MTSV] swipe button selection: Unlike");
        }
        Tovik::getClient()->channelVote(shown->name().value_or(""), vid, message_vote::word(action, state));
    }
    handBack(*entry);
}

// ---- Events ---------------------------------------------------------------------------------

void ModeratorToolSelectionView::onEvent(const std::shared_ptr<const Event>& event) {
    // Only these events can change the titles, details or votes shown; others return without a
    // reload.
    switch (event->type()) {
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_MESSAGE_STATE_CHANGED:
        case EVENT_PROFILELIST_UPATED:
        case EVENT_VOTE: break;
        default: return;
    }
    const auto shown = channel();
    const int rate = indexForType(MenuRowRate);
    const int rateImage = indexForType(MenuRowRateImage);
    if (shown && rate >= 0) {
        // Dereferenced unchecked because indexForType has just found the row, so nothing in
        // between may change the list. The title is renewed too, as the last active author may be
        // another one by now.
        auto entry = *rowAt(rate);
        entry.setTitle(SystemHelper::localize("rate_contact", "%contact%", shown->lastActiveAuthor().value_or("")));
        entry.setDetail(votesLeftText());
        replaceRow(rate, entry);
    } else if (shown && rateImage >= 0) {
        auto entry = *rowAt(rateImage);
        // The image row's title stays; it is about one fixed message.
        entry.setDetail(votesLeftText());
        replaceRow(rateImage, entry);
    } else if (std::dynamic_pointer_cast<Conversation>(shown) && shown->votable()) {
        // With no vote row yet, a conversation that has become votable gets one at the top. A null
        // channel fails the cast, so votable() is not called on it.
        ModeratorToolsSelectionEntry entry(
            SystemHelper::localize("rate_contact", "%contact%", shown->lastActiveAuthor().value_or("")),
            votesLeftText(), "vote_arrow.png", "", MenuRowRate);
        std::lock_guard hold(rowsLock_);
        // Moves the other rows down by one, which is why the whole table is reloaded below and not
        // a single row.
        arrayRows_.insert(arrayRows_.begin(), entry);
    }
    table_->reloadData();
}

}  // namespace tovik
