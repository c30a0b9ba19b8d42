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
// marks. Stands in for the full row: parts are shown and hidden in place, without
// the row's own layout rules. Main thread only.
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
    void setDescription(const std::string& text) { labelDescription->text = text; }
    void showDescription(bool show) { labelDescription->hidden = !show; }
    void showConnectButton(bool show) { buttonConnect->hidden = !show; }
    void showActivityIndicator(bool show);
    void showStatusIcon(bool show) { imageStatus->hidden = !show; }
    void showImageUsers(bool show) { imageUsers->hidden = !show; }
    void showImageRole(bool show) { imageRole->hidden = !show; }
    void showImageOver18(bool show) { imageOver18->hidden = !show; }

    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonConnect = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ActivityIndicatorView> activityIndicator = std::make_shared<kit::ui::ActivityIndicatorView>();
    std::shared_ptr<kit::ui::Label> labelDescription = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::ImageView> imageUsers = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageRole = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageOver18 = std::make_shared<kit::ui::ImageView>();
    std::weak_ptr<ChannelTableViewCellDelegate> delegate;
};

}  // namespace tovik
