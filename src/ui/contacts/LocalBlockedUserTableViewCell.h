#pragma once

#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

// A row of the users blocked on this device: a selection mark, the picture and the
// name, laid out in code on fixed frames across the screen's width. The screen sets
// the mark itself. Main thread only.
class LocalBlockedUserTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "LocalBlockedUserTableViewCell";

    LocalBlockedUserTableViewCell();

    // The interface file "LocalBlockedUserTableViewCell".
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void layoutSubviews() override;
    void adjustFrames();

    std::shared_ptr<kit::ui::ImageView> imageSelection = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelName = std::make_shared<kit::ui::Label>();
};

}  // namespace tovik
