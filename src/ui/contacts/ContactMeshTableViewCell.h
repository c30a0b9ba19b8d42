#pragma once

#include <memory>
#include <string>

#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

// The row of a user in the enterprise edition's lists (and of every contact in
// quick dial): no picture, an optional job title at the end. Main thread only.
class ContactMeshTableViewCell : public ContactTableViewCellBase {
public:
    static constexpr const char* kNibName = "ContactMeshTableViewCell";

    ContactMeshTableViewCell() : ContactMeshTableViewCell(kNibName) {}
    explicit ContactMeshTableViewCell(std::string reuseIdentifier);

    // The interface file "ContactMeshTableViewCell".
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void showJobTitle(bool show);
    void showLevelMeter(bool show) override;

    std::shared_ptr<kit::ui::Label> labelJobTitle = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::LayoutConstraint> constraintJobTitleWidth;
    float defaultWidthJobTitle = 0;

protected:
    void layOut();

private:
    void chooseTitleEnd();
    std::shared_ptr<kit::ui::LayoutConstraint> titleAtJobTitle_, titleAtMeter_, titleAtEdge_;
};

}  // namespace tovik
