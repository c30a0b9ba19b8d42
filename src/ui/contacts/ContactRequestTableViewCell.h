#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

// The row of a pending request or invitation: picture, title, detail line, status
// icon and a count badge. Stands in for the request rows' full cell: no buttons are
// answered yet. Main thread only.
class ContactRequestTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ContactRequestTableViewCell";

    ContactRequestTableViewCell();
    static void registerNib();
    static std::shared_ptr<ContactRequestTableViewCell> makeCell();

    // The badge shows the count, hidden for 0.
    void setPendingCount(int64_t count);
    void setDetailText(const std::string& text) { labelDetailText->text = text; }

    std::string contactName;
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelTitleText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelDetailText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelPendingCount = std::make_shared<kit::ui::Label>();
};

}  // namespace tovik
