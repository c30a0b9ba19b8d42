#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

class ChannelUserMeshTableViewCell;

// Hears the crosslink button of an enterprise channel user's row.
class ChannelUserMeshTableViewCellDelegate {
public:
    virtual ~ChannelUserMeshTableViewCellDelegate() = default;
    virtual void channelCellCrosslinkPressed(ChannelUserMeshTableViewCell& cell) = 0;
};

// The enterprise edition's row of a channel's user: an optional job title, a users
// icon for a crosslink entry standing for a whole group, the crosslinked company's
// logo on a button, and a title centred in the row when there is no detail line.
// While busy its counter names the speaker of a crosslink. Main thread only.
class ChannelUserMeshTableViewCell : public ContactTableViewCellBase {
public:
    static constexpr const char* kNibName = "ChannelUserMeshTableViewCell";
    static constexpr float kInForce = 999;
    static constexpr float kUnused = 500;

    ChannelUserMeshTableViewCell();
    static void registerNib();
    static std::shared_ptr<ChannelUserMeshTableViewCell> makeCell();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void showJobTitle(bool show);
    void showCrosslinkButton(bool show);
    void showUsersImage(bool show);
    void centerTitleText(bool center);
    // " - <display name>" of a crosslinked speaker with a sender name, else "".
    static std::string getCrosslinkSender();
    void showOnlineUsage() override;
    void showBusy(bool busy) override;
    void onButtonCrosslink();

    static double trailingOf(const kit::ui::LayoutConstraint& constraint) { return -constraint.constant(); }

    std::shared_ptr<kit::ui::Label> labelJobTitle = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::LayoutConstraint> constraintJobTitleWidth;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintUsersImageWidth;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintCrosslinkButtonTrailing;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintDetailsTextLeading;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintTitleCenter;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintTitleTop;
    std::shared_ptr<kit::ui::Button> buttonCrosslink = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageCrosslink = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageUsers = std::make_shared<kit::ui::ImageView>();
    std::weak_ptr<ChannelUserMeshTableViewCellDelegate> delegate;

    double defaultWidthJobTitle = 0;
    double defaultWidthUsersImage = 0;
    double defaultCrosslinkButtonTrailing = 0;
    double defaultDetailsTextLeading = 0;
};

}  // namespace tovik
