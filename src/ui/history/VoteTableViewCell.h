#pragma once

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

class VoteTableViewCell;

// What a vote row's buttons report.
enum class VoteCellAction { Like = 1, Unlike = 2, Profile = 3 };

// Hears a vote row's taps; the receiver finds the row from the cell's tag.
class VoteCellDelegate {
public:
    virtual ~VoteCellDelegate() = default;
    virtual void voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                                   const std::shared_ptr<void>& object) = 0;
};

// The row in which the user rates a channel voice message or picture: a title with
// the vote icon, a detail line (votes left, or why voting is closed), the author's
// picture and the like and unlike buttons. Every reuse returns it to the plain look
// (empty texts, buttons without a normal-state image) until its table sets one.
// Main thread only.
class VoteTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VoteTableViewCell";
    static constexpr double kRowHeight = 54;

    VoteTableViewCell();
    // Makes the interface file "VoteTableViewCell" loadable.
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override { commonInit(); }
    void commonInit();

    void setButtonLikeSelected(bool selected);
    void setButtonUnlikeSelected(bool selected);
    void setVoteButtonsDisabled();
    // The dark look of the image viewer's options: light texts on an opaque dark row.
    void setDark();
    // The kit's cells have no layout margins of their own: nothing to clear.
    void setInsets() {}
    // As a row of the moderator panels: its picture, icon, title and detail where the
    // panel's other rows have theirs.
    void placeAsToolPanelRow();

    void onButtonLike() { send(VoteCellAction::Like); }
    void onButtonUnlike() { send(VoteCellAction::Unlike); }
    void onButtonProfile() { send(VoteCellAction::Profile); }

    std::shared_ptr<kit::ui::Label> labelTitle = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelDetail = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageTitle = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonLike = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonUnlike = std::make_shared<kit::ui::Button>();
    std::weak_ptr<VoteCellDelegate> delegate;

private:
    void send(VoteCellAction action);
};

}  // namespace tovik
