/*
 * Keeps the rows of the contacts table in tovikUsers_ and turns them into cells, headers and
 * search results. A rebuild enters through updateContactList: startBuild runs buildRows, inline or
 * on the runner, and finishBuild swaps the rows in, puts a request row back on top and reloads the
 * table. A change to one contact can take the shorter path through updateContactOrder, which moves
 * a single row by binary search and so relies on the list being sorted. viewDidLoad must come
 * first, since it makes the views that the rest works on.
 */
#include "ui/contacts/ContactsViewController.h"

#include <algorithm>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/NotificationEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "requests/DuplicateManager.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/ScreenCreations.h"
#include "ui/contacts/ContactMeshTableViewCell.h"
#include "ui/contacts/ContactNibs.h"
#include "ui/contacts/ContactRowLook.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

// Null when the row is a request. The pointer leads into the row itself, so it must not be kept
// across an insert or erase in tovikUsers_.
const std::shared_ptr<ContactUi>* userRow(const ContactsViewController::Row& row) {
    return std::get_if<std::shared_ptr<ContactUi>>(&row);
}

const std::shared_ptr<ContactRequestNotificationEvent>* requestRow(const ContactsViewController::Row& row) {
    return std::get_if<std::shared_ptr<ContactRequestNotificationEvent>>(&row);
}

// Case matters here; buildRows puts both sides in upper case before it calls this. An empty part
// is found in any text.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The delegates and the observer wait for viewDidLoad, because self() needs a shared_ptr that
// already owns the screen, and none does during construction. The saved offset is read here and
// used up by the first updateContactListFinish.
ContactsViewController::ContactsViewController() : runner_(std::make_unique<QueueRunner>("ContactsViewController")) {
    ScreenCreations::add("ContactsViewController init");
    registerContactNibs();
    initialTableOffset_ = TovikConfig::get()->getContactTableOffset();
}

// The table and the search bar are shared objects that may outlive the screen, so they are cut
// loose from it first. Each check covers a screen whose view was not loaded: its views are null
// and it has no observer to remove.
ContactsViewController::~ContactsViewController() {
    if (myTableView_) {
        myTableView_->dataSource.reset();
        myTableView_->setDelegate(nullptr);
    }
    if (searchBar_) searchBar_->delegate.reset();
    if (accountSwitchObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(accountSwitchObserver_);
}

// Throws std::bad_weak_ptr when no shared_ptr owns the screen, so it is of no use in the
// constructor or the destructor.
std::shared_ptr<ContactsViewController> ContactsViewController::self() {
    return std::dynamic_pointer_cast<ContactsViewController>(shared_from_this());
}

void ContactsViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    setTitle();
    // The answers to a request, in the order of their codes.
    arrayActions_ = {SystemHelper::localize("accept"), SystemHelper::localize("decline"),
                     SystemHelper::localize("block")};
    // Runs parallel to arrayActions_: the image at an index belongs to the answer at the same
    // index, so both lists must change together.
    arrayActionImages_ = {"accept.png", "decline.png", "block.png"};
    // The stack sizes the view after loading: parts made here follow it.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    const auto bounds = view()->bounds();
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    myTableView_ = std::make_shared<kit::ui::TableView>();
    myTableView_->setFrame(bounds);
    myTableView_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    myTableView_->backgroundColor = kit::Color::clearColor();
    myTableView_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    myTableView_->separatorColor = ThemeSettings::getTableSeparatorColor();
    myTableView_->dataSource = self();
    myTableView_->setDelegate(self());
    for (const char* nib : {ContactRequestTableViewCell::kNibName, ContactTableViewCell::kNibName,
                            ContactMeshTableViewCell::kNibName}) {
        // The nib name doubles as the reuse identifier; the cellFor methods dequeue by the same
        // constant, and a kind of cell missing from this loop would come out there as a blank
        // cell.
        myTableView_->registerNib(nib, nib);
    }
    view()->addSubview(myTableView_);
    keyboardInset_ = std::make_unique<kit::ui::ScrollViewKeyboardInset>(myTableView_);
    searchBar_ = std::make_shared<kit::ui::SearchBar>();
    searchBar_->setFrame({0, 0, bounds.width(), kit::ui::SearchBar::kHeight});
    searchBar_->delegate = self();
    transparentHeader_ = std::make_shared<kit::ui::ImageView>();
    transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
    transparentHeader_->setFrame({0, 0, bounds.width(), 5});
    transparentHeader_->hidden = true;
    transparentFooter_ = std::make_shared<kit::ui::ImageView>();
    transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
    transparentFooter_->setFrame({0, bounds.height() - 5, bounds.width(), 5});
    // The flexible top margin keeps this 5 point strip at the bottom edge when the view grows;
    // with the width alone it would stay at the height measured here.
    transparentFooter_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleTopMargin;
    view()->addSubview(transparentHeader_);
    view()->addSubview(transparentFooter_);
    // Needs myTableView_ for its width and must come before updateContactList, whose
    // showTableHeader writes to the label made here.
    createTableHeader();
    // An empty list makes the updateContactList below build inline, so the rows are there when
    // loading ends.
    tovikUsers_.clear();
    loadHeadersAndButton();
    updateThemeDetails();
    updateContactList();
    // The observer holds a weak pointer: a strong one would keep the screen alive from within the
    // notification center, and the destructor that removes the observer would not run.
    const std::weak_ptr<ContactsViewController> weak = self();
    accountSwitchObserver_ =
        kit::ui::NotificationCenter::defaultCenter().addObserver(Tovik::accountSwitchNotifyName(), [weak](const auto&) {
            if (auto screen = weak.lock()) screen->accountSwitchNotification();
        });
}

void ContactsViewController::setTitle() {
    title = SystemHelper::localize("title_contacts");
    navigationItem()->title = title;
}

// ---- Rebuilding ----

std::string ContactsViewController::BuildState::upperFilter() {
    // Takes the lock itself, so a caller must not hold filterMutex: std::mutex is not recursive.
    // The upper-case copy is what buildRows expects as its filter.
    std::lock_guard lock(filterMutex);
    return Utils::toUpperCase(searchFilter.value_or(std::string()));
}

std::optional<std::string> ContactsViewController::searchFilter() const {
    std::lock_guard lock(build_->filterMutex);
    return build_->searchFilter;
}

void ContactsViewController::setSearchFilter(std::optional<std::string> filter) {
    std::lock_guard lock(build_->filterMutex);
    build_->searchFilter = std::move(filter);
}

// Asks for a rebuild and merges requests that come too fast. Five calls during one build set the
// same flag five times and lead to one further build, which sees the state left by the last call.
// While a row or the table is being edited the request is dropped, not queued.
void ContactsViewController::updateContactList() {
    if (tableInEditingMode_ || singleCellEdit_) return;
    // The build under way, or the one waiting after it, will read the model and
    // the filter as they are when it starts.
    if (buildUnderWay_) {
        buildWaiting_ = true;
        return;
    }
    startBuild();
}

// Called with no other build under way. The flag goes up before anything else, so that an
// updateContactList reached from within the inline build waits its turn instead of starting a
// second build inside the first.
void ContactsViewController::startBuild() {
    buildUnderWay_ = true;
    ++buildsStarted_;
    // This goes by the list, not by the age of the screen: after a search without matches the list
    // is empty again, and the next build runs inline too.
    if (tovikUsers_.empty()) {
        // The first build of an empty screen runs at once on the main thread.
        ++build_->contactListQueueEntries;
        finishBuild(buildRows(build_->upperFilter()));
        return;
    }
    showTableHeader();
    std::weak_ptr<ContactsViewController> weak = self();
    // The step owns a share of the build state and only a weak pointer to the screen, so it can
    // run to its end after the screen is gone; its rows are then thrown away.
    runner_->runAsync([state = build_, weak] {
        ++state->contactListQueueEntries;
        // The filter is copied as the build starts; nothing of the screen is read here.
        auto rows = buildRows(state->upperFilter());
        // Without mutable the captured rows would be const, and the move into finishBuild would
        // quietly become a copy.
        kit::DispatchQueue::main()->async([weak, rows = std::move(rows)]() mutable {
            if (auto screen = weak.lock()) screen->finishBuild(std::move(rows));
        });
    });
}

// Sorts by insertion: each user goes to its place by binary search, so rows is in order after
// every step. It is static and takes the filter as an argument so that it cannot touch members the
// main thread may be changing. No client or no contact list gives an empty result.
std::vector<std::shared_ptr<ContactUi>> ContactsViewController::buildRows(const std::string& filter) {
    std::vector<std::shared_ptr<ContactUi>> rows;
    const auto& client = Tovik::getClient();
    const auto list = client ? client->getContactList() : nullptr;
    if (!list) return rows;
    const auto contacts = list->getContacts();
    for (const auto& contact : contacts->getArray()) {
        if (!std::dynamic_pointer_cast<User>(contact)) continue;
        auto row = ContactUi::initWithContact(contact);
        // A user stays when either name holds the filter as a part. The filter "an" arrives as
        // "AN" and keeps "Diana", since "DIANA" contains it. An empty filter keeps all users.
        if (!filter.empty() && !contains(Utils::toUpperCase(contact->name().value_or(std::string())), filter) &&
            !contains(Utils::toUpperCase(contact->displayName()), filter)) {
            continue;
        }
        // upper_bound places a row behind those that compare equal, so users who tie keep the
        // order they have in the contact list.
        const auto at = std::upper_bound(rows.begin(), rows.end(), row, [](const auto& a, const auto& b) {
            return ContactUi::compare(*a, *b) < 0;
        });
        rows.insert(at, std::move(row));
    }
    return rows;
}

// Last step of a build, on the main thread, for inline and queued builds alike. It must be reached
// once per startBuild while the screen lives, because it takes back the entry count and the
// under-way flag; a dropped result still has to pass through here.
void ContactsViewController::finishBuild(std::vector<std::shared_ptr<ContactUi>> rows) {
    // A build begun before editing started would take rows from under the table's
    // delete buttons: it is dropped, and leaving edit mode rebuilds.
    if (!editing()) {
        // The new rows are users only, so this also removes the request row.
        // updateNotificationList therefore follows at once, before the table is reloaded, and the
        // table gets both in one go.
        tovikUsers_.assign(rows.begin(), rows.end());
        updateNotificationList();
        updateContactListFinish();
    }
    --build_->contactListQueueEntries;
    // Cleared before the waiting request is taken up; otherwise updateContactList would find a
    // build under way and merely set the waiting flag again.
    buildUnderWay_ = false;
    if (buildWaiting_) {
        buildWaiting_ = false;
        updateContactList();
    }
}

// The header is chosen before the reload, and the scroll offset is restored after it, since
// contentSize must reflect the new rows to be compared with the offset.
void ContactsViewController::updateContactListFinish() {
    showTableHeader();
    reloadData();
    onMessageStateChanged();
    setTitle();
    if (initialTableOffset_ > 0) {
        // With a saved offset of 500, a content height of 1200 scrolls to 500, while a height of
        // 300 leaves the table where it is. The saved offset is spent in both cases, so later
        // rebuilds do not move the user's scroll position.
        if (initialTableOffset_ < myTableView_->contentSize.height) {
            myTableView_->setContentOffset({0, initialTableOffset_}, false);
            lastTableContentOffset_ = initialTableOffset_;
        }
        initialTableOffset_ = 0;
    }
}

// The same finish without the scroll offset, for a change of the request row alone.
void ContactsViewController::updateNotificationsFinish() {
    showTableHeader();
    reloadData();
    onMessageStateChanged();
    setTitle();
}

bool ContactsViewController::firstRowIsRequest() const {
    return !tovikUsers_.empty() && requestRow(tovikUsers_.front()) != nullptr;
}

// Puts at most one request row at index 0, replacing the one that is there. It changes the list
// and the badge but not the table, so the caller reloads. During a search no request row is added,
// which leaves the matches alone in the list.
void ContactsViewController::updateNotificationList() {
    const auto& client = Tovik::getClient();
    if (tableInEditingMode_ || singleCellEdit_ || !TovikConfig::get()->allowIncomingContacts() || searching_ ||
        !client || !client->signedIn()) {
        return;
    }
    const int64_t count = Tovik::getContactRequestCount();
    std::shared_ptr<ContactRequestNotificationEvent> item;
    // A single request becomes a row of its own, and only if the client's notifications hold
    // exactly that one event. From two on, one summary row stands for them all; its tag is how
    // cellForContactRequest and removeContactRequests tell it apart.
    if (count == 1) {
        const auto notifications = client->getNotifications();
        if (notifications.size() == 1)
            item = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notifications.front());
    } else if (count >= 2) {
        item = ContactRequestNotificationEvent::initWithName(SystemHelper::localize("contact_requests_title"), 0);
        item->setTag(kSummaryRowTag);
    }
    // With no request to show the list is left as it is; an old request row is not taken out here.
    if (!item) return;
    if (firstRowIsRequest()) tovikUsers_.erase(tovikUsers_.begin());
    tovikUsers_.insert(tovikUsers_.begin(), item);
    Tovik::setAppBadge();
}

// Wraps the contact in a throwaway row to use the same equality as the list. A null contact
// matches nothing and gives nullopt.
std::optional<std::size_t> ContactsViewController::indexOfUser(const std::shared_ptr<Contact>& contact) const {
    const ContactUi probe(contact);
    for (std::size_t i = 0; i < tovikUsers_.size(); ++i) {
        const auto* row = userRow(tovikUsers_[i]);
        if (row && probe.isEqual(**row)) return i;
    }
    return std::nullopt;
}

std::size_t ContactsViewController::insertionIndex(const ContactUi& row, std::size_t from) const {
    // Only user rows take part: the request row, when there is one, stays first.
    const auto begin = tovikUsers_.begin() + static_cast<std::ptrdiff_t>(std::min(from, tovikUsers_.size()));
    // Finds the first user row that sorts after the given one. With a request at 0 and users B and
    // D of equal status at 1 and 2, a row C searched from 1 gets index 2. A request row answers
    // false, so it counts as lying before the new row.
    const auto at = std::upper_bound(begin, tovikUsers_.end(), row, [](const ContactUi& a, const Row& b) {
        const auto* other = userRow(b);
        return other && ContactUi::compare(a, **other) < 0;
    });
    return static_cast<std::size_t>(at - tovikUsers_.begin());
}

// Moves one contact's row to where its current status puts it. Returns true when the list changed,
// which includes a row that was only removed, and false when the contact is no user or has no row.
// The table is not reloaded here.
bool ContactsViewController::updateContactOrder(const std::shared_ptr<Contact>& contact) {
    if (!std::dynamic_pointer_cast<User>(contact)) return false;
    const auto index = indexOfUser(contact);
    if (!index) return false;
    // The old row leaves before the new place is sought, so the index fits the shortened list. If
    // B of the online users A, B, C goes offline, A and C remain and B comes back at index 2.
    tovikUsers_.erase(tovikUsers_.begin() + static_cast<std::ptrdiff_t>(*index));
    const auto list = Tovik::getContactList();
    // The list is asked again by name, so the new row takes its status from the list's present
    // object rather than from the one passed in. A user no longer in the list stays removed.
    const auto current = list ? list->getUser(contact->name().value_or(std::string())) : nullptr;
    if (!current) return true;
    const ContactUi row(current);
    const auto at = insertionIndex(row, firstRowIsRequest() ? 1 : 0);
    tovikUsers_.insert(tovikUsers_.begin() + static_cast<std::ptrdiff_t>(at), ContactUi::initWithContact(current));
    return true;
}

void ContactsViewController::updateContactsOrder(const std::vector<std::shared_ptr<Contact>>& contacts) {
    for (const auto& contact : contacts) updateContactOrder(contact);
}

// Takes away the summary row only; the row of a single request has another tag and stays.
void ContactsViewController::removeContactRequests() {
    if (!firstRowIsRequest() || (*requestRow(tovikUsers_.front()))->tag() != kSummaryRowTag) return;
    tovikUsers_.erase(tovikUsers_.begin());
    // Goes straight to the table, past the editing check in reloadData: the list has just become
    // shorter, and the table must not keep the old row count.
    myTableView_->reloadData();
}

// Silent during editing, because a reload would replace the cells whose delete buttons are
// showing.
void ContactsViewController::reloadData() {
    if (tableInEditingMode_ || singleCellEdit_ || !myTableView_) return;
    myTableView_->reloadData();
}

// ---- Header ----

void ContactsViewController::createTableHeader() {
    const double width = myTableView_->frame().width();
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, width, kTableHeaderHeight});
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    labelTableHeader_->setFrame({4, 0, width - 4, kTableHeaderHeight});
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    // Zero lines means no limit, so a long translation can wrap within the 80 point header.
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    tableHeader_->addSubview(labelTableHeader_);
}

// Picks one of three headers: the "no contacts" label, nothing while editing, or the search bar.
// An account that holds just the echo user counts as empty. While searching, the search bar stays
// even with no matches, since the user needs it to change or cancel the search.
void ContactsViewController::showTableHeader() {
    if (!myTableView_) return;
    const bool onlyEcho = tovikUsers_.size() == 1 && userRow(tovikUsers_.front()) &&
                          (*userRow(tovikUsers_.front()))->user()->isEcho();
    if (!searching_ && !Version::isMesh() && (tovikUsers_.empty() || onlyEcho)) {
        labelTableHeader_->text = SystemHelper::localize("label_no_contacts");
        SystemHelper::resizeFontForLabel(*labelTableHeader_, 17, 10);
        myTableView_->tableHeaderView = tableHeader_;
    } else if (tableInEditingMode_ || singleCellEdit_) {
        myTableView_->tableHeaderView = nullptr;
    } else {
        myTableView_->tableHeaderView = searchBar_;
    }
}

// ---- Profiles ----

void ContactsViewController::requestMoreProfilesStartingWithUser(const std::shared_ptr<User>& user) {
    const auto from = indexOfUser(user);
    const auto profiles = Tovik::getProfileList();
    if (!from || !profiles) return;
    std::vector<std::string> names;
    // The limit counts names, not rows. Starting at row 120 with 10 rows that need nothing among
    // the next 60, the loop gathers its 50 names and stops after row 179.
    for (std::size_t i = *from; i < tovikUsers_.size() && names.size() < kProfileBatch; ++i) {
        const auto* row = userRow(tovikUsers_[i]);
        if (!row) continue;
        const auto& contact = (*row)->user();
        const auto name = contact->name();
        if (!name || name->empty() || contact->profile() || profiles->profileWasRequested(*name, ContactTypeUser))
            continue;
        names.push_back(*name);
    }
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
}

// Compares an optional name with the text, so a contact without a name does not match; an empty
// name is turned away first.
std::optional<std::size_t> ContactsViewController::indexOfContact(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    for (std::size_t i = 0; i < tovikUsers_.size(); ++i) {
        const auto* row = userRow(tovikUsers_[i]);
        if (row && (*row)->user()->name() == name) return i;
    }
    return std::nullopt;
}

// ---- Table ----

int64_t ContactsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(tovikUsers_.size());
}

std::optional<double> ContactsViewController::heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) {
    return ContactTableViewCellBase::kRowHeight;
}

std::shared_ptr<kit::ui::TableViewCell> ContactsViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                      kit::ui::IndexPath indexPath) {
    // An index outside the list gets a blank cell instead of reading past the end of the vector.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tovikUsers_.size())
        return std::make_shared<kit::ui::TableViewCell>();
    const Row& row = tovikUsers_[static_cast<std::size_t>(indexPath.row)];
    const auto* user = userRow(row);
    std::shared_ptr<User> contact = user ? std::dynamic_pointer_cast<User>((*user)->user()) : nullptr;
    // Mesh comes before the request check, so there a request row reaches cellForMeshUser with a
    // null user.
    if (Version::isMesh()) return cellForMeshUser(table, contact);
    if (const auto* request = requestRow(row)) return cellForContactRequest(table, *request);
    return cellForUser(table, contact);
}

std::shared_ptr<kit::ui::TableViewCell> ContactsViewController::cellForContactRequest(
    kit::ui::TableView& table, const std::shared_ptr<ContactRequestNotificationEvent>& request) {
    auto cell = std::dynamic_pointer_cast<ContactRequestTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactRequestTableViewCell::kNibName));
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    // Dequeued cells still carry the look of the row they showed last, so whatever this row may
    // not set again is reset first.
    cell->accessoryView = nullptr;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->setPendingCount(0);
    cell->labelTitleText->text = request->contactName();
    cell->setContactName(request->contactName());
    cell->delegate = self();
    const auto theme = [](const char* name) { return ThemeSettings::imageNamed(name); };
    // The summary row returns early: its name is a localized title, not a sender, so the address
    // book and profile lookups below make no sense for it.
    if (request->tag() == kSummaryRowTag) {
        cell->buttonProfile->isAccessibilityElement = false;
        cell->labelDetailText->text = SystemHelper::localize("label_tap_to_view");
        cell->imageStatus->image = theme("statusinformation.png");
        cell->imageProfile->image = theme("UserPlaceholder.png");
        cell->imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
        cell->accessoryView = CustomAccessoryControl::accessory();
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
        cell->setPendingCount(Tovik::getContactRequestCount());
        cell->tag = kSummaryRowTag;
        return cell;
    }
    const std::string& name = request->contactName();
    cell->buttonProfile->isAccessibilityElement = true;
    cell->buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell->labelTitleText->text);
    const std::string email = ContactRowLook::addressBookEmail(name);
    const std::string asking = SystemHelper::localize("label_requesting_authorization");
    cell->labelDetailText->text = email.empty() ? asking : "(" + email + ") " + asking;
    const auto profiles = Tovik::getProfileList();
    auto profile = profiles ? profiles->getUserProfile(name) : nullptr;
    // Asks the server only when pictures of everyone are wanted and this name has not been asked
    // for, because the method runs each time the row comes into view.
    if (!profile && TovikConfig::get()->showAllPictures() && profiles &&
        !profiles->profileWasRequested(name, ContactTypeUser) && !Version::isMesh()) {
        Tovik::getClient()->getUserProfileMetaData(name);
    }
    ContactRowLook::showProfilePicture(cell->imageProfile, profile);
    cell->imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    cell->imageStatus->image = theme("unknown.png");
    cell->accessoryView = CustomAccessoryControl::accessory();
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    // Differs from the summary row's tag, so code that gets the cell can tell one request from the
    // collected ones.
    cell->tag = kRequestRowTag;
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ContactsViewController::cellForUser(kit::ui::TableView& table,
                                                                            const std::shared_ptr<User>& user) {
    auto cell = std::dynamic_pointer_cast<ContactTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactTableViewCell::kNibName));
    // A row whose contact is not a User arrives here as null and gets a blank cell.
    if (!cell || !user) return std::make_shared<kit::ui::TableViewCell>();
    cell->accessoryView = nullptr;
    cell->showStatusIcon(false);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    const std::string name = user->name().value_or(std::string());
    cell->setContactName(name);
    cell->labelTitleText->text = user->displayName();
    cell->buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell->labelTitleText->text);
    cell->setDetailText(SystemHelper::statusTextForContact(*user));
    const auto profiles = Tovik::getProfileList();
    // A profile found in the profile list is stored on the user, so the next display of the row
    // skips the lookup. What is still missing after that is requested together with the rows below
    // it.
    if (!user->profile() && profiles) user->setProfile(profiles->getUserProfile(name));
    if (!user->profile() && profiles && !profiles->profileWasRequested(name, ContactTypeUser))
        requestMoreProfilesStartingWithUser(user);
    if (user->isEcho()) {
        // A reused cell may still be waiting for another user's picture, which would replace the
        // icon when it arrives.
        kit::ui::ImageLoading::cancel(*cell->imageProfile);
        cell->imageProfile->image = ThemeSettings::imageNamed("TovikIcon.png");
    } else {
        ContactRowLook::showProfilePicture(cell->imageProfile, user->profile());
    }
    cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(user.get()));
    cell->tag = user->cType();
    // Users who have not authorized the account get a title made from the user name in place of
    // the display name set above, and the row shows no selection. The echo user is exempt,
    // whatever its authorized flag says.
    if (!user->isEcho() && !user->authorized()) {
        cell->labelTitleText->text = SystemHelper::getDisplayUserName(name, false);
        cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
        const auto& duplicates = Tovik::getClient()->getDuplicateManager();
        if (duplicates && duplicates->showResendContactRequest(name)) cell->showResendButton(true);
    }
    cell->delegate = self();
    cell->showStatusIcon(true);
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ContactsViewController::cellForMeshUser(kit::ui::TableView& table,
                                                                                const std::shared_ptr<User>& user) {
    auto cell = std::dynamic_pointer_cast<ContactMeshTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactMeshTableViewCell::kNibName));
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    cell->accessoryView = nullptr;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    // A request row has no user to show: the row stays empty.
    if (!user) return cell;
    cell->setContactName(user->name().value_or(std::string()));
    cell->labelTitleText->text = user->displayName();
    cell->setDetailText(SystemHelper::statusTextForContact(*user));
    const std::string jobTitle = user->jobTitle().value_or(std::string());
    cell->labelJobTitle->text = jobTitle;
    cell->showJobTitle(!jobTitle.empty());
    cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(user.get()));
    cell->tag = user->cType();
    return cell;
}

// ---- Search ----

void ContactsViewController::searchBarSearchButtonClicked(kit::ui::SearchBar& bar) {
    searching_ = true;
    setSearchFilter(bar.text());
    bar.setShowsCancelButton(true, true);
    updateContactList();
}

void ContactsViewController::textDidChange(kit::ui::SearchBar& bar, const std::string&) {
    searchBarSearchButtonClicked(bar);
}

// Both the flag and the filter are cleared before the rebuild. With searching_ still set,
// updateNotificationList would leave out the request row and showTableHeader would not offer the
// "no contacts" label.
void ContactsViewController::searchBarCancelButtonClicked(kit::ui::SearchBar& bar) {
    bar.resignFirstResponder();
    searching_ = false;
    setSearchFilter(std::nullopt);
    bar.setText(std::string());
    bar.setShowsCancelButton(false, true);
    updateContactList();
}

bool ContactsViewController::searchBarShouldBeginEditing(kit::ui::SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
    return true;
}

// Does more than its name says: it cancels the search, so the filter is dropped and the full list
// is rebuilt.
void ContactsViewController::hideTheKeyboard() {
    if (searchBar_) searchBarCancelButtonClicked(*searchBar_);
}

bool ContactsViewController::firstRowIsVisable() const {
    if (!myTableView_) return false;
    const auto rows = myTableView_->indexPathsForVisibleRows();
    return std::find(rows.begin(), rows.end(), kit::ui::IndexPath{0, 0}) != rows.end();
}

void ContactsViewController::adjustSearchBarPosition() {
    // Cancelling clears searching_, which lets the check below pass in the same call.
    if (searching_) hideTheKeyboard();
    // Scrolls by the height of the search bar, which brings the first row to the top edge with the
    // bar hidden above it. This applies only while the bar is the header, not the "no contacts"
    // label. A visible first row also proves that the table exists.
    if (firstRowIsVisable() && myTableView_->tableHeaderView == searchBar_ && !searching_)
        myTableView_->setContentOffset({0, searchBar_->frame().height()}, true);
}

// ---- Scrolling ----

void ContactsViewController::scrollViewWillBeginDragging(kit::ui::ScrollView& view) {
    // The address check ignores any other scroll view that reports to this delegate.
    if (&view == myTableView_.get()) scrolling_ = true;
}

void ContactsViewController::scrollViewDidEndDragging(kit::ui::ScrollView& view, bool willDecelerate) {
    if (&view != myTableView_.get() || willDecelerate) return;
    // No deceleration follows: the scroll has come to rest here.
    scrolling_ = false;
    lastTableContentOffset_ = static_cast<float>(view.contentOffset().y);
}

void ContactsViewController::scrollViewDidScroll(kit::ui::ScrollView& view) {
    if (&view != myTableView_.get()) return;
    const double offset = view.contentOffset().y;
    // The top strip shows only when rows have moved up beneath it; at rest, or when pulled down
    // past the top, it is hidden.
    transparentHeader_->hidden = offset <= 0;
    if (offset > 0) {
        // The bottom strip hints at more rows below and goes when the end of the content is in
        // view. At an offset of 0 or less it keeps the state it had.
        transparentFooter_->hidden = view.showsContentEnd();
    }
}

}  // namespace tovik
