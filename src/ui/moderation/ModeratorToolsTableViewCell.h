#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

class ModeratorToolsTableViewCell;

// Told when the picture of a row is tapped.
class ModeratorToolsTableViewCellDelegate {
public:
    virtual ~ModeratorToolsTableViewCellDelegate() = default;
    virtual void moderatorToolsCellProfilePressed(ModeratorToolsTableViewCell&) {}
};

// A row of the moderator tools panel for a group, the bounce or unmute of the last
// speaker, or a staff or untrusted user: the picture with a small status image,
// the title over its detail. Main thread only.
class ModeratorToolsTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ModeratorToolsTableViewCell";

    ModeratorToolsTableViewCell();
    // Makes the interface file "ModeratorToolsTableViewCell" loadable.
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override { commonInit(); }
    void commonInit();
    void layoutSubviews() override;

    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelTitleText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelDetailText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::string contactName;
    std::weak_ptr<ModeratorToolsTableViewCellDelegate> delegate;
};

}  // namespace tovik
