#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "foundation/QueueRunner.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TableView.h"
#include "ui/channels/ChannelItem.h"
#include "ui/channels/ChannelMeshTableViewCell.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/channels/InviteRequestsViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/StatusHeaderSlide.h"
#include "ui/common/TovikViewController.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

class AlertPromptView;
class Channel;
class ChannelInvitation;
class Contact;
class StatusHeaderView;

// The rows of the channels tab, shared by the screen (main thread) and its rebuilds
// (the screen's queue): channels and group channels with an invitation row on top.
// Every read and write holds the re-entrant monitor, so a holder may call the
// screen's lookups that take it again.
class ChannelRows {
public:
    using Row = std::variant<std::shared_ptr<Contact>, std::shared_ptr<ChannelInvitation>>;
    std::recursive_mutex monitor;
    std::vector<Row> rows;
};

// The channels tab: the account's channels and group channels in the contact list's
// order (an invitation row on top), rebuilt on the screen's own queue from copies of
// the model and swapped in under the rows' monitor; the row of the channel being
// heard shows the busy look, a pending connect or disconnect its spinner. One
// rebuild runs at a time and at most one waits: a request while one waits is taken
// up by it, as it reads the model when it starts. From the rows the user connects
// and disconnects channels (asking for a refused password), answers invitations,
// deletes rows in edit mode and opens profiles; a banner slides in while the account
// is not signed in, and the right button follows the sign-in state. Main thread
// unless said.
class ChannelViewController : public TovikViewController,
                              public kit::ui::TableViewDataSource,
                              public kit::ui::TableViewDelegate,
                              public kit::ui::AlertViewDelegate,
                              public ChannelTableViewCellDelegate,
                              public ChannelMeshTableViewCellDelegate,
                              public ContactRequestTableViewCellDelegate,
                              public SelectionViewDelegate,
                              public InviteRequestsDelegate,
                              public ChannelProfileViewControllerDelegate,
                              public ChannelUsersViewDelegate,
                              public SelectChannelViewDelegate {
public:
    static constexpr int kScreenCode = 13;
    static constexpr int kInvitationsSummaryTag = 3333;
    static constexpr int kSingleInvitationTag = 3334;
    static constexpr double kRowHeight = 53;
    static constexpr double kDescriptionRowHeight = 57;
    static constexpr double kAddChannelStripHeight = 55;
    static constexpr double kPasswordRetrySeconds = 0.5;
    static constexpr double kFadeHeight = 5;

    ChannelViewController();
    ~ChannelViewController() override;

    void updateContactList();
    void updateContactListFinish();
    void reloadData();
    void showTableHeaderText();
    int64_t indexOfContact(const std::string& name);
    int64_t lastIndex();
    // The height of the description in 14-point text within the screen width less
    // 90 by 38, the fraction cut off.
    static int getStringHeight(const std::string& text);
    void talkNow(int64_t row, bool animate);
    void onMessageStateChanged();
    void startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds);
    void stopAnimationReceiving();
    bool isBusyChannel(const std::string& name);
    void updateConnectionActivity();
    // The description text a channel row shows: its profile's about text, else the
    // channel's own description; the rebuild falls back to the contact's profile.
    static std::string descriptionOf(const Channel& channel, bool withContactProfile);
    // A channel row's power button: on while the channel is connected.
    static void connectLook(kit::ui::Button& button, const Channel& channel);

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0; }
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    bool canEditRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    kit::ui::CellEditingStyle editingStyleForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    bool shouldIndentWhileEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void willBeginEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void didEndEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void commitEditingStyle(kit::ui::TableView&, kit::ui::CellEditingStyle, kit::ui::IndexPath) override;
    void scrollViewDidScroll(kit::ui::ScrollView&) override;
    void scrollViewDidEndDragging(kit::ui::ScrollView&, bool willDecelerate) override;

    // Row actions.
    void channelCellConnectPressed(ChannelTableViewCell& cell) override;
    void channelCellProfilePressed(ChannelTableViewCell& cell) override;
    void channelMeshCellConnectPressed(ChannelMeshTableViewCell& cell) override;
    void contactRequestCellProfilePressed(ContactRequestTableViewCell& cell) override;
    void handleConnectDisconnectButton(const std::string& name);
    void connectDisconnectChannel(bool connect);
    void getPasswordForChannel();
    void alertFinished(int buttonIndex, AlertPromptView& prompt);
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) override;
    void respondToInviteRequest(bool decline, const std::shared_ptr<ChannelInvitation>& invitation);
    void removeChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    void removeContactRequests();
    void editButtonPressed();
    void stopEditing();
    void onFindCreateButton();
    void talkToTrendingChannel(const std::string& name);

    // Answers of the screens this one opens.
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void inviteRequestsViewController(InviteRequestsViewController& screen) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;
    void channelUsersViewController(ChannelUsersViewController& screen, const std::shared_ptr<Contact>& user,
                                    int result, bool backPressed) override;
    void selectChannelViewController(SelectChannelViewController& screen, const std::string& name,
                                     bool isUser) override;

    // The frame: banner, buttons and events.
    void onEvent(const std::shared_ptr<const Event>& event) override;
    void showStatusHeader();
    void setNavigationButtons();
    void hideFindCreateButton(bool hide);
    void updateThemeDetails();
    void accountSwitchNotification();

    const std::shared_ptr<ChannelRows>& tovikChannels() const { return rows_; }
    const std::shared_ptr<kit::ui::TableView>& myTableView() const { return myTableView_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::shared_ptr<kit::ui::View>& tableHeader() const { return tableHeader_; }
    bool tableInit() const { return tableInit_; }
    // Rebuilds running or waiting: 0, 1 or 2.
    int contactListQueueEntries() const;
    const std::shared_ptr<ContactTableViewCellBase>& channelTableViewCell() const { return channelTableViewCell_; }
    const std::shared_ptr<ChannelItem>& channelAction() const { return channelAction_; }
    void setChannelAction(std::shared_ptr<ChannelItem> action) { channelAction_ = std::move(action); }
    bool tableInEditingMode = false;
    bool singleCellEdit = false;
    const std::shared_ptr<AlertPromptView>& alertPrompt() const { return alertPrompt_; }
    const std::shared_ptr<ChannelInvitation>& channelInviteAdd() const { return channelInviteAdd_; }
    const std::shared_ptr<StatusHeaderView>& statusHeader() const { return statusSlide_.header(); }
    bool statusHeaderBusy() const { return statusSlide_.busy(); }
    const std::shared_ptr<kit::ui::Button>& buttonFindCreate() const { return buttonFindCreate_; }
    const std::string& currentUser() const { return currentUser_; }
    float lastTableContentOffset() const { return lastTableContentOffset_; }
    void setLastTableContentOffset(float offset) { lastTableContentOffset_ = offset; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // What a rebuild shares with the screen: the rows, the gate of running and
    // waiting builds and whether a channel has ever been seen.
    struct Builds {
        std::mutex lock;
        bool running = false;
        bool waiting = false;
        bool channelsExist = false;
    };
    static void build(const std::shared_ptr<ChannelRows>& rows, const std::shared_ptr<Builds>& builds);
    static std::vector<ChannelRows::Row> buildRows(Builds& builds);
    static double heightOf(const std::string& description);
    std::shared_ptr<kit::ui::TableViewCell> channelCell(kit::ui::TableView& table, const std::shared_ptr<Channel>& channel);
    std::shared_ptr<kit::ui::TableViewCell> channelMeshCell(kit::ui::TableView& table,
                                                            const std::shared_ptr<Channel>& channel);
    std::shared_ptr<kit::ui::TableViewCell> channelInviteCell(kit::ui::TableView& table,
                                                              const std::shared_ptr<ChannelInvitation>& invitation);
    void showReceiving(ContactTableViewCellBase& cell, int32_t seconds);
    std::shared_ptr<ChannelViewController> self();
    // The invitation at the row, or nullptr; under the rows' monitor.
    std::shared_ptr<ChannelInvitation> invitationAt(int64_t row);
    std::shared_ptr<Channel> channelAt(int64_t row);
    void openInvitation(int64_t row);
    void openChannelProfile(std::shared_ptr<ChannelProfileViewController> profile);
    void setRightButton(const std::string& titleKey, kit::ui::BarButtonItem::Style style,
                        void (ChannelViewController::*action)());
    double viewHeight() const;
    void updateBadge();
    bool active() const;

    std::shared_ptr<ChannelRows> rows_ = std::make_shared<ChannelRows>();
    std::shared_ptr<Builds> builds_ = std::make_shared<Builds>();
    std::unique_ptr<QueueRunner> queueRunner_;
    std::shared_ptr<kit::ui::TableView> myTableView_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<ContactTableViewCellBase> channelTableViewCell_;
    std::shared_ptr<ChannelItem> channelAction_;
    std::shared_ptr<AlertPromptView> alertPrompt_;
    std::shared_ptr<ChannelInvitation> channelInviteAdd_;
    std::vector<std::string> arrayActions_;
    std::vector<std::string> arrayActionImages_;
    StatusHeaderSlide statusSlide_;
    std::shared_ptr<kit::ui::Button> buttonFindCreate_;
    std::shared_ptr<kit::ui::Label> labelPending_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
    std::string currentUser_;
    std::mutex screenSync_;
    kit::ui::NotificationCenter::ObserverId accountSwitchObserver_{};
    bool tableInit_ = false;
    float initialTableOffset_ = 0;
    float lastTableContentOffset_ = 0;
};

// Registers the interface files of the channel rows once.
void registerChannelNibs();

}  // namespace tovik
