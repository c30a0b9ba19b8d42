/*
 * Supplies the user row of the pick lists together with the free functions a screen needs around
 * it: building the table, sorting entries, dequeuing rows, fetching profiles and opening one. A
 * row is reset by prepareForReuse, filled from an entry and then laid out from what is visible.
 * Profiles sit on the user objects, so one loaded before fill supplies the picture, while a
 * missing one leaves the placeholder. Requests to the hub are batched from the current entry
 * onwards.
 */
#include "ui/contacts/CreateConversationUserRow.h"

#include <algorithm>

#include "config/ThemeSettings.h"
#include "contacts/ContactList.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "ui/contacts/ConversationUserTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

CreateConversationUserRow::CreateConversationUserRow()
    : TableViewCell(kit::ui::TableViewCellStyle::Subtitle, kIdentifier) {
    contentView->addSubview(imageCheck);
    contentView->addSubview(imageStatus);
    labelJobTitle->font = kit::Font::systemFont(12);
    contentView->addSubview(labelJobTitle);
    buttonProfile->accessibilityIdentifier = "contact_profile";
    buttonProfile->addTarget(
        [this] {
            // The delegate is held weakly, so a tap after the screen has gone does nothing.
            if (const auto listener = delegate.lock()) listener->contactCellProfilePressed(*this);
        },
        kit::ui::ControlEvent::TouchUpInside);
    contentView->addSubview(buttonProfile);
    // A new row starts in the same state as a reused one, which fill relies on. Called from the
    // constructor, this runs this class's own version.
    prepareForReuse();
}

void CreateConversationUserRow::prepareForReuse() {
    contactName.clear();
    textLabel->text.clear();
    detailTextLabel->text.clear();
    imageView->image = nullptr;
    imageStatus->image = nullptr;
    // fill turns on only what its look needs and does not hide the other look's views. Without
    // these two lines a consumer row could keep an old job title, or an enterprise row an active
    // profile button.
    labelJobTitle->hidden = true;
    buttonProfile->hidden = true;
    check(false);
}

// Works inwards from the right edge, each visible item moving the end for the next. If kMargin
// were 10, a content width of 320 would put the mark at 286, the status icon at 260 and a visible
// job title at 150, so text ends at 140. With a picture, text starts at 60 and is 80 wide.
void CreateConversationUserRow::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double height = contentView->bounds().height();
    double end = contentView->bounds().width() - kMargin;
    imageCheck->setFrame({end - kCheckSide, (height - kCheckSide) / 2, kCheckSide, kCheckSide});
    // A hidden mark gives up its place and the status icon moves to the edge.
    if (!imageCheck->hidden) end = imageCheck->frame().x() - kMargin;
    imageStatus->setFrame({end - kStatusSide, (height - kStatusSide) / 2, kStatusSide, kStatusSide});
    double textEnd = imageStatus->frame().x() - kMargin;
    labelJobTitle->setFrame({textEnd - kJobTitleWidth, (height - 20) / 2, kJobTitleWidth, 20});
    if (!labelJobTitle->hidden) textEnd = labelJobTitle->frame().x() - kMargin;
    double x = kMargin;
    if (imageView->image != nullptr) {
        imageView->setFrame({x, (height - kPictureSide) / 2, kPictureSide, kPictureSide});
        x += kPictureSide + kMargin;
    }
    buttonProfile->setFrame(imageView->frame());
    // Over the picture, which the cell lays out as its own.
    contentView->bringSubviewToFront(buttonProfile);
    // A narrow row could make the difference negative, so the width stops at zero.
    const double width = std::max(0.0, textEnd - x);
    // Only x and width are replaced; the vertical placement comes from the base layout, which
    // therefore has to run first.
    textLabel->setFrame({x, textLabel->frame().y(), width, textLabel->frame().height()});
    detailTextLabel->setFrame({x, detailTextLabel->frame().y(), width, detailTextLabel->frame().height()});
}

void CreateConversationUserRow::check(bool checked) {
    checked_ = checked;
    imageCheck->hidden = false;
    ConversationCheck::apply(*imageCheck, *this, textLabel->text, checked);
    // The mark's visibility decides where everything to its left goes, so showing or hiding it
    // needs a new layout.
    setNeedsLayout();
}

void CreateConversationUserRow::hideCheck() {
    // A row without a mark reports unchecked, whatever its entry says.
    checked_ = false;
    imageCheck->hidden = true;
    setNeedsLayout();
}

// Expects a freshly reset row and an entry with a user. The title is set before check, which
// builds the spoken label from it.
void CreateConversationUserRow::fill(const ConversationUser& entry, bool enterprise) {
    const auto& user = entry.user();
    selectionStyle = kit::ui::TableViewCellSelectionStyle::Blue;
    contactName = user->name().value_or("");
    textLabel->text = user->displayName();
    detailTextLabel->text = SystemHelper::statusTextForContact(*user);
    imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(user.get()));
    imageStatus->hidden = false;
    tag = 0;
    if (enterprise) {
        const std::string job = user->jobTitle().value_or("");
        labelJobTitle->text = job;
        labelJobTitle->hidden = job.empty();
        if (entry.supported())
            check(entry.selected());
        else
            hideCheck();
        // Leaves before the picture code, so the image stays null from the reset and the layout
        // starts the text at the margin.
        return;
    }
    check(entry.selected());
    buttonProfile->hidden = false;
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    const auto profile = user->profile();
    // The picture needs a profile, a thumbnail address and the profile's consent to show it;
    // failing one of them, the placeholder stands in.
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture())
        kit::ui::ImageLoading::setImageWithURL(imageView, profile->pictureThumbnailUrl(), placeholder);
    else
        imageView->image = placeholder;
}

void pushConversationUserProfile(kit::ui::ViewController& opener,
                                 const std::shared_ptr<UserProfileViewControllerDelegate>& delegate,
                                 const std::string& name) {
    const auto navigation = opener.navigationController();
    const auto user = Tovik::getContactList()->getUser(name);
    if (!navigation || !user) return;
    auto profile = UserProfileViewController::initWithContact(user);
    profile->setDelegate(delegate);
    profile->slideMenuButtonHidden = true;
    navigation->pushViewController(profile, true);
}

void popConversationUserProfile(kit::ui::ViewController& opener) {
    const auto navigation = opener.navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(false, false);
    // The pop names no controller, so the profile has to be on top of the opener's stack.
    navigation->popViewControllerAnimated(true);
}

void requestConversationUserProfiles(const std::vector<ConversationUser::Pointer>& list,
                                     const ConversationUser::Pointer& from, size_t limit) {
    // An entry that is not in the list gives the end iterator, so nothing is collected or sent.
    const auto start = std::find(list.begin(), list.end(), from);
    const auto profiles = Tovik::getProfileList();
    std::vector<std::string> names;
    // The limit counts collected names, not entries passed over. With a limit of 2 and A, B, C, D
    // from A on, where only A has a profile, B and C are asked for and D waits for a later call.
    for (auto it = start; it != list.end() && names.size() < limit; ++it) {
        const auto& user = (*it)->user();
        const auto name = user->name().value_or("");
        if (!user->profile() && !profiles->profileWasRequested(name, ContactTypeUser)) names.push_back(name);
    }
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
}

std::shared_ptr<kit::ui::TableView> makeConversationUsersTable(
    kit::Rect frame, const std::shared_ptr<kit::ui::TableViewDataSource>& dataSource,
    const std::shared_ptr<kit::ui::TableViewDelegate>& delegate) {
    auto table = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    table->setFrame(frame);
    table->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    table->backgroundColor = kit::Color::clearColor();
    table->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    table->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorInset = {0, 0, 0, 0};
    table->tableFooterView = std::make_shared<kit::ui::View>();
    // dequeueConversationUserRow depends on this registration: it casts the cell without a check,
    // so its table must have this row type under the identifier.
    table->registerCell(CreateConversationUserRow::kIdentifier,
                        [] { return std::make_shared<CreateConversationUserRow>(); });
    table->dataSource = dataSource;
    table->setDelegate(delegate);
    return table;
}

std::shared_ptr<CreateConversationUserRow> dequeueConversationUserRow(
    kit::ui::TableView& table, const ConversationUser& entry, bool enterprise,
    const std::shared_ptr<CreateConversationUserRowDelegate>& delegate) {
    auto row = std::static_pointer_cast<CreateConversationUserRow>(
        table.dequeueReusableCellWithIdentifier(CreateConversationUserRow::kIdentifier));
    row->fill(entry, enterprise);
    row->delegate = delegate;
    return row;
}

void sortConversationUsers(std::vector<ConversationUser::Pointer>& list) {
    const auto compare = ConversationUser::getCompareBlock();
    std::sort(list.begin(), list.end(), [&](const ConversationUser::Pointer& a, const ConversationUser::Pointer& b) {
        // The comparison is three-way, while std::sort wants a strict "less than". A result of 0
        // must give false both ways, and such equal entries may end up in either order.
        return compare(a, b) < 0;
    });
}

void loadConversationUserProfile(const std::vector<ConversationUser::Pointer>& list,
                                 const ConversationUser::Pointer& entry, size_t limit) {
    const auto& user = entry->user();
    if (user->profile()) return;
    const auto name = user->name().value_or("");
    // The profile list is tried first and may give null, hence the second test. A name already
    // requested is not asked for again, so repeated calls while scrolling do not repeat the
    // request.
    user->setProfile(Tovik::getProfileList()->getUserProfile(name));
    if (!user->profile() && !Tovik::getProfileList()->profileWasRequested(name, ContactTypeUser))
        requestConversationUserProfiles(list, entry, limit);
}

}  // namespace tovik
