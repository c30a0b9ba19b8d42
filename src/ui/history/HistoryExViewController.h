#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryPlayer.h"
#include "hub/PendingBadgeScreen.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/GestureRecognizer.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/TovikViewController.h"
#include "ui/history/HistoryTableItem.h"
#include "ui/history/HistoryTableViewCell.h"
#include "ui/history/MediaViewController.h"
#include "ui/history/ShareMessagesViewController.h"
#include "ui/history/VoteTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/AlertMessageViewController.h"

namespace tovik {

class Contact;
class HistoryChangedEvent;
class HistoryExViewController;
class HistoryItem;
class QueueRunner;
class User;

// Told when the history screen is left: the contact to talk to (or nothing), the
// result (1: the trending channel shown was added), and whether the back button left
// it. The receiver removes the screen.
class HistoryViewExDelegate {
public:
    virtual ~HistoryViewExDelegate() = default;
    virtual void historyViewDelegate(HistoryExViewController& screen, const std::shared_ptr<Contact>& user, int result,
                                     bool backPressed) = 0;
};

// The message history of one contact (a user, channel, group channel or
// conversation), oldest entry at the top: one row per entry of every kind, the
// store's changes merged row by row, and voice entries played one after another at
// the speed the user chose while live messages wait.
//
// An opening shows the 20 newest entries at once and the whole history 50 ms later.
// While the application is in the background (or signed out, for the store's
// changes) updates are only noted, and made up with one refresh on the return.
//
// Main thread, except the player: it is made, driven and closed on the serial queue
// "HistoryView", and its callbacks, which come on its own threads, are posted to the
// main queue without waiting, so a close on that queue never waits for a callback
// that waits for the main thread.
//
// The class is told over several files: the life cycle and events here, the list
// (HistoryExViewControllerList.cpp), the rows (HistoryExViewControllerRows.cpp),
// playback (HistoryExViewControllerPlayback.cpp), what the rows open
// (HistoryExViewControllerActions.cpp), and the selection modes, the bars and the
// ways out (HistoryExViewControllerSelection.cpp).
class HistoryExViewController : public TovikViewController,
                                public PendingBadgeScreen,
                                public kit::ui::TableViewDataSource,
                                public kit::ui::TableViewDelegate,
                                public HistoryCellDelegate,
                                public VoteCellDelegate,
                                public HistoryPlayerDelegate,
                                public kit::ui::AlertViewDelegate,
                                public ShareMessagesViewDelegate,
                                public MediaViewControllerDelegate,
                                public AlertViewDelegate,
                                public UserProfileViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 20;
    static constexpr int kPreloadCount = 20;
    static constexpr int kNoLimit = 2147483647;
    static constexpr double kPreloadSeconds = 0.05;
    static constexpr double kActivationSeconds = 0.2;
    // How long after the toolbar turned to its pause button a press on it is still
    // taken as aimed at the play button it showed before: a person's reaction time.
    static constexpr double kAimSeconds = 0.5;
    static constexpr double kRefreshSeconds = 0.1;
    static constexpr double kAutoScrollDistance = 54;
    static constexpr double kRowHeight = 54;
    static constexpr double kMaxRowHeight = 600;
    static constexpr int kNotFound = 2147483647;
    // Selection modes.
    static constexpr int kEditNone = 0;
    static constexpr int kEditDelete = 1;
    static constexpr int kEditShare = 3;
    // Single taps tick at most this many voice rows for sharing.
    static constexpr int kMaxSharedItems = 20;
    static constexpr double kDeleteDelaySeconds = 0.5;
    static constexpr double kPasswordRetrySeconds = 0.5;
    static constexpr int kChannelStatusConnecting = 5;

    HistoryExViewController();
    ~HistoryExViewController() override;

    static std::shared_ptr<HistoryExViewController> initWithContact(const std::shared_ptr<Contact>& contact);
    // A channel or group channel becomes the object the contact list holds under its
    // name, else the trending channel of that name.
    void reloadChannel();

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    void setContact(const std::shared_ptr<Contact>& contact) { contact_ = contact; }
    std::shared_ptr<HistoryViewExDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<HistoryViewExDelegate>& delegate) { delegate_ = delegate; }
    bool fromTalkScreen = false;
    bool fromTrendingList = false;
    bool hideBottomBar = false;

    // ---- The list (HistoryExViewControllerList.cpp) ----
    void getHistory(const std::function<void()>& completion);
    void refreshHistory();
    void enableUpdates(bool enable);
    void onHistoryChanged(const HistoryChangedEvent& event);
    bool removeHistoryItems(const std::vector<std::shared_ptr<HistoryItem>>& items);
    bool updateHistoryItems(const std::vector<std::shared_ptr<HistoryItem>>& items);
    void appendHistoryItem(const std::shared_ptr<HistoryItem>& item);
    void saveActiveItem();
    void restoreActiveItem();
    void scrollToTheBottom(bool animated);
    void scrollToTheActive(bool animated);
    void showEmptyText();
    void reloadTable();
    void resetPendingMessages();
    void showPendingCount();
    void setHistoryBadge();
    // The row of the item by the rows' equality, or -1.
    int indexOfItem(const HistoryTableItem& item) const;
    // An entry the list shows, with its row.
    struct ShownItem {
        int row;
        std::shared_ptr<HistoryItem> entry;
    };
    // Those of the entries the list shows; nullopt when it shows none or two on one
    // row (logged with the operation's name), which only a reload mends.
    std::optional<std::vector<ShownItem>> shownItemsOf(const std::vector<std::shared_ptr<HistoryItem>>& items,
                                                       const char* operation) const;

    // ---- Playback (HistoryExViewControllerPlayback.cpp) ----
    void playPauseButtonPressed();
    void nextButtonPressed();
    void previousButtonPressed();
    void speedButtonPressed();
    void activateRow(int row);
    void clearActiveRow();
    void schedulePlayback();
    void startPlayback();
    void stopPlayback();
    int getNextSelectedRow(int start) const;
    void setMessageRead(const std::shared_ptr<HistoryItem>& item, int row);
    void refreshRow(int row);
    void refreshLastRow();
    void refreshActivity();
    void updateActiveCell(HistoryTableViewCell& cell, HistoryTableItem& item);
    void updateControls();
    void updatePlayMessage() { updateControls(); }
    void updateSpeedButton(int speed);
    void onMessageStateChanged();
    // The player's reports, on the main thread.
    void itemChanged(const std::shared_ptr<HistoryItemAudio>& item);
    void itemReady(const std::shared_ptr<HistoryItemAudio>& item);
    void itemStarted(const std::shared_ptr<HistoryItemAudio>& item);
    void itemPaused(const std::shared_ptr<HistoryItemAudio>& item);
    void itemStopped(const std::shared_ptr<HistoryItem>& item);
    void itemError(const std::shared_ptr<HistoryItemAudio>& item);
    // HistoryPlayerDelegate, on the player's threads: each posted to the main queue.
    void onChanged(const std::shared_ptr<HistoryItemAudio>& item) override;
    void onReady(const std::shared_ptr<HistoryItemAudio>& item) override;
    void onStarted(const std::shared_ptr<HistoryItemAudio>& item) override;
    void onPaused(const std::shared_ptr<HistoryItemAudio>& item) override;
    void onStopped(const std::shared_ptr<HistoryItemAudio>& item) override;
    void onError(const std::shared_ptr<HistoryItemAudio>& item) override;
    // The player's speed now, read on its queue; 1000 without a player.
    int playerSpeed();

    // ---- The rows (HistoryExViewControllerRows.cpp) ----
    int64_t numberOfRowsInSection(kit::ui::TableView& table, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    // The active row on the active background, the others on the screen's.
    void willDisplayCell(kit::ui::TableView& table, kit::ui::TableViewCell& cell,
                         kit::ui::IndexPath indexPath) override;
    // The height of the item's row, measured once and kept in the item.
    double heightForItem(HistoryTableItem& item) const;
    std::shared_ptr<kit::ui::TableViewCell> historyCellForRow(kit::ui::TableView& table, int row,
                                                              HistoryTableItem& item);
    std::shared_ptr<kit::ui::TableViewCell> voteCellForRow(kit::ui::TableView& table, int row, HistoryTableItem& item);

    // ---- What rows open (HistoryExViewControllerActions.cpp) ----
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void historyTableViewCell(HistoryTableViewCell& cell, HistoryCellAction action,
                              const std::shared_ptr<void>& object) override;
    void voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                           const std::shared_ptr<void>& object) override;
    void handleSwipeLeft(kit::ui::GestureRecognizer& recognizer);
    // What a vote button sends for an entry in the vote state (0 none, 1 liked, 2
    // unliked); empty for none.
    static std::string voteAction(VoteCellAction action, int32_t voteState);
    // Closes the open vote row without reloading it: its row, or kNotFound.
    int clearVoteSelection();
    void unSelectVote();
    int voteRow() const { return voteRow_; }
    // The profile of the person the row is about.
    void accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void showUs();
    void showUser(const std::shared_ptr<Contact>& user);
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void alertMessageViewController(AlertMessageViewController& controller) override;

    // ---- Selection, deletion, sharing, bars (HistoryExViewControllerSelection.cpp) ----
    void deleteButtonPressed();
    void shareButtonPressed();
    void editList();
    void onToggleSelection();
    void onButtonDone();
    int selectionCount() const;
    void clearSelected();
    void deleteHistoryEntries();
    void deleteSelected();
    void clearHistory();
    void deleteAll();
    void setBusy(const std::string& text);
    void setIdle();
    void onShareItems();
    void shareMessagesViewController(ShareMessagesViewController& screen, bool wasCanceled) override;
    void setLeftBarButton();
    void setRightBarButton();
    void setDeleteHistoryButton();
    void getChannelUsers();
    void onPowerButton();
    void connectDisconnectChannel(bool connect);
    void getPasswordForChannel();
    void alertFinished(int buttonIndex, AlertPromptView& prompt);
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) override;
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int buttonIndex) override;
    void talkToChannel();
    void talkToUser(const std::shared_ptr<Contact>& user);
    void talkViewController(TalkViewController& screen) override;
    void mediaViewController(MediaViewController& screen, const std::shared_ptr<Contact>& contact, int result,
                             bool backPressed) override;
    void onBack();
    void addTrendingChannel();
    void slideNav();
    void alertMessage(const std::string& text);
    const std::shared_ptr<AlertPromptView>& alertPrompt() const { return alertPrompt_; }
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }
    bool historyBusy() const { return historyBusy_; }
    bool channelConnected() const { return channelConnected_; }
    bool powerButtonPressed() const { return powerButtonPressed_; }

    // Scrolling: the shading strips, auto-scroll, and the refresh a drag held back.
    void scrollViewDidScroll(kit::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ui::ScrollView& scrollView, bool willDecelerate) override;

    void onEvent(const std::shared_ptr<const Event>& event) override;

    // ---- State (read by tests and the other files) ----
    const std::vector<std::shared_ptr<HistoryTableItem>>& arrayItems() const { return arrayItems_; }
    const std::shared_ptr<kit::ui::TableView>& tableHistory() const { return tableHistory_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::shared_ptr<HistoryPlayer>& player() const { return player_; }
    int activeRow() const { return activeRow_; }
    bool autoScroll() const { return autoScroll_; }
    bool autoPlay() const { return autoPlay_; }
    bool updatesPending() const { return updatesPending_; }
    bool validHistory() const { return validHistory_; }
    bool editMode() const { return editMode_; }
    int editType() const { return editType_; }
    bool trendingChannel() const { return trendingChannel_; }
    bool sharingDisabled() const { return sharingDisabled_; }

    std::shared_ptr<kit::ui::Button> buttonShare = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonPrevious = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonSpeed = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonPlayPause = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonNext = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonDelete = std::make_shared<kit::ui::Button>();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<HistoryExViewController> self();
    // A lone tab hides the tab bar, else every tab's view is loaded at once; the bar
    // hides under this screen when pushed as a lone tab or with hideBottomBar.
    void setActiveTab();
    void updateThemeDetails();
    void layOutToolbar();
    // Runs the block on the main queue later (after the delay), while this screen lives.
    void onMain(std::function<void(HistoryExViewController&)> block);
    void onMainAfter(double seconds, std::function<void(HistoryExViewController&)> block);
    // Runs a report of the player on the main queue, unless the player is closed by then.
    void onPlayerReport(std::function<void(HistoryExViewController&)> block);
    void stopRefreshTimer();
    // From a voice row's activation (or play) until the player tells how it went, the
    // toolbar shows the playing state and a press on it does not pause
    // (playPauseButtonPressed()).
    void expectStart();
    void startArrived();
    // Unregisters from the hub and tells the opener.
    void leave(const std::shared_ptr<Contact>& user, int result, bool backPressed);
    // A talk screen for the contact, pushed inside a flip.
    void flipToTalkScreen(const std::shared_ptr<Contact>& contact);
    // Deletes the entries of the rows that pass, off the main thread, then leaves the mode.
    void deleteRows(bool all, const char* completedLog);
    void openAlertComposer();
    void openMediaViewer(const HistoryTableItem& item);
    // The listed user of the name, else a new one not authorized.
    std::shared_ptr<User> userNamed(const std::string& name) const;
    bool isValidRow(int row) const { return row >= 0 && row < static_cast<int>(arrayItems_.size()); }

    std::shared_ptr<Contact> contact_;
    std::weak_ptr<HistoryViewExDelegate> delegate_;
    std::vector<std::shared_ptr<HistoryTableItem>> arrayItems_;
    std::shared_ptr<HistoryTableItem> selectedHistoryItem_;
    std::shared_ptr<HistoryTableItem> savedHistoryItem_;
    int activeRow_ = -1;
    int voteRow_ = -1;
    bool trendingChannel_ = false;
    bool editMode_ = false;
    int editType_ = kEditNone;
    bool validHistory_ = false;
    bool updatesEnabled_ = true;
    bool updatesPending_ = false;
    bool preloadingHistory_ = false;
    bool historyLoading_ = false;
    bool savePosition_ = false;
    bool autoScroll_ = true;
    bool autoPlay_ = true;
    bool startOnItsWay_ = false;  // see expectStart()
    bool toolbarShowsPlaying_ = false;
    double toolbarPlayingSince_ = 0;  // Clock::monotonic() when it turned to pause
    bool firstTime_ = true;
    bool sharingDisabled_ = false;
    bool historyBusy_ = false;
    bool channelConnected_ = false;
    bool powerButtonPressed_ = false;

    std::shared_ptr<HistoryPlayer> player_;
    std::unique_ptr<QueueRunner> runner_;
    std::shared_ptr<kit::RunLoopTimer> refreshTimer_;
    std::shared_ptr<kit::RunLoopTimer> activationTimer_;

    std::shared_ptr<kit::ui::TableView> tableHistory_;
    std::shared_ptr<kit::ui::View> viewFooter_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<kit::ui::ImageView> imageSeparator_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
    std::shared_ptr<kit::ui::Label> labelPending_;
    std::shared_ptr<AlertPromptView> alertPrompt_;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
};

}  // namespace tovik
