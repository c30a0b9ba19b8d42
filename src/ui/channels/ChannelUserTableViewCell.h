#pragma once

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

class ChannelUserTableViewCell;

// Hears the profile button of a channel user's row.
class ChannelUserTableViewCellDelegate {
public:
    virtual ~ChannelUserTableViewCellDelegate() = default;
    virtual void channelUserCellProfilePressed(ChannelUserTableViewCell&) {}
};

// The consumer edition's row of a channel's user, in two lines: the role icon and
// the name above (viewTop), the status and mute icons and the detail text below
// (viewBottom), beside the user's picture. Hidden icons take no width and no gap,
// so what follows them moves left; a lower line with nothing to show is dropped,
// which centres the name in the row. Main thread only.
class ChannelUserTableViewCell : public ContactTableViewCellBase {
public:
    static constexpr const char* kNibName = "ChannelUserTableViewCell";
    static constexpr double kRowHeight = 52;

    ChannelUserTableViewCell();
    static void registerNib();
    static std::shared_ptr<ChannelUserTableViewCell> makeCell();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void showStatusIcon(bool show);
    void showImageMute(bool show);
    void showImageRole(bool show);
    void showViewBottom(bool show);
    // After the owner filled the row: drops an empty lower line, and puts the idle
    // detail text back.
    void checkLayout();
    void showBusy(bool busy) override;
    void onButtonProfile();

    using Constraint = std::shared_ptr<kit::ui::LayoutConstraint>;
    Constraint constraintImageMuteWidth;
    Constraint constraintImageRoleWidth;
    Constraint constraintImageStatusIconWidth;
    Constraint constraintViewBottomBottom;
    Constraint constraintTitleTextLeading;
    Constraint constraintLine2Leading;
    Constraint constraintImageStatusIconLeading;
    Constraint constraintImageMuteLeading;

    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageMute = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageRole = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::View> viewTop = std::make_shared<kit::ui::View>();
    std::shared_ptr<kit::ui::View> viewBottom = std::make_shared<kit::ui::View>();
    std::weak_ptr<ChannelUserTableViewCellDelegate> delegate;

    float defaultWidthStatusIcon = 0;
    float defaultWidthImageRole = 0;
    float defaultWidthImageMute = 0;
    float defaultBottomViewBottom = 0;
    float defaultTitleTextLeading = 0;
    float defaultLine2Leading = 0;
    float defaultImageStatusIconLeading = 0;
    float defaultImageMuteLeading = 0;
};

}  // namespace tovik
