// The history screen's list: loading in two passes, merging the store's changes
// row by row, scrolling and the unread counters.
#include <algorithm>
#include <optional>
#include <set>

#include "config/TovikConfig.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItem.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/MessageEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "ui/history/HistoryExViewController.h"

namespace tovik {

namespace {

// Runs the block with view animations off, as row changes are made.
template <class Block>
void withoutAnimations(Block block) {
    // The earlier setting is put back rather than switched on, so a caller that had already turned
    // animations off keeps them off.
    const bool enabled = kit::ui::Animation::areAnimationsEnabled();
    kit::ui::Animation::setAnimationsEnabled(false);
    block();
    kit::ui::Animation::setAnimationsEnabled(enabled);
}

// An entry without an author gives an empty name, which both callers take as no profile to
// request.
std::string authorName(const HistoryItem& item) {
    const auto author = item.author();
    return author ? author->name() : std::string();
}

bool isPicture(const std::shared_ptr<HistoryItem>& item) { return item && item->isMedia(); }

}  // namespace

// Compares with isEqual, not by pointer, so an item saved before a reload is found again among the
// newly built ones. Returns -1 when it is not listed.
int HistoryExViewController::indexOfItem(const HistoryTableItem& item) const {
    for (size_t i = 0; i < arrayItems_.size(); ++i)
        if (arrayItems_[i]->isEqual(item)) return static_cast<int>(i);
    return -1;
}

// Rebuilds arrayItems_ from the store. While preloadingHistory_ is set it fetches kPreloadCount
// entries and then schedules one unlimited pass. The items are new objects, so flags such as
// active and voteActive are lost unless the caller carries them over, as refreshHistory does.
void HistoryExViewController::getHistory(const std::function<void()>& completion) {
    if (!contact_) {
        if (completion) completion();
        return;
    }
    const auto client = Tovik::getClient();
    auto history = client->getHistory();
    if (!history && !client->signedIn() && client->isHistoryAvailable()) history = client->getHistory();
    std::vector<std::shared_ptr<HistoryItem>> entries;
    const bool answered = history && client->isHistoryAvailable();
    if (answered) {
        // While the store is still loading, the entries stay empty and the list shows its empty
        // text; answered is true all the same, so the second pass is still scheduled.
        historyLoading_ = history->isLoading();
        if (!historyLoading_) {
            const auto snapshot = history->getMessages(contact_, preloadingHistory_ ? kPreloadCount : kNoLimit);
            if (snapshot && snapshot->items()) entries = snapshot->items()->queue();
        }
    }
    // The store answers newest first: row 0 is the oldest entry loaded.
    const bool pictures = TovikConfig::get()->allowImageMessage();
    const auto profiles = Tovik::getProfileList();
    std::vector<std::shared_ptr<HistoryTableItem>> items;
    std::vector<std::string> authors;
    std::set<std::string> seen;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const auto& entry = *it;
        if (!entry) continue;
        // The set lets each author through once: ten entries by two people add at most two names.
        // This runs before the picture filter, so authors of hidden pictures are requested too.
        if (const std::string name = authorName(*entry); !name.empty() && seen.insert(name).second &&
                                                          profiles && !profiles->profileWasRequested(name, 0))
            authors.push_back(name);
        if (isPicture(entry) && !pictures) continue;
        items.push_back(HistoryTableItem::initWithHistoryItem(entry));
    }
    if (!authors.empty()) client->getProfileMetaData(authors, std::nullopt);
    // Must come before the next two calls, which both read the new list.
    arrayItems_ = std::move(items);
    showEmptyText();
    reloadTable();
    // If the store did not answer, the flag stays set and the next call is again a short first
    // pass.
    if (preloadingHistory_ && answered) {
        onMainAfter(kPreloadSeconds, [](HistoryExViewController& screen) {
            // Cleared before the nested call; otherwise that pass would also stop at kPreloadCount
            // and schedule yet another one.
            screen.preloadingHistory_ = false;
            screen.getHistory([&screen] {
                // The saved position counts once: it suppresses this scroll and is then dropped.
                if (screen.savePosition_) {
                    screen.savePosition_ = false;
                } else {
                    screen.scrollToTheBottom(false);
                }
            });
        });
    }
    // Runs at the end of this pass, before any delayed second one, which has a completion of its
    // own.
    if (completion) completion();
}

void HistoryExViewController::refreshHistory() {
    if (editMode_) return;
    setIdle();
    // Replacing the rows under a moving finger or with updates off is put off. Clearing
    // validHistory_ records that a refresh is owed, and enableUpdates or the end of the drag makes
    // it up.
    if (!updatesEnabled_ || (tableHistory_ && (tableHistory_->isDragging() || tableHistory_->isDecelerating()))) {
        validHistory_ = false;
        return;
    }
    saveActiveItem();
    // Kept as an item, not a row number, since the same entry may sit on another row after the
    // reload.
    const auto voteItem = isValidRow(voteRow_) ? arrayItems_[voteRow_] : nullptr;
    const bool scroll = autoScroll_;
    getHistory([this, voteItem, scroll] {
        if (voteItem)
            if (const int row = indexOfItem(*voteItem); row >= 0) arrayItems_[row]->voteActive = true;
        restoreActiveItem();
        // While the list is still preloading the jump is made without animation.
        if (scroll) scrollToTheBottom(!preloadingHistory_);
        validHistory_ = true;
    });
}

void HistoryExViewController::enableUpdates(bool enable) {
    updatesEnabled_ = enable;
    if (enable && !validHistory_) refreshHistory();
}

// Holds the item itself, which survives the replacement of arrayItems_. With no valid active row
// it stores null, and restoreActiveItem then has nothing to do.
void HistoryExViewController::saveActiveItem() {
    savedHistoryItem_ = isValidRow(activeRow_) ? arrayItems_[activeRow_] : nullptr;
}

void HistoryExViewController::restoreActiveItem() {
    if (savedHistoryItem_) {
        if (const int row = indexOfItem(*savedHistoryItem_); row >= 0) {
            activeRow_ = row;
            auto& item = arrayItems_[row];
            item->active = savedHistoryItem_->active;
            // Playback position and time matter only for an item that was still active.
            if (item->active) {
                item->playPosition = savedHistoryItem_->playPosition;
                item->playTime = savedHistoryItem_->playTime;
            }
            selectedHistoryItem_ = item;
            refreshActivity();
        }
    }
    // Dropped whether or not the row was found, so a later restore cannot bring back an outdated
    // item.
    savedHistoryItem_.reset();
}

// Merges deletions, then changes, then additions into the rows on show, and falls back to a full
// refresh as soon as one step cannot be merged.
void HistoryExViewController::onHistoryChanged(const HistoryChangedEvent& event) {
    if (editMode_) return;
    // Saved before any row moves. With row 5 active and row 2 deleted, restoreActiveItem finds the
    // item at row 4.
    saveActiveItem();
    bool reload = false;
    // Keeps this contact's entries and drops repeated pointers, which shownItemsOf would otherwise
    // report as two entries on one row.
    auto ofThisContact = [this](const HistoryChangedEvent::Items& items) {
        HistoryChangedEvent::Items kept;
        for (const auto& item : items) {
            if (!item || !contact_ || !contact_->equals(item->getContact())) continue;
            if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(item);
        }
        return kept;
    };
    if (const auto deleted = ofThisContact(event.deleted()); !deleted.empty()) reload = !removeHistoryItems(deleted);
    // Once a reload is due the update is skipped, as the reload fetches the changed entries
    // anyway.
    if (const auto changed = ofThisContact(event.changed()); !changed.empty())
        reload = reload || !updateHistoryItems(changed);
    const auto added = event.added();
    TLOG_INFO("[HVC] added: {}", added.size());
    if (!reload) {
        if (added.size() == 1) {
            TLOG_INFO("HISTORY: Special case");
            const auto& entry = added.front();
            if (entry && contact_ && contact_->equals(entry->getContact())) {
                const auto last = arrayItems_.empty() ? nullptr : arrayItems_.back()->hi;
                // Appending needs a strictly later timestamp: after a last entry at 100, one at
                // 101 is appended, while 100 or 99 forces a reload. An empty list has no last
                // entry and reloads too; a missing timestamp counts as 0.
                if (last && entry->getTimestamp().value_or(0) > last->getTimestamp().value_or(0)) {
                    appendHistoryItem(entry);
                } else {
                    TLOG_INFO("HISTORY: New item is not at the end of the list");
                    reload = true;
                }
            }
        } else {
            // Several additions are not merged one by one; a single one for this contact is enough
            // to reload. An empty list of additions also lands here and changes nothing.
            reload = !ofThisContact(added).empty();
        }
    }
    if (reload) {
        refreshHistory();
    } else {
        restoreActiveItem();
    }
}

// Pairs the entries with their rows and silently leaves out those not listed: of three entries
// with two on rows 4 and 7, two come back. No result means the caller cannot merge and has to
// reload.
std::optional<std::vector<HistoryExViewController::ShownItem>> HistoryExViewController::shownItemsOf(
    const std::vector<std::shared_ptr<HistoryItem>>& items, const char* operation) const {
    std::vector<ShownItem> shown;
    std::set<int> rows;
    for (const auto& entry : items) {
        if (const int row = indexOfItem(*HistoryTableItem::initWithHistoryItem(entry)); row >= 0) {
            shown.push_back({row, entry});
            rows.insert(row);
        }
    }
    if (shown.empty()) return std::nullopt;
    // The set holds distinct rows, so two entries that both match row 4 give 1 against 2 and the
    // merge is refused.
    if (rows.size() != shown.size()) {
        TLOG_ERROR("{} inconsistent {} != {}", operation, rows.size(), shown.size());
        return std::nullopt;
    }
    return shown;
}

bool HistoryExViewController::removeHistoryItems(const std::vector<std::shared_ptr<HistoryItem>>& items) {
    auto shown = shownItemsOf(items, "removeHistoryItems");
    if (!shown) return false;
    std::vector<kit::ui::IndexPath> paths;
    for (const auto& item : *shown) paths.push_back({0, item.row});
    // Highest row first, so each erase leaves the rows still to go where they were.
    std::sort(shown->begin(), shown->end(), [](const ShownItem& a, const ShownItem& b) { return a.row > b.row; });
    for (const auto& item : *shown) arrayItems_.erase(arrayItems_.begin() + item.row);
    // The table is told after arrayItems_ has shrunk, with the row numbers as they were before the
    // erasing.
    withoutAnimations([&] { tableHistory_->deleteRowsAtIndexPaths(paths); });
    return true;
}

bool HistoryExViewController::updateHistoryItems(const std::vector<std::shared_ptr<HistoryItem>>& items) {
    const auto shown = shownItemsOf(items, "updateHistoryItems");
    if (!shown) return false;
    std::vector<kit::ui::IndexPath> paths;
    // Each row keeps its item (flags, position, height) with the new entry in it.
    for (const auto& item : *shown) {
        arrayItems_[item.row]->hi = item.entry;
        paths.push_back({0, item.row});
    }
    withoutAnimations([&] { tableHistory_->reloadRowsAtIndexPaths(paths); });
    return true;
}

void HistoryExViewController::appendHistoryItem(const std::shared_ptr<HistoryItem>& item) {
    auto row = HistoryTableItem::initWithHistoryItem(item);
    // An entry already listed, or a picture while pictures are disallowed, is ignored without
    // asking for a reload.
    if (indexOfItem(*row) >= 0) return;
    if (isPicture(item) && !TovikConfig::get()->allowImageMessage()) return;
    const std::string name = authorName(*item);
    if (const auto profiles = Tovik::getProfileList();
        !name.empty() && profiles && !profiles->profileWasRequested(name, 0))
        Tovik::getClient()->getProfileMetaData(std::vector<std::string>{name}, std::nullopt);
    const bool scroll = autoScroll_;
    // Pushed before the table is told, so size minus one is the new row: four rows become five and
    // row 4 is inserted.
    arrayItems_.push_back(row);
    withoutAnimations(
        [&] { tableHistory_->insertRowsAtIndexPaths({{0, static_cast<int64_t>(arrayItems_.size()) - 1}}); });
    if (scroll) scrollToTheBottom(!preloadingHistory_);
}

void HistoryExViewController::scrollToTheBottom(bool animated) {
    // An empty list would make the target row -1.
    if (arrayItems_.empty() || !tableHistory_) return;
    tableHistory_->scrollToRowAtIndexPath({0, static_cast<int64_t>(arrayItems_.size()) - 1},
                                          kit::ui::ScrollPosition::Bottom, animated);
}

void HistoryExViewController::scrollToTheActive(bool animated) {
    // Row 0 is left out as well as invalid rows.
    if (activeRow_ < 1 || !isValidRow(activeRow_) || !tableHistory_) return;
    tableHistory_->scrollToRowAtIndexPath({0, activeRow_}, kit::ui::ScrollPosition::None, animated);
}

void HistoryExViewController::showEmptyText() {
    if (!tableHistory_) return;
    // The header view exists only to carry the empty text, so it is removed as soon as there are
    // rows.
    if (!arrayItems_.empty()) {
        tableHistory_->tableHeaderView = nullptr;
        return;
    }
    labelTableHeader_->text =
        SystemHelper::localize(Version::isMesh() ? "empty_history_list_mesh" : "empty_history_list");
    // Done after the text is set, since the fitting depends on it.
    SystemHelper::resizeFontForLabel(*labelTableHeader_, 17, 10);
    tableHistory_->tableHeaderView = tableHeader_;
}

void HistoryExViewController::reloadTable() {
    if (tableHistory_) tableHistory_->reloadData();
}

void HistoryExViewController::scrollViewDidScroll(kit::ui::ScrollView& scrollView) {
    const double offset = scrollView.contentOffset().y;
    // The content position at the lower edge of the visible area: offset 300, height 500 and
    // bottom inset 50 give 750. With content 1000 high the footer shows, and it hides once the
    // offset reaches 550.
    const double visibleBottom = offset + scrollView.bounds().height() - scrollView.contentInset.bottom;
    const double contentHeight = scrollView.contentSize.height;
    if (offset > 0) {
        if (transparentHeader_) transparentHeader_->hidden = false;
        if (transparentFooter_) transparentFooter_->hidden = visibleBottom >= contentHeight;
    } else if (transparentHeader_) {
        transparentHeader_->hidden = true;
    }
    // Updated only while the user drags, so the screen's own scrolling leaves it alone. It is true
    // within kAutoScrollDistance of the end, and refreshHistory and appendHistoryItem read it to
    // decide whether to follow new entries.
    if (scrollView.isDragging()) autoScroll_ = visibleBottom > contentHeight - kAutoScrollDistance;
}

// The kit's lists do not glide on after a drag: its end is where a held-back
// refresh is made up.
void HistoryExViewController::scrollViewDidEndDragging(kit::ui::ScrollView&, bool) {
    // With updates off the refresh stays owed until enableUpdates turns them on.
    if (!validHistory_ && updatesEnabled_) refreshHistory();
}

void HistoryExViewController::resetPendingMessages() {
    // Returning on a zero count keeps repeated taps from announcing a change that did not happen.
    if (!contact_ || contact_->getPendingMessagesCount() <= 0) return;
    contact_->resetPendingMessagesCount();
    // Announced after the reset, so that whoever reads the count now gets the new one.
    Tovik::getClient()->onPendingMessagesCountChanged();
}

void HistoryExViewController::setHistoryBadge() { Tovik::setHistoryBadge(contact_, tabBarController()); }

void HistoryExViewController::showPendingCount() {
    if (!labelPending_) return;
    // In a selection mode the label is taken off the screen instead of being updated.
    if (editMode_) {
        labelPending_->removeFromSuperview();
        return;
    }
    SystemHelper::showPendingCount(*this, labelPending_, contact_.get());
}

}  // namespace tovik
