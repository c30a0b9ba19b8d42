#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"
#include "ui/history/VoteTableViewCell.h"
#include "ui/moderation/ModeratorToolAction.h"

namespace tovik {

class Channel;
class ChannelUser;
class Contact;
class ModeratorToolsView;

// Told of a choice on the moderator tools: the user it is about, the
// ModeratorToolAction and, for a timed mute or block, the seconds (else -1).
class ModeratorToolsDelegate {
public:
    virtual ~ModeratorToolsDelegate() = default;
    virtual void moderatorToolsView(ModeratorToolsView& view, const std::string& user, int type, double duration) = 0;
};

// The moderation panel of one channel on the talk screen: block, mute or unmute and
// bounce the last speaker (block and mute with a duration chooser, one open at a
// time), rate the last message, talk to all moderators, mute all untrusted users in
// the Kurat mode, and the online staff and (Kurat mode) untrusted users to talk to.
// It sends only the vote itself; every other choice goes to its delegate. Each
// row is a ChannelUser: a user with its role bits, or an action with its code in
// place of the role. Main thread only.
class ModeratorToolsView : public kit::ui::View,
                           public EventListener,
                           public VoteCellDelegate,
                           public kit::ui::TableViewDataSource,
                           public kit::ui::TableViewDelegate {
public:
    static constexpr double kChooserHeight = 100;
    static constexpr double kHeaderHeight = 10;

    ModeratorToolsView();
    ~ModeratorToolsView() override;

    // Binds the panel to the channel: the same channel again only refreshes it.
    void viewDidLoad(const std::shared_ptr<Contact>& channel);
    const std::shared_ptr<Contact>& channel() const { return channel_; }
    bool hasBeenLoaded() const { return hasBeenLoaded_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setDelegate(const std::weak_ptr<ModeratorToolsDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ModeratorToolsDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<kit::ui::TableView>& tableTools() const { return table_; }

    // Listens to the hub, asks for the channel's users and rebuilds the rows.
    void viewWillAppear();
    void viewWillDisappear();

    const std::vector<std::shared_ptr<ChannelUser>>& arrayItems() const { return arrayItems_; }
    const std::string& lastTalkingUser() const { return lastTalkingUser_; }
    // The rows anew from the channel's online users and last speaker.
    void getUserLists();

    // The block or mute row's clock button, a chooser's back button, a chooser's
    // duration button (0 to 3).
    void openChooser(int row);
    void closeChooser(int row);
    void chooseDuration(int chooserCode, int index);

    void onEvent(const std::shared_ptr<const Event>& event) override;
    void voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                           const std::shared_ptr<void>& object) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0; }
    std::shared_ptr<kit::ui::View> viewForFooterInSection(kit::ui::TableView&, int64_t) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

private:
    std::shared_ptr<Channel> boundChannel() const;
    std::shared_ptr<ChannelUser> rowAt(int64_t row) const;
    int indexOfCode(int code) const;
    bool isUserRow(const ChannelUser& row) const;
    std::string detailOf(const ChannelUser& row) const;
    void getChannelUsers();
    void closeChoosers();
    void report(const std::string& user, int code, double duration);
    void ensureSetUp();
    std::shared_ptr<kit::ui::TableViewCell> durationCell(kit::ui::TableView& table, int row, const ChannelUser& item);
    std::shared_ptr<kit::ui::TableViewCell> voteCell(kit::ui::TableView& table, int row, const ChannelUser& item);
    std::shared_ptr<kit::ui::TableViewCell> toolCell(kit::ui::TableView& table, const ChannelUser& item);

    std::weak_ptr<ModeratorToolsDelegate> delegate_;
    std::shared_ptr<Contact> channel_;
    std::string lastTalkingUser_;
    std::vector<std::shared_ptr<ChannelUser>> arrayItems_;
    std::vector<std::shared_ptr<ChannelUser>> arrayModerators_;
    std::vector<std::shared_ptr<ChannelUser>> arrayUntrusted_;
    std::shared_ptr<ChannelUser> cuBlockOriginal_, cuMuteOriginal_, cuBlockTime_, cuMuteTime_;
    bool visible_ = false;
    bool hasBeenLoaded_ = false;
    bool setUp_ = false;
    std::shared_ptr<kit::ui::TableView> table_ = std::make_shared<kit::ui::TableView>();
};

}  // namespace tovik
