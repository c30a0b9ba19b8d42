#pragma once

#include "kit/ui/TableViewCell.h"

namespace tovik {

// A title-and-value row whose title stops short of its value, so a long title is
// cut before it reaches the figures. Main thread only.
class TextLimitCell : public kit::ui::TableViewCell {
public:
    static constexpr double kValueRoom = 35;

    explicit TextLimitCell(std::string reuseIdentifier)
        : TableViewCell(kit::ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {}

    void layoutSubviews() override;
};

}  // namespace tovik
