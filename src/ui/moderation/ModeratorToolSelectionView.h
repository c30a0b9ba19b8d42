#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"
#include "ui/history/VoteTableViewCell.h"
#include "ui/moderation/ModeratorSelectionRowType.h"
#include "ui/moderation/ModeratorToolsSelectionEntry.h"

namespace tovik {

class Channel;
class Contact;
class ModeratorSelectionTableViewCell;
class ModeratorToolSelectionView;

// Told which row of the menu panel was picked.
class ModeratorToolSelectionDelegate {
public:
    virtual ~ModeratorToolSelectionDelegate() = default;
    virtual void moderatorToolSelectionView(ModeratorToolSelectionView& view,
                                            const ModeratorToolsSelectionEntry& selected) = 0;
};

// A menu panel: one table of rows supplied by the screen that shows it (the talk
// screen's user, untrusted and conversation menus, the image viewer's menu), each
// picked row handed back to the delegate. Three kinds of row it knows itself: the
// block and mute rows, whose clock button turns the row in place into a duration
// chooser (one chooser open at a time) and whose entry comes back with the chosen
// seconds; the vote rows, whose like or unlike it sends to the hub before handing
// the row back; everything else comes back as picked. Main thread only.
class ModeratorToolSelectionView : public kit::ui::View,
                                   public EventListener,
                                   public VoteCellDelegate,
                                   public kit::ui::TableViewDataSource,
                                   public kit::ui::TableViewDelegate {
public:
    // How old a message may be for a vote, in seconds.
    static constexpr double kVoteAgeSeconds = 7200;
    static constexpr double kHeaderHeight = 10;

    ModeratorToolSelectionView();
    ~ModeratorToolSelectionView() override;

    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setDelegate(const std::weak_ptr<ModeratorToolSelectionDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ModeratorToolSelectionDelegate> delegate() const { return delegate_.lock(); }
    void setSelection(int selection) { selection_ = selection; }
    int selection() const { return selection_; }
    void setArrayRows(std::vector<ModeratorToolsSelectionEntry> rows);
    std::vector<ModeratorToolsSelectionEntry> rows();
    void setHideDisclosure(bool hide) { hideDisclosure_ = hide; }
    bool hideDisclosure() const { return hideDisclosure_; }
    void setUseDarkTheme(bool dark) { useDarkTheme_ = dark; }
    bool useDarkTheme() const { return useDarkTheme_; }
    // The channel or conversation the vote rows are about.
    void setAChannel(const std::shared_ptr<Contact>& channel) { channel_ = channel; }
    const std::shared_ptr<Contact>& aChannel() const { return channel_; }
    const std::shared_ptr<kit::ui::TableView>& tableSelections() const { return table_; }

    // Finds the caller's mute and block rows (their choosers act on those entries)
    // and reloads; callers whose menu has either call it before showing the panel.
    void viewWillAppear();
    // Listens to the hub and reloads.
    void viewDidAppear();
    void viewWillDisappear();
    void removeTableHeader();
    // The first row of the type, -1 when none.
    int indexForType(int type);

    // The clock button of a block or mute row, a chooser's back button, a
    // duration button (0 to 3) of an open chooser.
    void openChooser(int row);
    void closeChooser(int row);
    void chooseDuration(int chooserType, int index);

    void onEvent(const std::shared_ptr<const Event>& event) override;
    void voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                           const std::shared_ptr<void>& object) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::shared_ptr<kit::ui::View> viewForFooterInSection(kit::ui::TableView&, int64_t) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

private:
    // The entry at the row, when there is one.
    std::optional<ModeratorToolsSelectionEntry> rowAt(int64_t row);
    void replaceRow(int row, const ModeratorToolsSelectionEntry& entry);
    void reloadRow(int row);
    void handBack(const ModeratorToolsSelectionEntry& entry);
    std::shared_ptr<kit::ui::TableViewCell> plainCell(kit::ui::TableView& table, int row,
                                                      const ModeratorToolsSelectionEntry& entry);
    std::shared_ptr<kit::ui::TableViewCell> voteCell(kit::ui::TableView& table, int row,
                                                     const ModeratorToolsSelectionEntry& entry);
    std::string voteIdOf(const ModeratorToolsSelectionEntry& entry) const;
    std::shared_ptr<Channel> channel() const;
    std::string votesLeftText() const;
    void ensureSetUp();

    std::weak_ptr<ModeratorToolSelectionDelegate> delegate_;
    std::mutex rowsLock_;
    std::vector<ModeratorToolsSelectionEntry> arrayRows_;
    std::shared_ptr<Contact> channel_;
    int selection_ = -1;
    bool useDarkTheme_ = false;
    bool hideDisclosure_ = false;
    bool visible_ = false;
    bool setUp_ = false;
    ModeratorToolsSelectionEntry mtseMuteTime_;
    ModeratorToolsSelectionEntry mtseBlockTime_;
    std::optional<ModeratorToolsSelectionEntry> mtseMuteOriginal_;
    std::optional<ModeratorToolsSelectionEntry> mtseBlockOriginal_;
    std::shared_ptr<ModeratorSelectionTableViewCell> dimCell_;
    std::shared_ptr<kit::ui::TableView> table_ = std::make_shared<kit::ui::TableView>();
    std::shared_ptr<kit::ui::View> tableHeader_;
};

}  // namespace tovik
