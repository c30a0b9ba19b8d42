#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

class ContactTableViewCell;

// Hears the buttons of a user row; each operation is optional (does nothing here).
// The receiver finds the row's user through the cell's contactName().
class ContactTableViewCellDelegate {
public:
    virtual ~ContactTableViewCellDelegate() = default;
    virtual void contactCellProfilePressed(ContactTableViewCell&) {}
    virtual void contactCellResendPressed(ContactTableViewCell&) {}
};

// The row of a user in the consumer edition's lists: the profile picture at the
// left (also a button) and a resend button for a user who has not answered the
// account's contact request yet. Main thread only.
class ContactTableViewCell : public ContactTableViewCellBase {
public:
    static constexpr const char* kNibName = "ContactTableViewCell";
    static constexpr const char* kPlaceholderImage = "UserPlaceholder.png";
    // Room the resend button's title keeps from each of its ends, in points.
    static constexpr double kResendTitleMargin = 12;

    ContactTableViewCell() : ContactTableViewCell(kNibName) {}
    explicit ContactTableViewCell(std::string reuseIdentifier);

    // The interface file "ContactTableViewCell".
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void showStatusIcon(bool show);
    void showImageLeft(bool show);
    void showResendButton(bool show);
    void showLevelMeter(bool show) override;
    void onButtonProfilePressed();
    void onButtonResendPressed();

    std::weak_ptr<ContactTableViewCellDelegate> delegate;
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonResend = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::LayoutConstraint> constraintImageLeftWidth;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintStatusIconWidth;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintButtonResendWidth;
    float defaultWidthStatusIcon = 0;
    float defaultWidthImageLeft = 0;
    float defaultWidthButtonResend = 0;

protected:
    // The parts in place as the interface file lays them out.
    void layOut();

private:
    void chooseTitleEnd();
    void fitResendToItsTitle();
    std::shared_ptr<kit::ui::LayoutConstraint> titleAtResend_, titleAtMeter_, titleAtEdge_;
    std::shared_ptr<kit::ui::LayoutConstraint> detailAtResend_, detailAtMeter_;
};

}  // namespace tovik
