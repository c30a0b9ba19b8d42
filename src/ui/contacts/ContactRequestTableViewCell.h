#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

class ContactRequestTableViewCell;

// Hears the picture button of a request row (optional; does nothing here).
class ContactRequestTableViewCellDelegate {
public:
    virtual ~ContactRequestTableViewCellDelegate() = default;
    virtual void contactRequestCellProfilePressed(ContactRequestTableViewCell&) {}
};

// The row of one incoming contact request, or the summary row of the pending
// requests or channel invitations, with the red pending-count badge. No level
// meter and no busy state. Main thread only.
class ContactRequestTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ContactRequestTableViewCell";

    ContactRequestTableViewCell();

    // The interface file "ContactRequestTableViewCell".
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void setPendingCount(int64_t count);
    void onButtonProfilePressed();

    std::string contactName() const;
    void setContactName(std::string name);

    std::weak_ptr<ContactRequestTableViewCellDelegate> delegate;
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelDetailText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelTitleText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelCount = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::LayoutConstraint> constraintLabelCountWidth;
    float defaultWidthLabelCount = 0;

private:
    void layOut();

    mutable std::mutex mutex_;
    std::string contactName_;
};

}  // namespace tovik
