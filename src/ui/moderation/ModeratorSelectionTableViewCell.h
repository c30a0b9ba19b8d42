#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

// The row of the menu panel and of the moderator tools' block and mute rows: a
// picture or icon at the left, an optional small icon before the title, the title
// over its detail, the clock or back button at the right and, in a duration
// chooser, the four duration buttons under the detail. Every reuse hides the
// duration buttons and takes the actions off every button. Main thread only.
class ModeratorSelectionTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ModeratorSelectionTableViewCell";

    ModeratorSelectionTableViewCell();
    // Makes the interface file "ModeratorSelectionTableViewCell" loadable.
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override { reset(); }
    void layoutSubviews() override;

    // The left image styled as a user's picture, again at every layout pass.
    void profileMode();
    // Light texts on the dark panel rows' colour.
    void setDark();
    // Hides the right button; the detail then runs to the cell's edge.
    void hideDisclosure(bool hide);
    void hideExtra(bool hide);
    // Hides the icon before the title; the title then follows the left image.
    void hideActivity();
    void setDetailText(const std::string& text);
    void setDetailTextColor(const kit::Color& color) { labelDetail->textColor = color; }
    // The height the detail text needs beside the left image, at most 66.
    double getDetailHeight(const std::string& text);
    double getDetailHeight(const std::string& text, double width, double height);
    // How high a row of the title and this detail under it is, with a margin under the
    // detail so that it does not sit on the row's edge.
    double rowHeightForDetail(const std::string& text);

    bool profile() const { return profile_; }

    std::shared_ptr<kit::ui::ImageView> imageLeft = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageActivity = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelTitle = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelDetail = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Button> buttonRight = std::make_shared<kit::ui::Button>();
    std::vector<std::shared_ptr<kit::ui::Button>> arrayButtons;
    std::vector<std::string> arrayTimeSelections;

private:
    void reset();
    void styleProfile();

    bool profile_ = false;
    bool detailToContainer_ = false;
    bool titleAfterActivity_ = true;
    double detailBottom_ = -10;
};

}  // namespace tovik
