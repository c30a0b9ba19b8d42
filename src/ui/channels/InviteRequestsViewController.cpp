/*
 * Builds a table of incoming channel invitations and carries each answer back to the hub client.
 * getRequests copies the invitations from the contact list into arrayInviteRequests_, and the
 * table's data source methods read that copy under rowsLock_. Tapping a row pushes a chooser, and
 * the profile button pushes a profile screen. Both report back through delegate callbacks that end
 * in popAnswered, which returns to this list or closes it. An accepted invitation waits in
 * channelInviteAdd_ until onEvent sees the channel-added event. getRequests does not touch the
 * table, so reloadData has to follow it once rows are on screen.
 */
#include "ui/channels/InviteRequestsViewController.h"

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "foundation/ContainerElement.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/CustomAccessoryControl.h"

namespace tovik {
namespace {

// Height of the header and footer shadow images, also used to place the footer against the bottom
// edge.
constexpr double kShadowHeight = 5;

}  // namespace

// The table is handed out as a shared pointer and may outlive this object, so its links back are
// cut here. The pointer is null when the view was never loaded.
InviteRequestsViewController::~InviteRequestsViewController() {
    if (!tableInviteRequests_) return;
    tableInviteRequests_->dataSource.reset();
    tableInviteRequests_->setDelegate(nullptr);
}

// Gives an owning pointer that callers cast to the interface they need. The object must already be
// held by a shared_ptr, so this cannot be used in the constructor or destructor.
std::shared_ptr<InviteRequestsViewController> InviteRequestsViewController::self() {
    return std::dynamic_pointer_cast<InviteRequestsViewController>(shared_from_this());
}

void InviteRequestsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    registerChannelNibs();
    hidesBottomBarWhenPushed = true;
    title = SystemHelper::localize("channel_invite_title");
    navigationItem()->title = title;
    // The position in this list is the answer's meaning: respondToInviteRequest takes index 0 as
    // accept. The image list below runs parallel to it, so both must be reordered together.
    arrayActions_ = {SystemHelper::localize("accept"), SystemHelper::localize("decline")};
    arrayActionImages_ = {"accept.png", "decline.png"};
    // The table copies the view's bounds just below, so a view without a width first takes the
    // screen's size.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    tableInviteRequests_ = std::make_shared<kit::ui::TableView>();
    tableInviteRequests_->setFrame(view()->bounds());
    tableInviteRequests_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableInviteRequests_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableInviteRequests_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableInviteRequests_->backgroundColor = kit::Color::clearColor();
    tableInviteRequests_->separatorColor = ThemeSettings::getTableSeparatorColor();
    view()->addSubview(tableInviteRequests_);
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustWidth(tableInviteRequests_.get());
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    getRequests();
    navigationItem()->hidesBackButton = true;
    // The screen owns the navigation item and so the button. A strong pointer in the handler would
    // keep the screen alive through its own button.
    const std::weak_ptr<InviteRequestsViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
}

void InviteRequestsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // viewWillDisappear drops the registration, for example when the chooser covers this screen,
    // so it has to be renewed on each return.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
}

void InviteRequestsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    const double width = kit::Screen::bounds().width();
    const double height = view()->bounds().height();
    // The shadow images are created once, at the first appearance, and always as a pair. The
    // header starts hidden because the list starts at its top.
    if (!transparentHeader_) {
        transparentHeader_ = std::make_shared<kit::ui::ImageView>();
        transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
        transparentHeader_->setFrame({0, 0, width, kShadowHeight});
        transparentHeader_->autoresizingMask = kit::ui::AutoresizingFlexibleBottomMargin;
        transparentHeader_->hidden = true;
        view()->addSubview(transparentHeader_);
        transparentFooter_ = std::make_shared<kit::ui::ImageView>();
        transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
        transparentFooter_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
        view()->addSubview(transparentFooter_);
    }
    // Set at each appearance because the view's height may have changed. A height of 600 puts the
    // footer at y = 595.
    transparentFooter_->setFrame({0, height - kShadowHeight, width, kShadowHeight});
}

void InviteRequestsViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

// Returns a copy, so the caller can walk it without holding the lock.
std::vector<std::shared_ptr<ChannelInvitation>> InviteRequestsViewController::inviteRequests() {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return arrayInviteRequests_;
}

// Turns a row into its invitation, or null when the row is outside the current list. Callers rely
// on that null to drop rows that have gone since they were remembered.
std::shared_ptr<ChannelInvitation> InviteRequestsViewController::invitationAt(int64_t row) {
    std::lock_guard<std::mutex> hold(rowsLock_);
    if (row < 0 || row >= static_cast<int64_t>(arrayInviteRequests_.size())) return nullptr;
    return arrayInviteRequests_[static_cast<size_t>(row)];
}

// Rebuilds the rows from scratch; signed out, or without an invite list, they end up empty. It
// takes rowsLock_, which is not recursive, so no caller may hold that lock.
void InviteRequestsViewController::getRequests() {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> hold(rowsLock_);
        arrayInviteRequests_.clear();
        const auto client = Tovik::getClient();
        const auto invites = client->getContactList()->getIncomingChannelInvites();
        if (client->signedIn() && invites) {
            for (const auto& invitation : invites->getArray()) {
                arrayInviteRequests_.push_back(invitation);
                names.push_back(invitation->channelName());
            }
        }
    }
    // Runs after the lock is released, so a call back into this screen that reads the rows would
    // not block. The names are collected above for this request alone.
    if (TovikConfig::get()->showAllPictures() && !names.empty())
        Tovik::getClient()->getProfileMetaData(std::nullopt, names);
}

int64_t InviteRequestsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return static_cast<int64_t>(arrayInviteRequests_.size());
}

std::shared_ptr<kit::ui::TableViewCell> InviteRequestsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ChannelTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ChannelTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ChannelTableViewCell>(ChannelTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    // Held until the cell is filled, since the invitation below is a reference into the array.
    // Calling invitationAt or inviteRequests from here on would deadlock.
    std::lock_guard<std::mutex> hold(rowsLock_);
    // The list may have shrunk since the table asked for its row count; the cell then goes back
    // without new content.
    if (indexPath.row >= static_cast<int64_t>(arrayInviteRequests_.size())) return cell;
    const auto& invitation = arrayInviteRequests_[static_cast<size_t>(indexPath.row)];
    const std::string name = invitation->channelName();
    cell->labelTitleText->text = name;
    cell->buttonProfile->accessibilityLabel = SystemHelper::localize("lable_view_profile", "%contactname%", name);
    cell->showConnectButton(false);
    // channelCellProfilePressed finds the invitation again by this name, so the button does not
    // depend on the row number the cell had when it was filled.
    cell->setContactName(name);
    cell->delegate = std::static_pointer_cast<ChannelTableViewCellDelegate>(self());
    cell->accessoryView = CustomAccessoryControl::accessory();
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->setDetailText(SystemHelper::localize("label_invited_to_channel", "%user%", invitation->invitedBy()));
    cell->imageStatus->image = ThemeSettings::imageNamed("unknown.png");
    cell->showStatusIcon(true);
    const auto placeholder = ThemeSettings::imageNamed("ChannelPlaceholder.png");
    const auto profile = Tovik::getProfileList()->getChannelProfile(name);
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture()) {
        kit::ui::ImageLoading::setImageWithURL(cell->imageProfile, profile->pictureThumbnailUrl(), placeholder);
    } else {
        // A dequeued cell may still show another channel's picture, so the placeholder has to be
        // set explicitly.
        cell->imageProfile->image = placeholder;
    }
    return cell;
}

void InviteRequestsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    showStatusSelection(indexPath.row);
}

// Pushes the accept or decline chooser for a row. Nothing happens for a row outside the list,
// without a navigation controller or while signed out.
void InviteRequestsViewController::showStatusSelection(int64_t row) {
    const auto invitation = invitationAt(row);
    const auto navigation = navigationController();
    if (!invitation || !navigation || !Tovik::getClient()->signedIn()) return;
    auto chooser = SelectionViewController::init();
    chooser->title = invitation->channelName();
    // The actions have indexes 0 and 1, so -1 matches neither of them.
    chooser->selection = -1;
    chooser->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    chooser->arraySelections = arrayActions_;
    chooser->arrayImages = arrayActionImages_;
    // The row travels with the chooser; selectionViewController reads it back to find the
    // invitation being answered.
    chooser->identifier = {0, row};
    navigation->pushViewController(chooser, true);
}

// Index 0 accepts and any other index declines; both remove the invitation. The invitation must
// not be null and the table must exist, so the view has to be loaded first.
void InviteRequestsViewController::respondToInviteRequest(int index, const std::shared_ptr<ChannelInvitation>& invitation) {
    const auto client = Tovik::getClient();
    if (index == 0) {
        // Remembered for onEvent, which connects the channel once the hub reports it as added.
        channelInviteAdd_ = invitation;
        // The hub keeps the hash with the channel, so that it can be joined also
        // when the screen closed before the channel-added event.
        const auto hash = invitation->passwordHash();
        // A missing hash and an empty one are treated alike: the channel is added by name only.
        if (hash && !hash->empty()) {
            client->addChannel(invitation->channelName(), hash);
        } else {
            client->addChannel(invitation->channelName());
        }
    }
    client->removeChannelInvite(invitation);
    getRequests();
    tableInviteRequests_->reloadData();
}

void InviteRequestsViewController::selectionViewController(SelectionViewController& controller, int statusSelection) {
    const auto invitation = invitationAt(controller.identifier.row);
    // If the row no longer exists, nothing is sent and the chooser is not popped.
    if (!invitation) return;
    respondToInviteRequest(statusSelection, invitation);
    getRequests();
    popAnswered();
}

// Expects getRequests to have just run, as the row count decides everything here. With two
// invitations and one answered, the pop is animated and the table reloads; after the last one, the
// pop is immediate and closeWindow tells the delegate.
void InviteRequestsViewController::popAnswered() {
    const bool rowsLeft = !inviteRequests().empty();
    if (const auto navigation = navigationController()) navigation->popToViewController(self(), rowsLeft);
    if (rowsLeft) {
        tableInviteRequests_->reloadData();
    } else {
        closeWindow();
    }
}

// Compares names exactly and returns the first match if a name occurs twice.
int64_t InviteRequestsViewController::indexOfContact(const std::string& channelName) {
    std::lock_guard<std::mutex> hold(rowsLock_);
    for (size_t i = 0; i < arrayInviteRequests_.size(); ++i)
        if (arrayInviteRequests_[i]->channelName() == channelName) return static_cast<int64_t>(i);
    return kNotFound;
}

void InviteRequestsViewController::channelCellProfilePressed(ChannelTableViewCell& cell) {
    const auto navigation = navigationController();
    if (!navigation || !Tovik::getClient()->signedIn() || cell.contactName().empty()) return;
    // A name that is not found passes kNotFound straight on, so that value must lie outside the
    // list's range for invitationAt to return null.
    const auto invitation = invitationAt(indexOfContact(cell.contactName()));
    if (!invitation) return;
    auto profile =
        ChannelProfileViewController::initWithChannelInvitation(invitation, ChannelProfileViewController::kModeListed);
    profile->setDelegate(std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self()));
    profile->fromTalkScreen = false;
    profile->slideMenuButtonHidden = true;
    navigation->pushViewController(profile, true);
}

void InviteRequestsViewController::channelProfileViewController(ChannelProfileViewController& screen, int result) {
    getRequests();
    // A reported channel loses its invitation just as a declined one does. Any other result only
    // refreshes the list before popAnswered decides whether to stay.
    if (result == kResultReported) {
        Tovik::getClient()->removeChannelInvite(screen.invitation());
        getRequests();
        tableInviteRequests_->reloadData();
    }
    popAnswered();
}

void InviteRequestsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_CHANNEL_ADDED:
            // A pending invitation means the user accepted one here. Clearing it after connecting
            // makes the connection happen once per accept; later added events just reload the
            // table.
            if (channelInviteAdd_) {
                Tovik::getClient()->connectChannel(channelInviteAdd_->channelName(),
                                                   channelInviteAdd_->passwordHash().value_or(""), true);
                channelInviteAdd_.reset();
            } else {
                tableInviteRequests_->reloadData();
            }
            break;
        // Cells look up the channel profile while being filled, so a reload is what brings a
        // changed picture on screen.
        case EVENT_PROFILELIST_UPATED: tableInviteRequests_->reloadData(); break;
        default: break;
    }
}

void InviteRequestsViewController::scrollViewDidScroll(kit::ui::ScrollView& scrollView) {
    // The table can scroll before viewDidAppear has made the images. They are created together, so
    // checking the header covers the footer too.
    if (!transparentHeader_) return;
    if (scrollView.contentOffset().y > 0) {
        transparentHeader_->hidden = false;
        // The footer shadow hints at more rows below, so it goes away once the end of the content
        // shows.
        transparentFooter_->hidden = scrollView.showsContentEnd();
    } else {
        transparentHeader_->hidden = true;
    }
}

void InviteRequestsViewController::onBackPressed() {
    // The flag is shared with closeWindow and is not reset, so the screen leaves once, whichever
    // way comes first. Leaving by this button does not notify the delegate.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Reports the closing to the delegate without popping this screen itself. A repeated call, or one
// after the back button, does nothing.
void InviteRequestsViewController::closeWindow() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (const auto listener = delegate.lock()) listener->inviteRequestsViewController(*this);
}

}  // namespace tovik
