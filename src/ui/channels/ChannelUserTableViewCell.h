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

// The consumer edition's row of a channel's user: picture, title, status line and
// the mute and role icons. Stands in for the full row: parts are shown and hidden in
// place and checkLayout only closes the gaps of the icons. Main thread only.
class ChannelUserTableViewCell : public ContactTableViewCellBase {
public:
    static constexpr const char* kNibName = "ChannelUserTableViewCell";

    ChannelUserTableViewCell();
    static void registerNib();
    static std::shared_ptr<ChannelUserTableViewCell> makeCell();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void showStatusIcon(bool show) { imageStatus->hidden = !show; }
    void showImageMute(bool show) { imageMute->hidden = !show; }
    void showImageRole(bool show) { imageRole->hidden = !show; }
    // Lays the title out again after the icons beside it were shown or hidden.
    void checkLayout();

    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageMute = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageRole = std::make_shared<kit::ui::ImageView>();
    std::weak_ptr<ChannelUserTableViewCellDelegate> delegate;
};

}  // namespace tovik
