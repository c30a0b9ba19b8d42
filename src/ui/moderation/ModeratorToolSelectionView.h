#pragma once

#include <memory>
#include <vector>

#include "kit/ui/View.h"
#include "ui/moderation/ModeratorToolsSelectionEntry.h"

namespace tovik {

class Contact;
class ModeratorToolSelectionView;

// Told which row of the menu panel was chosen.
class ModeratorToolSelectionDelegate {
public:
    virtual ~ModeratorToolSelectionDelegate() = default;
    virtual void moderatorToolSelectionView(ModeratorToolSelectionView& view,
                                            const ModeratorToolsSelectionEntry& selected) = 0;
};

// The talk screen's one menu panel: a list of rows, each a title over its detail,
// that reports the row chosen. The talk screen fills it for its selection,
// untrusted-user and conversation menus. Main thread only.
class ModeratorToolSelectionView : public kit::ui::View {
public:
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setDelegate(const std::weak_ptr<ModeratorToolSelectionDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ModeratorToolSelectionDelegate> delegate() const { return delegate_.lock(); }

    void setSelection(int selection) { selection_ = selection; }
    int selection() const { return selection_; }
    void setArrayRows(std::vector<ModeratorToolsSelectionEntry> rows);
    const std::vector<ModeratorToolsSelectionEntry>& rows() const { return rows_; }
    void setHideDisclosure(bool hide) { hideDisclosure_ = hide; }
    bool hideDisclosure() const { return hideDisclosure_; }
    // The channel or conversation whose votes a rate row shows.
    void setAChannel(const std::shared_ptr<Contact>& channel) { channel_ = channel; }
    const std::shared_ptr<Contact>& aChannel() const { return channel_; }

    void viewWillAppear() {}
    // Draws the rows anew.
    void viewDidAppear();
    void viewWillDisappear() {}

    // The user chose the row, with the duration picked for a timed row (-1 none).
    void chooseRow(size_t index, double duration = -1);

private:
    std::weak_ptr<ModeratorToolSelectionDelegate> delegate_;
    std::vector<ModeratorToolsSelectionEntry> rows_;
    std::shared_ptr<Contact> channel_;
    int selection_ = -1;
    bool hideDisclosure_ = false;
    bool visible_ = false;
};

}  // namespace tovik
