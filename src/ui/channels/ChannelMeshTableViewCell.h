#pragma once

#include <memory>

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/LayoutConstraint.h"
#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

class ChannelMeshTableViewCell;

// Hears the enterprise channel row's buttons; both taps are optional.
class ChannelMeshTableViewCellDelegate {
public:
    virtual ~ChannelMeshTableViewCellDelegate() = default;
    virtual void channelMeshCellConnectPressed(ChannelMeshTableViewCell&) {}
    virtual void channelMeshCellCrosslinkPressed(ChannelMeshTableViewCell&) {}
};

// The enterprise edition's channel row: a power button (replaced by a spinner while
// the channel connects or disconnects), a users icon for an online channel and a
// crosslink button with the logo of the company crosslinked into the channel. A
// collapsed button has width 0 and is moved out past the row's edge by its own nib
// width; the label ends follow through constraint priorities (999 in force, 750 the
// fallback, 500 unused). Main thread only.
class ChannelMeshTableViewCell : public ContactTableViewCellBase {
public:
    static constexpr const char* kNibName = "ChannelMeshTableViewCell";
    static constexpr float kInForce = 999;
    static constexpr float kFallback = 750;
    static constexpr float kUnused = 500;

    ChannelMeshTableViewCell();
    static void registerNib();
    static std::shared_ptr<ChannelMeshTableViewCell> makeCell();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void showImageUsers(bool show);
    void showActivityIndicator(bool show);
    void showConnectButton(bool show);
    void showCrosslinkButton(bool show);
    void adjustConstraints();
    void adjustCrosslinkConstraints();
    void showOnlineUsage() override;
    void showBusy(bool busy) override;
    void onButtonConnect();
    void onButtonCrosslink();

    // A button's distance from the row's right edge (negative: moved out past it).
    static double trailingOf(const kit::ui::LayoutConstraint& constraint) { return -constraint.constant(); }

    bool crosslinkButtonHidden = false;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintImageUsersWidth;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintConnectButtonWidth;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintConnectButtonTrailing;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintCrosslinkButtonWidth;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintCrosslinkButtonTrailing;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintDetailTextTrailingCrosslinkButton;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintDetailTextTrailingConnectButton;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintTitleTextTrailingCrosslinkButton;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintTitleTextTrailingConnectButton;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintTitleTextTrailingLevelMeter;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintLevelMeterTrailingMargin;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintLevelMeterTrailingConnectButton;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activityIndicator = std::make_shared<kit::ui::ActivityIndicatorView>();
    std::shared_ptr<kit::ui::Button> buttonConnect = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageUsers = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonCrosslink = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageCrosslink = std::make_shared<kit::ui::ImageView>();
    std::weak_ptr<ChannelMeshTableViewCellDelegate> delegate;

    double defaultWidthImageUsers = 0;
    double defaultWidthConnectButton = 0;
    double defaultTrailingConnectButton = 0;
    double defaultWidthCrosslinkButton = 0;
    double defaultTrailingCrosslinkButton = 0;

private:
    // Whether crosslinkButtonHidden was recorded by a busy look since the last reset.
    bool busySinceReset_ = false;
    static void setTrailing(kit::ui::LayoutConstraint& constraint, double trailing) { constraint.setConstant(-trailing); }
};

}  // namespace tovik
