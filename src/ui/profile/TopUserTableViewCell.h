#pragma once

#include <cstdint>
#include <memory>

#include "kit/graphics/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

class TopUserTableViewCell;

// Hears a top-user row's buttons; action 1 is the profile button.
class TopUserCellDelegate {
public:
    virtual ~TopUserCellDelegate() = default;
    virtual void topUserCellDelegate(TopUserTableViewCell& cell, int action) = 0;
};

// A row of a channel's top users: rank, reputation coloured by sign with its arrow,
// picture, name and display name, and a profile button. Rank and reputation are as
// wide as their texts at the right edge, and the names take the room left of them;
// a row without a display name centres the name. Every reuse puts the parts back
// where the cell first placed them. Main thread only.
class TopUserTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "TopUserTableViewCell";
    static constexpr int kActionProfile = 1;

    TopUserTableViewCell();
    static void registerNib();

    void prepareForReuse() override;
    void layoutSubviews() override;
    void setReputationColor(int64_t reputation);
    void onButtonProfile();

    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Label> labelTitle = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelDetail = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelRank = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::ImageView> imageReputation = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelReputation = std::make_shared<kit::ui::Label>();
    std::weak_ptr<TopUserCellDelegate> delegate;

private:
    void reset();

    // Where the parts stood as the cell was built.
    kit::Rect fmTitle_, fmDetail_, fmRank_, fmReputation_, fmImageReputation_, fmImageProfile_;
};

}  // namespace tovik
