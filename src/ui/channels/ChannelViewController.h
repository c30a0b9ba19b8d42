#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "foundation/QueueRunner.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "ui/channels/ChannelItem.h"
#include "ui/channels/ChannelMeshTableViewCell.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/common/TovikViewController.h"
#include "ui/contacts/ContactRequestTableViewCell.h"

namespace tovik {

class Channel;
class ChannelInvitation;
class Contact;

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
// up by it, as it reads the model when it starts. Main thread unless said.
class ChannelViewController : public TovikViewController,
                              public kit::ui::TableViewDataSource,
                              public kit::ui::TableViewDelegate,
                              public ChannelTableViewCellDelegate,
                              public ChannelMeshTableViewCellDelegate,
                              public ContactRequestTableViewCellDelegate {
public:
    static constexpr int kScreenCode = 13;
    static constexpr int kInvitationsSummaryTag = 3333;
    static constexpr int kSingleInvitationTag = 3334;
    static constexpr double kRowHeight = 53;
    static constexpr double kDescriptionRowHeight = 57;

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

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0; }
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void scrollViewDidEndDragging(kit::ui::ScrollView&, bool willDecelerate) override;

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
    float lastTableContentOffset() const { return lastTableContentOffset_; }
    void setLastTableContentOffset(float offset) { lastTableContentOffset_ = offset; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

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
    // The description text a channel row shows: its profile's about text, else the
    // channel's own description; the rebuild falls back to the contact's profile.
    static std::string descriptionOf(const Channel& channel, bool withContactProfile);
    static double heightOf(const std::string& description);
    std::shared_ptr<kit::ui::TableViewCell> channelCell(kit::ui::TableView& table, const std::shared_ptr<Channel>& channel);
    std::shared_ptr<kit::ui::TableViewCell> channelMeshCell(kit::ui::TableView& table,
                                                            const std::shared_ptr<Channel>& channel);
    std::shared_ptr<kit::ui::TableViewCell> channelInviteCell(kit::ui::TableView& table,
                                                              const std::shared_ptr<ChannelInvitation>& invitation);
    void connectLook(kit::ui::Button& button, const Channel& channel) const;
    void showReceiving(ContactTableViewCellBase& cell, int32_t seconds);
    std::shared_ptr<ChannelViewController> self();

    std::shared_ptr<ChannelRows> rows_ = std::make_shared<ChannelRows>();
    std::shared_ptr<Builds> builds_ = std::make_shared<Builds>();
    std::unique_ptr<QueueRunner> queueRunner_;
    std::shared_ptr<kit::ui::TableView> myTableView_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<ContactTableViewCellBase> channelTableViewCell_;
    std::shared_ptr<ChannelItem> channelAction_;
    bool tableInit_ = false;
    float initialTableOffset_ = 0;
    float lastTableContentOffset_ = 0;
};

// Registers the interface files of the channel rows once.
void registerChannelNibs();

}  // namespace tovik
