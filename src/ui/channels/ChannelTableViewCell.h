#pragma once

#include <memory>
#include <string>

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

class ChannelTableViewCell;

// Hears the consumer channel row's buttons.
class ChannelTableViewCellDelegate {
public:
    virtual ~ChannelTableViewCellDelegate() = default;
    virtual void channelCellConnectPressed(ChannelTableViewCell&) {}
    virtual void channelCellProfilePressed(ChannelTableViewCell&) {}
};

// The consumer edition's channel row: picture, title, status line, an optional
// description, the power button or its spinner, and the users, role and adult
// marks. The row keeps its layout tight: a hidden icon or button has its width
// constraint at 0, so the views placed after it move up; showing it again restores
// the width the interface file gave it. While a message plays in the channel the
// row is busy: the base's active look and counter, without the role and users
// icons. Main thread only.
class ChannelTableViewCell : public ContactTableViewCellBase {
public:
    static constexpr const char* kNibName = "ChannelTableViewCell";

    ChannelTableViewCell();
    static void registerNib();
    static std::shared_ptr<ChannelTableViewCell> makeCell();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void showOnlineUsage() override;
    void showBusy(bool busy) override;
    // On one line: trimmed, every line break inside a blank.
    void setDescription(const std::string& text);
    void showDescription(bool show) { labelDescription->hidden = !show; }
    void showConnectButton(bool show);
    // The spinner in the connect button's place, or the button back (widths kept).
    void showActivityIndicator(bool show);
    void showStatusIcon(bool show);
    void showImageUsers(bool show);
    void showImageRole(bool show);
    void showImageOver18(bool show);
    void onButtonProfile();
    void onButtonConnect();

    using Constraint = std::shared_ptr<kit::ui::LayoutConstraint>;
    Constraint constraintImageOver18Width;
    Constraint constraintImageRoleWidth;
    Constraint constraintImageStatusIconWidth;
    Constraint constraintImageUsersWidth;
    Constraint constraintConnectButtonWidth;

    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonConnect = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ActivityIndicatorView> activityIndicator =
        std::make_shared<kit::ui::ActivityIndicatorView>();
    std::shared_ptr<kit::ui::Label> labelDescription = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::ImageView> imageUsers = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageRole = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageOver18 = std::make_shared<kit::ui::ImageView>();
    std::weak_ptr<ChannelTableViewCellDelegate> delegate;

    float defaultWidthStatusIcon = 0;
    float defaultWidthImageRole = 0;
    float defaultWidthImageOver18 = 0;
    float defaultWidthImageUsers = 0;
    float defaultWidthConnectButton = 0;
};

}  // namespace tovik
