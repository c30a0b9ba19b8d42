#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/QueueRunner.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "ui/channels/ChannelUserMeshTableViewCell.h"
#include "ui/channels/ChannelUserTableViewCell.h"
#include "ui/common/TovikViewController.h"
#include "ui/profile/InviteUsersToChannelViewController.h"
#include "ui/profile/ShareChannelViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class AlertPromptView;
class Channel;
class ChannelUser;
class ChannelUsersViewController;
class Contact;
class MessageManager;
class User;

// Told when the channel users screen is left or asks for a talk screen: the channel
// or a user, result 1 when a trending channel was added (else 0), and whether the
// back button left it. The receiver removes the screen.
class ChannelUsersViewDelegate {
public:
    virtual ~ChannelUsersViewDelegate() = default;
    virtual void channelUsersViewController(ChannelUsersViewController& screen, const std::shared_ptr<Contact>& user,
                                            int result, bool backPressed) = 0;
};

// The users of one channel, group channel or conversation: the online users, crosslink
// users first and then by how often they talked (equal counts by name ignoring
// case), filtered by the segments, and a conversation's offline members in a second
// section. The list is rebuilt on the screen's own queue and swapped in under the
// list's re-entrant monitor; one rebuild runs and at most one waits, taking up later
// requests. The speaker's row shows the busy look and rises each time the talking
// display starts again. The navigation bar carries talk (or add) and the power
// button with its password prompt; the invite and share buttons sit under the list.
// Main thread unless said.
class ChannelUsersViewController : public TovikViewController,
                                   public kit::ui::TableViewDataSource,
                                   public kit::ui::TableViewDelegate,
                                   public kit::ui::AlertViewDelegate,
                                   public ChannelUserTableViewCellDelegate,
                                   public ChannelUserMeshTableViewCellDelegate,
                                   public UserProfileViewControllerDelegate,
                                   public InviteUsersToChannelViewControllerDelegate,
                                   public ShareChannelViewDelegate {
public:
    static constexpr int kScreenCode = 12;
    static constexpr int kSpinnerTag = 34;
    static constexpr int kOwnerAdminModeratorBits = 0x83;
    static constexpr double kRowHeight = 52;
    static constexpr double kOfflineHeaderHeight = 26;
    static constexpr int kErrorUserListFailed = 26;
    static constexpr int kErrorChannelNotFound = 53;

    ChannelUsersViewController();
    ~ChannelUsersViewController() override;
    static std::shared_ptr<ChannelUsersViewController> initWithContact(const std::shared_ptr<Channel>& channel);

    void reloadChannel();
    std::shared_ptr<Channel> channel() const;
    void setChannel(const std::shared_ptr<Channel>& channel);
    void setDelegate(const std::weak_ptr<ChannelUsersViewDelegate>& delegate) { delegate_ = delegate; }
    bool fromTalkScreen = false;
    bool fromTrendingList = false;

    // The list.
    void getChannelUsers();
    void refreshUsers();
    void updateData();
    void updateView();
    void channelStatusChanged();
    void showOffline();
    void reloadTable();
    void setUsersBadge();
    int64_t getModeratorCount();
    bool isFiltered(const ChannelUser& user) const;
    int64_t indexOfContact(const std::string& name);
    void userTalked(const std::string& name);
    // A user of each visible row with a name, from its own section; empty when no
    // row is visible.
    std::vector<std::shared_ptr<User>> getVisibleContacts();
    void segmentSelection(int index);

    // The talking display.
    void onMessageStateChanged();
    void startAnimationReceiving(const std::shared_ptr<User>& author, int32_t seconds);
    void stopAnimationReceiving();
    void setTalkingText(const MessageManager& manager);

    // The navigation bar and the actions.
    void setRightNavigationButton();
    void setLeftNavigationButton();
    void onPowerButton();
    void connectDisconnectChannel(bool connect);
    void getPasswordForChannel();
    void alertFinished(int buttonIndex, AlertPromptView& prompt);
    void talkToUser(const std::shared_ptr<Contact>& user);
    void talkToChannel();
    void addTrendingChannel();
    void onBack();
    void onButtonInviteFriends();
    void onButtonShareChannel();
    // A plain alert with one button; empty texts take the default title and button.
    void alertMessage(const std::string& message, const std::string& title, const std::string& cancelButtonText);

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override { return kRowHeight; }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    // A drag that comes to rest asks once for the shown users' missing profiles.
    void scrollViewDidEndDragging(kit::ui::ScrollView&, bool willDecelerate) override;
    // The top shade shows once the list is scrolled past the search bar's height, the
    // bottom one until the list's end comes into view.
    void scrollViewDidScroll(kit::ui::ScrollView& scrollView) override;
    void requestVisibleProfiles();

    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) override;
    void channelUserCellProfilePressed(ChannelUserTableViewCell& cell) override;
    void channelCellCrosslinkPressed(ChannelUserMeshTableViewCell&) override {}
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void inviteUsersToChannelViewController(InviteUsersToChannelViewController& screen) override;
    void shareChannelViewController(ShareChannelViewController& screen, bool wasCanceled) override;

    // Read back by the tests and the tab helper.
    std::vector<std::shared_ptr<ChannelUser>> onlineRows();
    std::optional<std::vector<std::shared_ptr<ChannelUser>>> offlineRows();
    const std::shared_ptr<kit::ui::TableView>& tableChannelUsers() const { return tableChannelUsers_; }
    const std::shared_ptr<kit::ui::Label>& userBadge() const { return userBadge_; }
    const std::shared_ptr<kit::ui::ImageView>& transparentHeader() const { return transparentHeader_; }
    const std::shared_ptr<kit::ui::ImageView>& transparentFooter() const { return transparentFooter_; }
    const std::shared_ptr<kit::ui::Label>& labelTalking() const { return labelTalking_; }
    const std::shared_ptr<kit::ui::SegmentedControl>& segmentFilter() const { return segmentFilter_; }
    const std::shared_ptr<kit::ui::Button>& buttonInviteFriends() const { return buttonInviteFriends_; }
    const std::shared_ptr<kit::ui::Button>& buttonShareChannel() const { return buttonShareChannel_; }
    const std::shared_ptr<AlertPromptView>& alertPrompt() const { return alertPrompt_; }
    const std::shared_ptr<ContactTableViewCellBase>& channelUserTableViewCell() const { return channelUserTableViewCell_; }
    int segmentIndex() const;
    bool trendingChannel() const { return trendingChannel_; }
    bool showRightSpinner() const { return showRightSpinner_; }
    bool channelConnected() const { return channelConnected_; }
    bool powerButtonPressed() const { return powerButtonPressed_; }
    // Rebuilds running or waiting: 0, 1 or 2.
    int userListRefeshCount() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // What the rebuilds share with the screen, so that they never hold the screen
    // itself: the two sections under the list's monitor, the gate of running and
    // waiting rebuilds, and what a rebuild reads of the screen (the channel, the
    // account's name and the filter) under their own lock.
    struct Lists {
        std::recursive_mutex monitor;
        std::vector<std::shared_ptr<ChannelUser>> arrayUsers;
        std::optional<std::vector<std::shared_ptr<ChannelUser>>> offlineUsers;
        std::mutex gate;
        bool running = false;
        bool waiting = false;
        mutable std::mutex readLock;
        std::shared_ptr<Channel> channel;
        std::string myself;
        int segmentIndex = 0;
    };
    // On the queue: the new online list from the channel now, with the counts carried over.
    static void refreshUsersList(Lists& lists);
    static bool isFiltered(const ChannelUser& user, int segmentIndex, const Channel* channel);
    void refreshUserInterface();
    // The table between the segments and the talking line, the buttons under it, by
    // the view's size now.
    void layoutViews();
    // The shades at the list's top and bottom edges: made on the first appearance,
    // the bottom one moved with the list on later ones.
    void placeShades();
    // A tab bar that holds only this screen is hidden; the list takes its room.
    void setActiveTab();
    void updateThemeDetails();
    static void insertSorted(std::vector<std::shared_ptr<ChannelUser>>& list, const std::shared_ptr<ChannelUser>& user);
    std::shared_ptr<kit::ui::TableViewCell> channelUserCell(kit::ui::TableView& table, const ChannelUser& user);
    std::shared_ptr<kit::ui::TableViewCell> channelUserMeshCell(kit::ui::TableView& table, const ChannelUser& user);
    std::shared_ptr<ChannelUser> userAt(kit::ui::IndexPath indexPath);
    void pushProfile(const std::shared_ptr<ChannelUser>& user, bool fromTalk);
    bool isSameChannel(const std::optional<std::string>& name) const;
    void answerDelegate(const std::shared_ptr<Contact>& contact, int result, bool backPressed);
    std::shared_ptr<ChannelUsersViewController> self();

    std::weak_ptr<ChannelUsersViewDelegate> delegate_;
    std::unique_ptr<QueueRunner> queueRunner_;
    std::shared_ptr<Lists> lists_ = std::make_shared<Lists>();
    bool trendingChannel_ = false;
    bool firstTime_ = true;
    bool showRightSpinner_ = false;
    bool channelConnected_ = false;
    bool powerButtonPressed_ = false;
    std::string lastIncomingAuthor_;
    std::shared_ptr<ContactTableViewCellBase> channelUserTableViewCell_;
    std::shared_ptr<AlertPromptView> alertPrompt_;
    std::shared_ptr<kit::ui::TableView> tableChannelUsers_;
    std::shared_ptr<kit::ui::View> segmentContainer_;
    std::shared_ptr<kit::ui::SegmentedControl> segmentFilter_;
    std::shared_ptr<kit::ui::Button> buttonInviteFriends_;
    std::shared_ptr<kit::ui::Button> buttonShareChannel_;
    std::shared_ptr<kit::ui::Label> labelTalking_;
    std::shared_ptr<kit::ui::Label> userBadge_;
    std::shared_ptr<kit::ui::Label> labelPending_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
};

}  // namespace tovik
