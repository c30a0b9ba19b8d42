// What the user does with the contacts tab's rows: taps, the buttons inside a row,
// answers to contact requests, edit mode and deletion, the screens opened from here
// coming back, and the look of the row whose user is being heard.
#include "ui/contacts/ContactsViewController.h"

#include <utility>

#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NotificationEvents.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

const std::shared_ptr<ContactUi>* userRow(const ContactsViewController::Row& row) {
    return std::get_if<std::shared_ptr<ContactUi>>(&row);
}

const std::shared_ptr<ContactRequestNotificationEvent>* requestRow(const ContactsViewController::Row& row) {
    return std::get_if<std::shared_ptr<ContactRequestNotificationEvent>>(&row);
}

// The profile's answer for a user it added or whose request it accepted.
constexpr int kProfileAddedContact = 5;

}  // namespace

// ---- Edit mode ----

void ContactsViewController::setRightButton(const std::string& titleKey, kit::ui::BarButtonItem::Style style,
                                            void (ContactsViewController::*action)()) {
    const std::weak_ptr<ContactsViewController> weak = self();
    auto button = UINavigationBarTovik::createNavButton(SystemHelper::localize(titleKey), style, [weak, action] {
        if (auto screen = weak.lock()) ((*screen).*action)();
    });
    button->accessibilityIdentifier = titleKey;
    button->enabled = true;
    navigationItem()->setRightBarButtonItem(button);
}

void ContactsViewController::showEditButton() {
    setRightButton("button_edit", kit::ui::BarButtonItem::Style::Plain, &ContactsViewController::editButtonPressed);
}

void ContactsViewController::showDoneButton() {
    setRightButton("button_done", kit::ui::BarButtonItem::Style::Done, &ContactsViewController::editButtonPressed);
}

void ContactsViewController::editButtonPressed() {
    if (!myTableView_) return;
    if (!tableInEditingMode_) {
        if (searching_ && searchBar_) searchBarCancelButtonClicked(*searchBar_);
        showDoneButton();
        if (singleCellEdit_) myTableView_->setEditing(false, false);
        myTableView_->setEditing(true, true);
        tableInEditingMode_ = true;
        // The summary row cannot be deleted; a single request row stays (deleting it declines).
        removeContactRequests();
        showTableHeader();
        return;
    }
    showEditButton();
    myTableView_->setEditing(false, true);
    tableInEditingMode_ = false;
    singleCellEdit_ = false;
    updateContactList();
    showTableHeader();
}

void ContactsViewController::stopEditing() {
    if (!myTableView_ || !myTableView_->isEditing()) return;
    myTableView_->setEditing(false, false);
    tableInEditingMode_ = false;
}

bool ContactsViewController::canEditRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    if (Version::isMesh() || !TovikConfig::get()->allowAddDeleteContacts()) return false;
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tovikUsers_.size()) return false;
    const auto* request = requestRow(tovikUsers_[static_cast<std::size_t>(indexPath.row)]);
    if (indexPath.row == 0 && request && (*request)->tag() == kSummaryRowTag) return false;
    return Tovik::getClient()->signedIn();
}

kit::ui::CellEditingStyle ContactsViewController::editingStyleForRowAtIndexPath(kit::ui::TableView&,
                                                                                kit::ui::IndexPath indexPath) {
    if (Version::isMesh() || !TovikConfig::get()->allowAddDeleteContacts() || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= tovikUsers_.size()) {
        return kit::ui::CellEditingStyle::None;
    }
    const auto* user = userRow(tovikUsers_[static_cast<std::size_t>(indexPath.row)]);
    // A change not yet confirmed by the server cannot be undone from here.
    if (user && (*user)->user()->pendingCommand()) return kit::ui::CellEditingStyle::None;
    return kit::ui::CellEditingStyle::Delete;
}

void ContactsViewController::willBeginEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) {
    singleCellEdit_ = true;
}

void ContactsViewController::didEndEditingRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath) {
    singleCellEdit_ = false;
    table.setEditing(false, false);
}

void ContactsViewController::commitEditingStyle(kit::ui::TableView& table, kit::ui::CellEditingStyle style,
                                                kit::ui::IndexPath indexPath) {
    if (style != kit::ui::CellEditingStyle::Delete) return;
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tovikUsers_.size()) {
        TLOG_ERROR("[CVC] Delete of row {} beyond the {} rows", indexPath.row, tovikUsers_.size());
        return;
    }
    const auto index = static_cast<std::size_t>(indexPath.row);
    const Row row = tovikUsers_[index];
    if (static_cast<int64_t>(tovikUsers_.size()) == table.numberOfRowsInSection(indexPath.section)) {
        tovikUsers_.erase(tovikUsers_.begin() + static_cast<std::ptrdiff_t>(index));
        table.deleteRowsAtIndexPaths({indexPath});
    } else {
        // The list changed under the table: the row goes with the next rebuild.
        TLOG_ERROR("[CVC] Delete with {} rows listed and {} shown", tovikUsers_.size(),
                   table.numberOfRowsInSection(indexPath.section));
    }
    if (const auto* user = userRow(row))
        Tovik::getClient()->removeContact((*user)->user(), false);
    else if (const auto* request = requestRow(row))
        respondToContactRequest(ContactRequestsViewController::kDecline, *request);
    Tovik::setAppBadge();
}

// ---- Taps ----

void ContactsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tovikUsers_.size()) return;
    const auto stack = navigationController();
    if (!stack) return;
    const Row& row = tovikUsers_[static_cast<std::size_t>(indexPath.row)];
    if (const auto* request = requestRow(row)) {
        if ((*request)->tag() == kSummaryRowTag) {
            auto screen = std::make_shared<ContactRequestsViewController>();
            screen->setDelegate(std::static_pointer_cast<ContactsRequestsDelegate>(self()));
            stack->pushViewController(screen, true);
            return;
        }
        auto menu = SelectionViewController::init();
        menu->title = SystemHelper::localize("contact_requests_title");
        menu->selection = -1;
        menu->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
        menu->arraySelections = arrayActions_;
        menu->arrayImages = arrayActionImages_;
        menu->identifier = indexPath;
        menu->key = (*request)->contactName();
        stack->pushViewController(menu, true);
        return;
    }
    const auto user = std::dynamic_pointer_cast<User>((*userRow(row))->user());
    if (!user) return;
    if (user->authorized())
        talkToContact(user);
    else
        showUserProfile(user);
}

void ContactsViewController::accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView& table,
                                                                       kit::ui::IndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tovikUsers_.size()) return;
    const auto cell = table.cellForRowAtIndexPath(indexPath);
    if (!cell) return;
    const Row& row = tovikUsers_[static_cast<std::size_t>(indexPath.row)];
    const auto* user = userRow(row);
    const auto* request = requestRow(row);
    if (cell->tag == 0 && user) {
        if (auto listed = std::dynamic_pointer_cast<User>((*user)->user())) showUserProfile(listed);
    } else if (cell->tag == kRequestRowTag && request && navigationController()) {
        auto profile = UserProfileViewController::initWithContactRequest(*request);
        profile->slideMenuButtonHidden = true;
        profile->fromTalkScreen = false;
        profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
        navigationController()->pushViewController(profile, true);
    }
}

void ContactsViewController::contactRequestCellProfilePressed(ContactRequestTableViewCell&) {
    if (editing() || !firstRowIsRequest() || !myTableView_) return;
    accessoryButtonTappedForRowWithIndexPath(*myTableView_, {0, 0});
}

void ContactsViewController::contactCellProfilePressed(ContactTableViewCell& cell) {
    if (editing() || !indexOfContact(cell.contactName())) return;
    const auto list = Tovik::getContactList();
    auto user = list ? list->getUser(cell.contactName()) : nullptr;
    if (!user) {
        user = User::initWithName(cell.contactName());
        user->setAuthorized(false);
    }
    showUserProfile(user);
}

void ContactsViewController::contactCellResendPressed(ContactTableViewCell& cell) {
    if (editing() || !indexOfContact(cell.contactName())) return;
    Tovik::getClient()->addContact(cell.contactName(), false);
    reloadData();
}

// ---- Contact requests ----

void ContactsViewController::respondToContactRequest(int choice,
                                                     const std::shared_ptr<ContactRequestNotificationEvent>& request) {
    if (!request) return;
    ContactRequestsViewController::respondToContactRequest(choice, request);
    if (choice == ContactRequestsViewController::kAccept) acceptContact_ = request->contactName();
}

void ContactsViewController::selectionViewController(SelectionViewController& screen, int statusSelection) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(false);
    if (statusSelection < ContactRequestsViewController::kAccept ||
        statusSelection > ContactRequestsViewController::kBlock) {
        return;
    }
    const auto index = screen.identifier.row;
    if (index < 0 || static_cast<std::size_t>(index) >= tovikUsers_.size()) return;
    const auto* request = requestRow(tovikUsers_[static_cast<std::size_t>(index)]);
    // The row may have changed while the menu showed: only the sender it was opened
    // for is answered.
    if (!request || (*request)->tag() == kSummaryRowTag || (*request)->contactName() != screen.key) return;
    respondToContactRequest(statusSelection, *request);
    updateContactList();
}

void ContactsViewController::handleAcceptContact() {
    if (acceptContact_.empty()) return;
    const std::string name = std::exchange(acceptContact_, std::string());
    const auto list = Tovik::getContactList();
    const auto contact = list ? list->getContact(name, ContactTypeUser) : nullptr;
    if (contact && !SystemHelper::isTalkScreenVisible(shared_from_this())) talkToContact(contact);
}

// ---- Screens opened from here ----

void ContactsViewController::showUserProfile(const std::shared_ptr<User>& user) {
    const auto stack = navigationController();
    if (!stack || !user) return;
    auto profile = UserProfileViewController::initWithContact(user);
    profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    profile->slideMenuButtonHidden = true;
    stack->pushViewController(profile, true);
}

void ContactsViewController::userProfileViewController(UserProfileViewController&,
                                                       const std::shared_ptr<Contact>& contact, int results,
                                                       const nlohmann::json&) {
    if (auto stack = navigationController()) {
        stack->setNavigationBarHidden(false, false);
        stack->popViewControllerAnimated(true);
    }
    if (results == kProfileAddedContact && contact) acceptContact_ = contact->name().value_or(std::string());
}

void ContactsViewController::onButtonAddContact() {
    const auto stack = navigationController();
    if (!stack || !Tovik::getClient()->signedIn()) return;
    auto chooser = std::make_shared<SelectContactViewController>();
    chooser->delegate = std::static_pointer_cast<SelectContactDelegate>(self());
    stack->pushViewController(chooser, true);
}

void ContactsViewController::selectContactViewController(SelectContactViewController&,
                                                         const std::shared_ptr<Contact>& contact, int action) {
    const auto stack = navigationController();
    if (!stack) return;
    const auto list = Tovik::getContactList();
    const bool talk = action == SelectContactDelegate::kActionTalk ||
                      (action == SelectContactDelegate::kActionAdded && std::dynamic_pointer_cast<Channel>(contact));
    const auto listed =
        talk && contact && list ? list->getContact(contact->name().value_or(""), contact->cType()) : nullptr;
    // The chooser may still hold the screen of the way it came by (the search): all
    // of them go.
    stack->popToViewController(self(), !listed);
    if (listed) talkToContact(listed);
}

void ContactsViewController::contactRequestsViewController(ContactRequestsViewController&) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void ContactsViewController::quickDial() {
    const auto stack = navigationController();
    if (!stack) return;
    auto screen = std::make_shared<QuickDialViewController>();
    screen->setDelegate(std::static_pointer_cast<QuickDialViewDelegate>(self()));
    stack->pushViewController(screen, true);
}

void ContactsViewController::quickDialViewController(QuickDialViewController&,
                                                     const std::shared_ptr<Contact>& contact) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(false);
    if (contact) talkToContact(contact);
}

// ---- The row of the user being heard ----

void ContactsViewController::onMessageStateChanged() {
    const auto& client = Tovik::getClient();
    const auto engine = client ? client->getMessageManager() : nullptr;
    if (engine && engine->isReceiving())
        startAnimationReceiving(engine->getIncomingContact(), engine->getIncomingTime());
    else
        stopAnimationReceiving();
}

void ContactsViewController::markReceiving(ContactTableViewCellBase& cell, int32_t seconds) {
    const auto previous = busyCell_.lock();
    if (previous && previous.get() != &cell) previous->showBusy(false);
    cell.setAuthor(std::string());
    cell.setSecondsOnline(seconds);
    cell.showBusy(true);
    busyCell_ = std::static_pointer_cast<ContactTableViewCellBase>(cell.shared_from_this());
}

void ContactsViewController::startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds) {
    if (!std::dynamic_pointer_cast<User>(contact)) return;
    const std::string name = contact->name().value_or(std::string());
    const auto index = indexOfContact(name);
    if (!index) {
        TLOG_INFO("[CVC] startAnimationReceiving - Contact not found: {}", name);
        return;
    }
    const auto cell = myTableView_ ? myTableView_->cellForRowAtIndexPath({0, static_cast<int64_t>(*index)}) : nullptr;
    auto* row = dynamic_cast<ContactTableViewCellBase*>(cell.get());
    if (!row || dynamic_cast<ContactRequestTableViewCell*>(row)) return;
    markReceiving(*row, seconds);
}

void ContactsViewController::stopAnimationReceiving() {
    if (auto cell = busyCell_.lock()) cell->showBusy(false);
    busyCell_.reset();
}

void ContactsViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                             kit::ui::IndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tovikUsers_.size()) return;
    const auto* user = userRow(tovikUsers_[static_cast<std::size_t>(indexPath.row)]);
    auto* row = dynamic_cast<ContactTableViewCellBase*>(&cell);
    if (!user || !row || dynamic_cast<ContactRequestTableViewCell*>(row)) return;
    const auto& client = Tovik::getClient();
    const auto engine = client ? client->getMessageManager() : nullptr;
    const auto incoming = engine && engine->isReceiving() ? engine->getIncomingContact() : nullptr;
    if (incoming && (*user)->user()->isSame(incoming)) markReceiving(*row, engine->getIncomingTime());
}

}  // namespace tovik
