// The history screen's playback: the active row, the toolbar's play, next, previous
// and speed buttons, the delayed start, auto-play over the following rows, the
// player's reports and the hold on live messages while an entry plays.
#include <cmath>

#include "config/ThemeSettings.h"
#include "contacts/Contact.h"
#include "foundation/QueueRunner.h"
#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "history/HistoryItemAudio.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "ui/history/HistoryExViewController.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

// The speed is in thousandths, so 1250 goes with the label 1.25x, which the button uses as its
// accessibility text.
struct Speed {
    int speed;
    const char* image;
    const char* label;
};
constexpr Speed kSpeeds[] = {
    {1000, "history_speed_x1.png", "1x"},
    {1250, "history_speed_x125.png", "1.25x"},
    {1500, "history_speed_x15.png", "1.5x"},
};

// Wraps around: 1500, like a speed outside the table, goes back to 1000. A new entry in kSpeeds
// needs a case here too, or the button never reaches it.
int nextSpeed(int speed) {
    switch (speed) {
        case 1000: return 1250;
        case 1250: return 1500;
        default: return 1000;
    }
}

void holdLiveMessages(bool hold) {
    const auto& engine = Tovik::getClient()->getMessageManager();
    if (!engine) return;
    if (hold) {
        engine->disableMessagePlayback(PlaybackDisableHistoryOpened);
    } else {
        engine->enableMessagePlayback(PlaybackDisableHistoryOpened);
    }
}

}  // namespace

// Starts a new row after a delay, or acts as a press of the play button when the row is already
// active. A row outside the list is ignored, so callers may pass -1 for an empty list.
void HistoryExViewController::activateRow(int row) {
    TLOG_INFO("activateRow: {}", row);
    if (!isValidRow(row)) return;
    // Edit mode takes this branch even for the active row. The other branch calls
    // playPauseButtonPressed, which in edit mode calls activateRow with the first selected row; if
    // that were the active one, the two would call each other without end.
    if (row != activeRow_ || editMode_) {
        // Must run before the new row is stored: it resets selectedHistoryItem_, activeRow_ and
        // startOnItsWay_, and later it would wipe the new selection.
        clearActiveRow();
        selectedHistoryItem_ = arrayItems_[row];
        selectedHistoryItem_->active = true;
        activeRow_ = row;
        setMessageRead(selectedHistoryItem_->hi, row);
        schedulePlayback();
        expectStart();
    } else {
        playPauseButtonPressed();
    }
    reloadTable();
}

// The row is found by its entry, not by activeRow_, so the right one is reset even if the list has
// shifted. A position of -1 makes historyCellForRow show the full duration again. The selection is
// dropped even when the entry has left the list.
void HistoryExViewController::clearActiveRow() {
    if (!selectedHistoryItem_) {
        TLOG_INFO("[HVC] nothing selected!!!");
    } else if (const int row = indexOfItem(*selectedHistoryItem_); row >= 0) {
        auto& item = arrayItems_[row];
        item->active = false;
        item->playPosition = -1;
        item->playTime = -1;
    } else {
        TLOG_INFO("[HVC] Not found!!!");
    }
    selectedHistoryItem_.reset();
    activeRow_ = -1;
    startOnItsWay_ = false;
}

// Marks the start as pending before the player has reported anything. Only audio counts: other
// entries are never opened in the player, so no start report would follow.
void HistoryExViewController::expectStart() {
    startOnItsWay_ = player_ && selectedHistoryItem_ && History::isAudio(selectedHistoryItem_->hi);
    updatePlayMessage();
}

void HistoryExViewController::startArrived() {
    startOnItsWay_ = false;
    updatePlayMessage();
}

void HistoryExViewController::schedulePlayback() {
    // Each new activation restarts the delay, so after several quick taps only the last row is
    // started.
    if (activationTimer_ && activationTimer_->isValid()) {
        TLOG_INFO("HVC] Cancel scheduled start");
        activationTimer_->invalidate();
    }
    activationTimer_.reset();
    // The running entry is stopped now, not when the delay ends. If another row was activated, the
    // late stop report no longer matches selectedHistoryItem_, and itemStopped does not move on
    // because of it.
    runner_->runAsync([player = player_] {
        if (player && (player->isPlaying() || player->opening())) player->stop();
    });
    activationTimer_ = kit::RunLoopTimer::schedule<HistoryExViewController>(
        kit::RunLoop::main(), kActivationSeconds, false, self(), [](HistoryExViewController& screen) {
            // The timer is dropped before the start because startPlayback may activate the next
            // row at once, when the entry is not audio. That stores a new timer here, which a
            // reset after the call would lose.
            screen.activationTimer_.reset();
            screen.startPlayback();
        });
}

void HistoryExViewController::startPlayback() {
    // The local copy keeps the entry alive while itemStopped, which takes it by reference, may
    // clear the selection.
    const auto entry = selectedHistoryItem_ ? selectedHistoryItem_->hi : nullptr;
    if (History::isAudio(entry)) {
        const auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(entry);
        runner_->runAsync([player = player_, audio] {
            if (!player || player->opening()) return;
            if (player->isPlaying()) player->stop();
            player->open(audio);
        });
        return;
    }
    // Pictures, locations, alerts and channel events count as played to their end.
    itemStopped(entry);
}

void HistoryExViewController::stopPlayback() {
    TLOG_INFO("[HVC] stopPlayback");
    runner_->runAsync([player = player_] {
        // Calls pause, not stop: itemPaused leaves the active row alone, while itemStopped may go
        // on to the next one.
        if (player && player->isPlaying()) player->pause();
    });
}

void HistoryExViewController::playPauseButtonPressed() {
    const bool playing = player_ && player_->isPlaying();
    // The toolbar has shown the pause button since the row was tapped; a press while
    // the start is on its way, or within a person's reaction time of that change, was
    // aimed at the play button shown before: the start goes on.
    const bool aimedAtPlay =
        startOnItsWay_ || (toolbarShowsPlaying_ && kit::Clock::monotonic() - toolbarPlayingSince_ < kAimSeconds);
    TLOG_INFO("[HVC] playPauseButtonPressed -- playing: {}, starting: {}, taken as play: {}", playing ? "YES" : "NO",
              startOnItsWay_ ? "YES" : "NO", aimedAtPlay ? "YES" : "NO");
    resetPendingMessages();
    if (aimedAtPlay) return;
    if (playing) {
        autoPlay_ = false;
        stopPlayback();
    } else if (editMode_) {
        activateRow(getNextSelectedRow(0));
    } else if (activeRow_ < 0) {
        TLOG_INFO("playPauseButtonPressed -- nothing selected, play last item");
        // The size is cast before the subtraction, so an empty list gives -1, which activateRow
        // ignores, and not a huge unsigned number.
        activateRow(static_cast<int>(arrayItems_.size()) - 1);
    } else {
        autoPlay_ = true;
        startPlayback();
        // Looks at the selection as it is after startPlayback. If the active row is a picture,
        // itemStopped has already run and may have activated the next row, so the flag then
        // follows that row's kind.
        expectStart();
    }
}

void HistoryExViewController::nextButtonPressed() {
    if (editMode_) return;
    autoPlay_ = false;
    // With five rows and row 2 active this goes to row 3. With row 4 active, or none, it asks for
    // row 4; if that is already active, activateRow treats it as a play or pause press.
    if (activeRow_ >= 0 && isValidRow(activeRow_ + 1)) {
        activateRow(activeRow_ + 1);
    } else {
        activateRow(static_cast<int>(arrayItems_.size()) - 1);
    }
}

void HistoryExViewController::previousButtonPressed() {
    if (editMode_) return;
    autoPlay_ = false;
    // Row 3 goes to row 2; from row 0, or with no active row, it goes to the last row.
    if (activeRow_ > 0 && isValidRow(activeRow_)) {
        activateRow(activeRow_ - 1);
    } else {
        activateRow(static_cast<int>(arrayItems_.size()) - 1);
    }
}

void HistoryExViewController::speedButtonPressed() {
    int speed = 1000;
    // The call has to wait, since the block writes to a local variable that is read right after
    // it. Without a player the speed stays 1000 and the button shows 1x.
    runner_->runSync([this, &speed] {
        if (!player_) return;
        speed = nextSpeed(player_->speed());
        player_->setSpeed(speed);
    });
    updateSpeedButton(speed);
}

void HistoryExViewController::updateSpeedButton(int speed) {
    for (const Speed& known : kSpeeds) {
        if (known.speed != speed) continue;
        buttonSpeed->setImage(ThemeSettings::imageNamed(known.image), kit::ui::ControlState::Normal);
        buttonSpeed->accessibilityLabel = known.label;
    }
}

void HistoryExViewController::updateControls() {
    const bool playing = startOnItsWay_ || (player_ && player_->isPlaying());
    // The time is taken only on the change to playing, so it must be compared before the flag is
    // overwritten. Later refreshes do not lengthen the period in which playPauseButtonPressed
    // ignores a press.
    if (playing && !toolbarShowsPlaying_) toolbarPlayingSince_ = kit::Clock::monotonic();
    toolbarShowsPlaying_ = playing;
    buttonPlayPause->setImage(ThemeSettings::imageNamed(playing ? "history_pause.png" : "history_play.png"),
                              kit::ui::ControlState::Normal);
    buttonPlayPause->accessibilityLabel = SystemHelper::localize(playing ? "label_pause" : "label_play");
}

// The start row itself is included. With rows 1 and 4 selected, 0 gives 1, 2 gives 4 and 5 gives
// kNotFound, so itemStopped passes the active row plus one to avoid repeating it.
int HistoryExViewController::getNextSelectedRow(int start) const {
    for (int row = std::max(start, 0); row < static_cast<int>(arrayItems_.size()); ++row)
        if (arrayItems_[row]->selected) return row;
    return kNotFound;
}

void HistoryExViewController::setMessageRead(const std::shared_ptr<HistoryItem>& item, int row) {
    if (!item) return;
    // The helper call stands first so that it runs for live entries too; isLive() is asked only
    // when it returns false.
    if (SystemHelper::setMessageRead(item) || item->isLive()) {
        if (contact_) contact_->decrementPendingMessageCount();
        setHistoryBadge();
        refreshRow(row);
    }
}

void HistoryExViewController::refreshRow(int row) {
    if (editMode_ || !isValidRow(row) || !tableHistory_) return;
    const bool enabled = kit::ui::Animation::areAnimationsEnabled();
    // The earlier setting is kept and put back, so animations that were already off stay off.
    kit::ui::Animation::setAnimationsEnabled(false);
    tableHistory_->reloadRowsAtIndexPaths({{0, row}});
    kit::ui::Animation::setAnimationsEnabled(enabled);
}

void HistoryExViewController::refreshLastRow() { refreshRow(static_cast<int>(arrayItems_.size()) - 1); }

void HistoryExViewController::onMessageStateChanged() {
    const auto& engine = Tovik::getClient()->getMessageManager();
    if (!engine || !engine->isReceiving()) refreshLastRow();
}

void HistoryExViewController::refreshActivity() {
    if (!isValidRow(activeRow_) || !tableHistory_) return;
    auto cell = std::dynamic_pointer_cast<HistoryTableViewCell>(tableHistory_->cellForRowAtIndexPath({0, activeRow_}));
    if (cell) updateActiveCell(*cell, *arrayItems_[activeRow_]);
}

void HistoryExViewController::updateActiveCell(HistoryTableViewCell& cell, HistoryTableItem& item) {
    const auto* audio = dynamic_cast<const HistoryItemAudio*>(item.hi.get());
    if (!audio) return;
    const double position = player_ ? player_->getPosition() : 0;
    const int32_t durationMs = audio->duration();
    const float wholeSeconds = std::ceil(static_cast<float>(durationMs) / 1000.0f);
    // The player's position is in seconds, the item's fields in milliseconds. For 4200 ms
    // wholeSeconds is 5; at position 1.5 playPosition is 1501 and playTime 3499, which whole
    // division shows as 3 seconds. At position 0, or without a player, playPosition is 1, which
    // the test below takes as not started: the bar is hidden and the full 5 seconds show.
    item.playPosition = static_cast<int>(position * 1000 + 1);
    item.playTime = static_cast<int>((wholeSeconds - position) * 1000 - 1);
    std::string text;
    if (item.playPosition == -1 || item.playPosition == 1) {
        cell.showProgressBar(false);
        text = SystemHelper::durationString(static_cast<int64_t>(wholeSeconds));
    } else {
        cell.setDuration(durationMs);
        cell.showProgressBar(true);
        cell.setProgressBarPostion(item.playPosition);
        text = SystemHelper::durationString(item.playTime / 1000);
    }
    cell.setActivityText(text);
}

void HistoryExViewController::stopRefreshTimer() {
    if (refreshTimer_) refreshTimer_->invalidate();
    refreshTimer_.reset();
}

void HistoryExViewController::itemChanged(const std::shared_ptr<HistoryItemAudio>&) { updatePlayMessage(); }
void HistoryExViewController::itemReady(const std::shared_ptr<HistoryItemAudio>&) { updatePlayMessage(); }

void HistoryExViewController::itemStarted(const std::shared_ptr<HistoryItemAudio>&) {
    // A repeated start report keeps the running timer; replacing it without invalidating it would
    // lose the handle that stopRefreshTimer needs.
    if (!refreshTimer_)
        refreshTimer_ = kit::RunLoopTimer::schedule<HistoryExViewController>(
            kit::RunLoop::main(), kRefreshSeconds, true, self(),
            [](HistoryExViewController& screen) { screen.refreshActivity(); });
    scrollToTheActive(true);
    startArrived();
    holdLiveMessages(true);
}

void HistoryExViewController::itemPaused(const std::shared_ptr<HistoryItemAudio>&) {
    stopRefreshTimer();
    enableUpdates(true);
    startArrived();
    holdLiveMessages(false);
}

// Reached from the player's stop report and directly from startPlayback for entries that are not
// audio. It is the step that carries playback from one row to the next.
void HistoryExViewController::itemStopped(const std::shared_ptr<HistoryItem>& item) {
    stopRefreshTimer();
    if (!isValidRow(activeRow_)) {
        TLOG_ERROR("[HVC] itemStopped - active row not in range!");
        enableUpdates(true);
        startArrived();
        return;
    }
    arrayItems_[activeRow_]->playPosition = -1;
    arrayItems_[activeRow_]->playTime = -1;
    // A stop of the entry played before this one (another row was activated).
    if (!selectedHistoryItem_ || selectedHistoryItem_->hi != item) return;
    enableUpdates(true);
    // The toolbar changes only when nothing follows: the next row's activation keeps
    // it on pause.
    startOnItsWay_ = false;
    // In edit mode playback runs through the selected rows whatever autoPlay_ says; outside it,
    // only auto-play goes on, one row at a time.
    if (editMode_) {
        if (const int next = getNextSelectedRow(activeRow_ + 1); next != kNotFound) {
            activateRow(next);
            return;
        }
    } else if (autoPlay_ && isValidRow(activeRow_ + 1)) {
        TLOG_INFO("[HVC] Now try message #{}", activeRow_ + 1);
        activateRow(activeRow_ + 1);
        return;
    }
    updatePlayMessage();
    // Reached only when no row follows. The returns above skip it, so live messages stay held
    // across the delay between two rows.
    holdLiveMessages(false);
    reloadTable();
}

void HistoryExViewController::itemError(const std::shared_ptr<HistoryItemAudio>&) {
    enableUpdates(true);
    startArrived();
    TLOG_ERROR("[HVC] itemError");
    holdLiveMessages(false);
}

// The player reports on its own threads; each report is posted to the main queue
// and never waited for, so that the player's queue (which the main thread waits on
// to close it) never waits for the main thread. A report that reaches the main thread
// after the screen closed its player (it left meanwhile) is dropped: a late start
// would hold live messages with no screen left to release them.
void HistoryExViewController::onPlayerReport(std::function<void(HistoryExViewController&)> block) {
    onMain([block = std::move(block)](HistoryExViewController& screen) {
        if (screen.player_) block(screen);
    });
}
void HistoryExViewController::onChanged(const std::shared_ptr<HistoryItemAudio>& item) {
    // The block runs later on the main thread, so it captures the shared pointer by value; the
    // reference may be gone by then. The other reports do the same.
    onPlayerReport([item](HistoryExViewController& screen) { screen.itemChanged(item); });
}
void HistoryExViewController::onReady(const std::shared_ptr<HistoryItemAudio>& item) {
    onPlayerReport([item](HistoryExViewController& screen) { screen.itemReady(item); });
}
void HistoryExViewController::onStarted(const std::shared_ptr<HistoryItemAudio>& item) {
    onPlayerReport([item](HistoryExViewController& screen) { screen.itemStarted(item); });
}
void HistoryExViewController::onPaused(const std::shared_ptr<HistoryItemAudio>& item) {
    onPlayerReport([item](HistoryExViewController& screen) { screen.itemPaused(item); });
}
void HistoryExViewController::onStopped(const std::shared_ptr<HistoryItemAudio>& item) {
    onPlayerReport([item](HistoryExViewController& screen) { screen.itemStopped(item); });
}
void HistoryExViewController::onError(const std::shared_ptr<HistoryItemAudio>& item) {
    onPlayerReport([item](HistoryExViewController& screen) { screen.itemError(item); });
}

}  // namespace tovik
