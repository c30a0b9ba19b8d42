#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/RecentEntry.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/StatusHeaderSlide.h"
#include "ui/common/TovikViewController.h"
#include "ui/contacts/CreateConversationViewController.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsRows.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ConversationProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class Channel;
class ContactChangeEvent;
class Conversation;
class StatusHeaderView;

namespace kit::ui {
class Label;
class TabBarController;
}  // namespace kit::ui

// The recents tab, a root screen of the side menu: one row per user, channel or
// conversation of the account's latest exchanges, newest first, in the segments
// All and Missed (rows whose contact has messages not yet heard), with the row
// being heard on top in the busy look. Its row buttons open the history, the
// picture, the profile or the location; in edit mode rows are removed (a
// conversation only after its leave prompt); its button below the list creates a
// group conversation. While signed out a status banner slides in above the list.
//
// No load, rebuild or reload runs while the table is in edit mode or one row shows
// its swipe delete button: they catch up when editing ends. A rebuild takes listLock
// with a try and drops itself when the lock is held. Main thread only: the hub
// delivers its events there.
class RecentsViewController : public TovikViewController,
                              public kit::ui::TableViewDataSource,
                              public kit::ui::TableViewDelegate,
                              public kit::ui::AlertViewDelegate,
                              public RecentsBaseTableViewCellDelegate,
                              public CreateConversationViewDelegate,
                              public HistoryViewExDelegate,
                              public ChannelUsersViewDelegate,
                              public MediaViewControllerDelegate,
                              public UserProfileViewControllerDelegate,
                              public ChannelProfileViewControllerDelegate,
                              public ConversationProfileViewControllerDelegate {
public:
    static constexpr int kScreenCode = 29;
    static constexpr double kAddConversationButtonRoom = 55;
    static constexpr double kFadeHeight = 5;
    static constexpr int kBadgeIgnoresMessages = 3;
    // How often the rows' relative times ("20 seconds ago") are told again while the
    // list shows: they count in seconds.
    static constexpr double kRelativeTimesSeconds = 1;

    RecentsViewController();
    ~RecentsViewController() override;

    // --- The lists ---
    void loadRecents();
    void updateContactList();
    void refreshMissed();
    void reloadData();
    // The shown list: Missed with filter 1, else All.
    const std::shared_ptr<RecentsRows>& activeRecentsArray() const;
    // The first row of the shown list whose contact has exactly the name; -1 when none.
    int64_t indexOfContact(const std::string& name) const;
    bool hasContact(const std::shared_ptr<Contact>& contact) const;
    bool shouldRefreshContactStatus(const ContactChangeEvent& event) const;
    void segmentSelection();

    // --- Navigation bar, banner, badge ---
    void setNavigationButtons();
    void enableDisableRightButton();
    void showEditButton();
    void showDoneButton();
    void showStatusHeader();
    void hideAddConversationButton(bool hide);
    void updateThemeDetails();
    void updateBadge();

    // --- The message being heard ---
    void onMessageStateChanged();
    void startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds);
    void stopAnimationReceiving();

    // --- Actions ---
    void editButtonPressed();
    void onButtonCreateConversation();
    void talkNow(int64_t row, bool animate);
    void showUser(const std::shared_ptr<Contact>& user);
    void showChannel(const std::shared_ptr<Contact>& channel);
    void showTrendingChannel(const std::shared_ptr<Channel>& channel);
    void addTrendingChannelComplete();
    void alertMessage(const std::string& text);

    void onEvent(const std::shared_ptr<const Event>& event) override;

    // Table.
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView&,
                                                                  kit::ui::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override { return listFilter_ == 0; }
    void commitEditingStyle(kit::ui::TableView&, kit::ui::CellEditingStyle style,
                            kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return RecentsBaseTableViewCell::kRowHeight;
    }
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void willBeginEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void didEndEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void scrollViewDidScroll(kit::ui::ScrollView&) override;
    void scrollViewDidEndDragging(kit::ui::ScrollView&, bool decelerate) override;

    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;

    void recentsBaseCellHistoryPressed(RecentsBaseTableViewCell& cell) override;
    void recentsBaseCellImageMessagePressed(RecentsBaseTableViewCell& cell) override;
    void recentsBaseCellProfilePressed(RecentsBaseTableViewCell& cell) override;
    void recentsBaseCellLocationPressed(RecentsBaseTableViewCell& cell) override;

    void createConversationViewController(CreateConversationViewController& screen,
                                          const std::shared_ptr<Conversation>& conversation) override;
    void mediaViewController(MediaViewController& screen, const std::shared_ptr<Contact>& contact, int result,
                             bool backPressed) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;
    void conversationProfileViewController(ConversationProfileViewController& screen, int result) override;
    void historyViewDelegate(HistoryExViewController& screen, const std::shared_ptr<Contact>& user, int result,
                             bool backPressed) override;
    void channelUsersViewController(ChannelUsersViewController& screen, const std::shared_ptr<Contact>& user,
                                    int result, bool backPressed) override;
    // What the history, channel users and channel profile screens answer: the screen
    // (or the tab bar it is in) goes; a trending channel added (1) opens its talk
    // screen 0.5 s after.
    void tabBarScreenClosed(int result);

    // --- State read by the side menu and the tests ---
    float lastTableContentOffset() const { return lastTableContentOffset_; }
    void setLastTableContentOffset(float offset) { lastTableContentOffset_ = offset; }
    int listFilter() const { return listFilter_; }
    bool tableInEditingMode() const { return tableInEditingMode_; }
    bool singleCellEdit() const { return singleCellEdit_; }
    const std::shared_ptr<Contact>& activeContact() const { return activeContact_; }
    const std::shared_ptr<RecentsRows>& arrayRecents() const { return arrayRecents_; }
    const std::shared_ptr<RecentsRows>& arrayMissed() const { return arrayMissed_; }
    const std::shared_ptr<kit::ui::TableView>& tableRecents() const { return tableRecents_; }
    const std::shared_ptr<kit::ui::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
    const std::shared_ptr<kit::ui::Button>& buttonAddConversation() const { return buttonAddConversation_; }
    const std::shared_ptr<StatusHeaderView>& statusHeader() const { return statusSlide_.header(); }
    const std::shared_ptr<kit::ui::Label>& labelPending() const { return labelPending_; }
    const std::shared_ptr<Conversation>& conversationToDelete() const { return conversationToDelete_; }
    const std::shared_ptr<kit::ui::TabBarController>& tabChannelController() const { return tabChannelController_; }
    const std::shared_ptr<kit::ui::TabBarController>& tabUserController() const { return tabUserController_; }
    const std::shared_ptr<kit::ui::ImageView>& transparentHeader() const { return transparentHeader_; }
    const std::shared_ptr<kit::ui::ImageView>& transparentFooter() const { return transparentFooter_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<RecentsViewController> self();
    // Either edit state: the whole table, or one row's swipe delete button.
    bool editing() const { return tableInEditingMode_ || singleCellEdit_; }
    bool foreground() const;
    void configureCell(RecentsBaseTableViewCell& cell, const RecentEntry& row);
    // The shown row of a cell whose button was pressed; nullopt outside edit states'
    // reach or when the row is gone.
    std::optional<RecentEntry> rowOfCell(const RecentsBaseTableViewCell& cell) const;
    // The receiving look on a cell: the author line, the counter, the busy look.
    void markReceiving(RecentsBaseTableViewCell& cell, const std::shared_ptr<Contact>& contact, int32_t seconds);
    void setRightButton(const std::string& titleKey, kit::ui::BarButtonItem::Style style, void (RecentsViewController::*action)());
    void stopEditing();
    void removeRow(size_t index);
    void openTalkScreen(const std::shared_ptr<Contact>& contact, bool animated);
    void pushTabBar(const std::shared_ptr<kit::ui::TabBarController>& tabs);
    // The contact's history alone, without a tab bar (the enterprise edition, a
    // conversation no longer listed).
    void pushHistory(const std::shared_ptr<Contact>& contact);
    void accountSwitchNotification();
    void startRelativeTimes();
    void stopRelativeTimes();
    double viewHeight() const;
    double bottomFadeOffset() const;

    std::shared_ptr<RecentsRows> arrayRecents_ = std::make_shared<RecentsRows>();
    std::shared_ptr<RecentsRows> arrayMissed_ = std::make_shared<RecentsRows>();
    int listFilter_ = 0;
    std::shared_ptr<kit::ui::SegmentedControl> segmentedControl_;
    std::shared_ptr<Contact> activeContact_;
    std::weak_ptr<RecentsBaseTableViewCell> recentsBaseTableViewCell_;
    bool tableInEditingMode_ = false;
    bool singleCellEdit_ = false;
    std::mutex listLock_;
    std::shared_ptr<kit::ui::TableView> tableRecents_;
    float initialTableOffset_ = 0;
    float lastTableContentOffset_ = 0;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
    StatusHeaderSlide statusSlide_;
    std::shared_ptr<kit::ui::Button> buttonAddConversation_;
    std::shared_ptr<kit::ui::Label> labelPending_;
    std::recursive_mutex screenSync_;
    std::shared_ptr<Conversation> conversationToDelete_;
    std::shared_ptr<Channel> addingTrendingChannel_;
    std::shared_ptr<kit::ui::TabBarController> tabChannelController_;
    std::shared_ptr<kit::ui::TabBarController> tabUserController_;
    kit::ui::NotificationCenter::ObserverId accountSwitchObserver_{};
    std::shared_ptr<kit::RunLoopTimer> relativeTimesTimer_;
};

}  // namespace tovik
