/*
 * Lists the waiting contact requests and lets the user accept, decline or block one, or turn them
 * down together. getRequests rebuilds the list from the client's notifications, and the table
 * reads it under requestsMutex_. A tapped row opens the choice menu and its picture opens the
 * profile; both report back through delegate calls, after which the list is read again and
 * afterAnswer returns to it or closes the screen. Missing profiles are asked for by name, and the
 * profile list event reloads the table. returningToDelegate_ keeps the screen from being left
 * twice.
 */
#include "ui/contacts/ContactRequestsViewController.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Contact.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NotificationEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/contacts/ContactNibs.h"
#include "ui/contacts/ContactRowLook.h"

namespace tovik {

namespace {

constexpr double kButtonHeight = 40;
constexpr double kButtonsBottomGap = 10;
constexpr double kShadeHeight = 5;
// Measured up from the bottom of the view, and also where the table ends. In a view 480 high the
// table stops at 420, the shade covers 420 to 425 and the buttons 430 to 470.
constexpr double kFooterShadeAboveBottom = 60;

// The date and time in the platform's medium styles, in the device's locale and zone.
std::string mediumDateTime(double secondsSince1970) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kMedium, icu::Locale()));
    // ICU may fail to make a format; the caller then gets an empty text.
    if (!format) return {};
    icu::UnicodeString text;
    // ICU counts dates in milliseconds, so 1.5 seconds becomes 1500.
    format->format(secondsSince1970 * 1000.0, text);
    std::string out;
    return text.toUTF8String(out);
}

bool picturesShown() { return TovikConfig::get()->showAllPictures(); }

// A client that does not exist counts as signed out, so callers need no null check of their own
// before asking.
bool signedIn() {
    const auto& client = Tovik::getClient();
    return client && client->signedIn();
}

}  // namespace

// Takes the screen off the table in case the table is still held elsewhere. The members are reset
// directly, because self() cannot be used here: shared_from_this no longer works in a destructor.
ContactRequestsViewController::~ContactRequestsViewController() {
    if (tableContactRequests_) {
        tableContactRequests_->dataSource.reset();
        tableContactRequests_->setDelegate(nullptr);
    }
}

// The screen must be owned by a shared_ptr before this is called, so not from its constructor;
// viewDidLoad relies on it for the table's data source and delegate.
std::shared_ptr<ContactRequestsViewController> ContactRequestsViewController::self() {
    return std::dynamic_pointer_cast<ContactRequestsViewController>(shared_from_this());
}

void ContactRequestsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Comes before the table's registerNib and the first dequeue, which refer to the row by its
    // name.
    registerContactNibs();
    title = SystemHelper::localize("contact_requests_title");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    // Texts and images run in parallel, and the menu's answer is read as kAccept, kDecline or
    // kBlock, so the order of the three must stay the same in both lists.
    arrayActions_ = {SystemHelper::localize("accept"), SystemHelper::localize("decline"),
                     SystemHelper::localize("block")};
    arrayActionImages_ = {"accept.png", "decline.png", "block.png"};
    {
        std::lock_guard lock(requestsMutex_);
        arrayContactRequests_.clear();
    }
    // The stack sizes the view after loading: parts made here follow it.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    SystemHelper::adjustWidth(view().get());
    const auto bounds = view()->bounds();
    tableContactRequests_ = std::make_shared<kit::ui::TableView>();
    tableContactRequests_->setFrame({0, 0, bounds.width(), bounds.height() - kFooterShadeAboveBottom});
    SystemHelper::adjustWidth(tableContactRequests_.get());
    tableContactRequests_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    // Set after the list is cleared, so a table that asks at once finds no rows rather than old
    // ones.
    tableContactRequests_->dataSource = self();
    tableContactRequests_->setDelegate(self());
    tableContactRequests_->registerNib(ContactTableViewCell::kNibName, ContactTableViewCell::kNibName);
    view()->addSubview(tableContactRequests_);
    buttonDeclineAll_ = std::make_shared<kit::ui::Button>();
    buttonBlockAll_ = std::make_shared<kit::ui::Button>();
    // The screen holds the buttons and the buttons hold their handlers; a strong pointer in a
    // handler would close that circle and the screen would never be freed.
    std::weak_ptr<ContactRequestsViewController> weak = self();
    buttonDeclineAll_->addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->onButtonDeclineAll();
        },
        kit::ui::ControlEvent::TouchUpInside);
    buttonBlockAll_->addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->onButtonBlockAll();
        },
        kit::ui::ControlEvent::TouchUpInside);
    // The flexible top margin keeps the buttons at the bottom when the view changes height.
    for (const auto& button : {buttonDeclineAll_, buttonBlockAll_})
        button->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
    view()->addSubview(buttonDeclineAll_);
    view()->addSubview(buttonBlockAll_);
    getRequests();
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    tableContactRequests_->backgroundColor = kit::Color::clearColor();
    tableContactRequests_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableContactRequests_->separatorColor = ThemeSettings::getTableSeparatorColor();
    tableContactRequests_->separatorInset = {0, 0, 0, 0};
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    // Needs both buttons to exist. It runs again in viewDidAppear, when the view may have got
    // another height.
    layOutButtonsAndShades();
}

void ContactRequestsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Paired with removeListener in viewWillDisappear. Profile events in between reload the table,
    // which is how pictures that arrive late get into their rows.
    Tovik::getClient()->addListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
}

void ContactRequestsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    layOutButtonsAndShades();
}

void ContactRequestsViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
    ViewController::viewWillDisappear(animated);
}

void ContactRequestsViewController::layOutButtonsAndShades() {
    const double w = kit::Screen::bounds().width();
    const double h = view()->bounds().height();
    ThemeSettings::buttonThemeNormal(*buttonDeclineAll_);
    ThemeSettings::buttonThemeNormal(*buttonBlockAll_);
    buttonDeclineAll_->setTitle(SystemHelper::localize("button_decline_all"), kit::ui::ControlState::Normal);
    buttonBlockAll_->setTitle(SystemHelper::localize("button_block_all"), kit::ui::ControlState::Normal);
    // Side by side with three equal gaps.
    const double width = buttonBlockAll_->frame().width() > 0 ? buttonBlockAll_->frame().width() : (w - 30) / 2;
    const double gap = (w - 2 * width) / 3;
    const double y = h - kButtonHeight - kButtonsBottomGap;
    buttonDeclineAll_->setFrame({gap, y, width, kButtonHeight});
    buttonBlockAll_->setFrame({gap + width + gap, y, width, kButtonHeight});
    // The shades are made on the first call and just moved afterwards, so repeated layouts do not
    // stack new images on the view.
    if (!transparentHeader_) {
        transparentHeader_ = std::make_shared<kit::ui::ImageView>();
        transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
        transparentHeader_->hidden = true;
        transparentFooter_ = std::make_shared<kit::ui::ImageView>();
        transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
        view()->addSubview(transparentHeader_);
        view()->addSubview(transparentFooter_);
    }
    transparentHeader_->setFrame({0, 0, w, kShadeHeight});
    transparentFooter_->setFrame({0, h - kFooterShadeAboveBottom, w, kShadeHeight});
}

// ---- The list ----

void ContactRequestsViewController::getRequests() {
    std::vector<std::string> names;
    {
        std::lock_guard lock(requestsMutex_);
        arrayContactRequests_.clear();
        notifications_ = Tovik::getClient()->getNotifications();
        if (signedIn()) {
            const auto profiles = Tovik::getProfileList();
            for (const auto& notification : notifications_) {
                auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
                if (!request) continue;
                arrayContactRequests_.push_back(request);
                if (picturesShown() && profiles && !profiles->profileWasRequested(request->contactName(), ContactTypeUser))
                    names.push_back(request->contactName());
            }
        }
    }
    // The first fetch asks for every listed requester at once.
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
}

std::vector<std::shared_ptr<ContactRequestNotificationEvent>> ContactRequestsViewController::arrayContactRequests()
    const {
    std::lock_guard lock(requestsMutex_);
    return arrayContactRequests_;
}

// Collects up to kProfileBatch names from the row downwards, passing over those already requested.
// With a batch of 2, starting at row 5 when row 6 was already requested, it asks for rows 5 and 7.
// A row past the end, hidden pictures or no profile list ends it at once.
void ContactRequestsViewController::requestMoreProfiles(std::size_t row) {
    std::vector<std::string> names;
    {
        std::lock_guard lock(requestsMutex_);
        const auto profiles = Tovik::getProfileList();
        if (row >= arrayContactRequests_.size() || !picturesShown() || !profiles) return;
        for (std::size_t i = row; i < arrayContactRequests_.size() && names.size() < kProfileBatch; ++i) {
            const std::string& name = arrayContactRequests_[i]->contactName();
            if (!profiles->profileWasRequested(name, ContactTypeUser)) names.push_back(name);
        }
    }
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
}

// Gives the first row with that exact name, or nothing when the request has left the list.
std::optional<std::size_t> ContactRequestsViewController::indexOfContact(const std::string& name) const {
    std::lock_guard lock(requestsMutex_);
    for (std::size_t i = 0; i < arrayContactRequests_.size(); ++i) {
        if (arrayContactRequests_[i]->contactName() == name) return i;
    }
    return std::nullopt;
}

// ---- Rows ----

int64_t ContactRequestsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(requestsMutex_);
    return static_cast<int64_t>(arrayContactRequests_.size());
}

// The address book's e-mail comes first, then the time of the request; a time of 0 means there is
// none to show, so the bare request text is used.
std::string ContactRequestsViewController::detailText(const ContactRequestNotificationEvent& request) const {
    const std::string asking = SystemHelper::localize("label_requesting_authorization");
    const std::string email = ContactRowLook::addressBookEmail(request.contactName());
    if (!email.empty()) return "(" + email + ") " + asking;
    if (request.time() == 0) return asking;
    return mediumDateTime(request.time());
}

std::shared_ptr<kit::ui::TableViewCell> ContactRequestsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    std::lock_guard lock(requestsMutex_);
    auto cell = std::dynamic_pointer_cast<ContactTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactTableViewCell::kNibName));
    // The table may ask for a row that the list no longer has. It still gets a cell, the dequeued
    // one or else a plain one, and never a null pointer.
    if (!cell || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= arrayContactRequests_.size())
        return cell ? cell : std::make_shared<kit::ui::TableViewCell>();
    const auto& request = arrayContactRequests_[static_cast<std::size_t>(indexPath.row)];
    const std::string& name = request->contactName();
    cell->labelTitleText->text = name;
    // The cell carries the name so that contactCellProfilePressed can find the request by contact,
    // even when the row has moved since.
    cell->setContactName(name);
    cell->delegate = std::static_pointer_cast<ContactTableViewCellDelegate>(self());
    cell->buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell->labelTitleText->text);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell->accessoryView = CustomAccessoryControl::accessory();
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->showStatusIcon(true);
    cell->imageStatus->image = ThemeSettings::imageNamed("unknown.png");
    cell->setDetailText(detailText(*request));
    const auto profiles = Tovik::getProfileList();
    const auto profile = profiles ? profiles->getUserProfile(name) : nullptr;
    // Asks for a profile just when it is absent and was not requested before, so redrawing or
    // scrolling back does not repeat the request. The picture below is set either way, with a null
    // profile if need be.
    if (!profile && picturesShown() && profiles && !profiles->profileWasRequested(name, ContactTypeUser) &&
        !Version::isMesh()) {
        requestMoreProfiles(static_cast<std::size_t>(indexPath.row));
    }
    ContactRowLook::showProfilePicture(cell->imageProfile, profile);
    return cell;
}

void ContactRequestsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    // Deselecting first means the row is no longer highlighted when the user comes back from the
    // menu.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0) showStatusSelection(static_cast<std::size_t>(indexPath.row));
}

void ContactRequestsViewController::scrollViewDidScroll(kit::ui::ScrollView& view) {
    // The shades are made at the end of viewDidLoad, while the table and its delegate exist
    // earlier, so a scroll call may come before them.
    if (!transparentHeader_) return;
    const double offset = view.contentOffset().y;
    // Content hidden above the top edge calls for the upper shade; the lower one goes away once
    // the end of the content is in view.
    if (offset > 0) {
        transparentHeader_->hidden = false;
        transparentFooter_->hidden = view.showsContentEnd();
    } else {
        transparentHeader_->hidden = true;
    }
}

// ---- Answers ----

void ContactRequestsViewController::showStatusSelection(std::size_t row) {
    if (!signedIn() || !navigationController()) return;
    // Works on a copy, so the row check and the reads below see the same list without holding the
    // lock while the menu is pushed.
    const auto requests = arrayContactRequests();
    if (row >= requests.size()) return;
    auto menu = SelectionViewController::init();
    menu->title = requests[row]->contactName();
    menu->selection = -1;
    menu->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    menu->arraySelections = arrayActions_;
    menu->arrayImages = arrayActionImages_;
    menu->identifier = {0, static_cast<int64_t>(row)};
    // The answer is matched by this name and not by the row number, since the list may change
    // while the menu is open.
    menu->key = requests[row]->contactName();
    navigationController()->pushViewController(menu, true);
}

void ContactRequestsViewController::selectionViewController(SelectionViewController& controller, int statusSelection) {
    if (statusSelection < kAccept || statusSelection > kBlock) return;
    // The probe is built from the menu's key just to be compared through isEqual; the request sent
    // on is the listed one, with its own data.
    const auto probe = ContactRequestNotificationEvent::initWithName(controller.key, 0);
    std::shared_ptr<ContactRequestNotificationEvent> request;
    {
        std::lock_guard lock(requestsMutex_);
        for (const auto& listed : arrayContactRequests_) {
            if (listed->isEqual(*probe)) {
                request = listed;
                break;
            }
        }
    }
    // Answered elsewhere meanwhile: the menu stays and nothing is sent.
    if (!request) return;
    // The order counts: the answer drops the notification, getRequests reads what is left, and
    // afterAnswer decides by that new list whether the screen stays.
    respondToContactRequest(statusSelection, request);
    getRequests();
    afterAnswer();
}

// Declining and blocking are the same client call, told apart by its last argument. An unknown
// choice returns before forgetNotification, so its request is not dropped unanswered.
void ContactRequestsViewController::respondToContactRequest(
    int choice, const std::shared_ptr<ContactRequestNotificationEvent>& request) {
    const auto& client = Tovik::getClient();
    switch (choice) {
        case kAccept: client->addContact(request->contactName(), true); break;
        case kDecline: client->declineContactRequest(request->contactName(), false); break;
        case kBlock: client->declineContactRequest(request->contactName(), true); break;
        default: return;
    }
    client->forgetNotification(request);
}

// With requests left, the menu or profile is popped and the table reloaded. With none left, it is
// popped without animation, because closeWindow hands over to the delegate straight after.
void ContactRequestsViewController::afterAnswer() {
    const auto stack = navigationController();
    if (!arrayContactRequests().empty()) {
        if (stack) stack->popViewControllerAnimated(true);
        tableContactRequests_->reloadData();
        return;
    }
    if (stack) stack->popViewControllerAnimated(false);
    closeWindow();
}

void ContactRequestsViewController::onButtonDeclineAll() {
    if (signedIn()) onRespondAll(false);
}

void ContactRequestsViewController::onButtonBlockAll() {
    if (signedIn()) onRespondAll(true);
}

// Sends the names in one call instead of one per request, then drops each notification and closes
// the screen without going through afterAnswer. The list itself is not cleared, as
// forgetAllNotifications still walks through it.
void ContactRequestsViewController::onRespondAll(bool block) {
    {
        std::lock_guard lock(requestsMutex_);
        std::vector<std::string> names;
        for (const auto& request : arrayContactRequests_) names.push_back(request->contactName());
        Tovik::getClient()->declineContactRequests(names, block);
    }
    forgetAllNotifications();
    closeWindow();
}

void ContactRequestsViewController::forgetAllNotifications() {
    std::lock_guard lock(requestsMutex_);
    for (const auto& request : arrayContactRequests_) Tovik::getClient()->forgetNotification(request);
}

// ---- Profiles ----

void ContactRequestsViewController::contactCellProfilePressed(ContactTableViewCell& cell) {
    const auto index = indexOfContact(cell.contactName());
    // The request may have been answered since the row was drawn; then its name is not found and
    // no profile opens.
    if (!index || !navigationController()) return;
    const auto request = arrayContactRequests()[*index];
    auto profile = UserProfileViewController::initWithContactRequest(request);
    profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    profile->fromTalkScreen = false;
    profile->slideMenuButtonHidden = true;
    navigationController()->pushViewController(profile, true);
}

// What the profile screen reports is not looked at: the list is read afresh and its state alone
// decides what happens next.
void ContactRequestsViewController::userProfileViewController(UserProfileViewController&,
                                                              const std::shared_ptr<Contact>&, int,
                                                              const nlohmann::json&) {
    getRequests();
    afterAnswer();
}

// ---- Leaving ----

void ContactRequestsViewController::closeWindow() {
    if (returningToDelegate_) return;
    // Set before the delegate is called, so a second close or a back press during that call does
    // nothing.
    returningToDelegate_ = true;
    if (auto listener = delegate_.lock()) listener->contactRequestsViewController(*this);
}

// Going back pops this screen itself and does not call the delegate, unlike closeWindow; the
// shared flag lets whichever comes first win.
void ContactRequestsViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void ContactRequestsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    // The table does not exist before viewDidLoad, so an earlier event is ignored. A reload is
    // enough, as each row looks its profile up again.
    if (event && event->type() == EVENT_PROFILELIST_UPATED && tableContactRequests_) tableContactRequests_->reloadData();
}

}  // namespace tovik
