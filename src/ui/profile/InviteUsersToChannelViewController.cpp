// The invitation screen's set-up, its two lists and the picking of rows; the
// sending is in InviteUsersToChannelSending.cpp.
#include "ui/profile/InviteUsersToChannelViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "ptt/AddressbookHelper.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/ScreenCreations.h"
#include "ui/profile/BlockedListLook.h"

namespace tovik {

namespace {

// Also the distance the list moves up in viewWillAppear when the segments are hidden.
constexpr double kSegmentViewHeight = 44;
constexpr double kHeaderMargin = 12;

// An empty address or number counts as none.
std::optional<std::string> given(const std::optional<std::string>& value) {
    // The cell code picks a title with chains of value_or, and those skip a missing value but
    // would stop at an empty string.
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// The sort key of the contacts: upper-casing brings "anna" and "Anna" together instead of parting
// them by case.
std::string upperDisplayName(const Contact& contact) { return Utils::toUpperCase(contact.displayName()); }

}  // namespace

bool InvitedUser::isEqual(const InvitedUser& other) const {
    // With a contact missing on either side the two are equal only if both are missing, which also
    // keeps the next line from following a null pointer. The tick plays no part in equality.
    if (!contact || !other.contact) return contact == other.contact;
    return text::equalsIgnoreCase(contact->name().value_or(""), other.contact->name());
}

InviteUsersToChannelViewController::InviteUsersToChannelViewController() {
    // initWithChannel constructs through here as well, so a screen made that way is noted twice,
    // the second time with its channel.
    ScreenCreations::add("InviteUsersToChannelViewController init");
}

InviteUsersToChannelViewController::~InviteUsersToChannelViewController() {
    delegate_.reset();
    // The helper, table, composers and alert may outlive the screen, so each is cut off from it.
    // The null tests matter: a screen whose view was never loaded has neither table nor helper.
    if (addressBookHelper_) addressBookHelper_->setDelegate({});
    if (tableContacts_) {
        tableContacts_->dataSource.reset();
        tableContacts_->setDelegate(nullptr);
    }
    if (mailComposer_) mailComposer_->mailComposeDelegate.reset();
    if (smsViewController_) smsViewController_->messageComposeDelegate.reset();
    if (currentAlertView_) {
        // The delegate goes before the dismissal, so that closing the alert does not call back
        // into a screen that is being destroyed.
        currentAlertView_->delegate.reset();
        currentAlertView_->dismissWithClickedButtonIndex(currentAlertView_->cancelButtonIndex, false);
    }
}

std::shared_ptr<InviteUsersToChannelViewController> InviteUsersToChannelViewController::initWithChannel(
    const std::shared_ptr<Channel>& channel) {
    auto screen = std::make_shared<InviteUsersToChannelViewController>();
    // The channel may be null: the title is then empty and inviteCurrentContacts does nothing.
    screen->channel_ = channel;
    ScreenCreations::add("InviteUsersToChannelViewController initWithChannel " + ScreenCreations::nameOf(channel));
    return screen;
}

std::shared_ptr<InviteUsersToChannelViewController> InviteUsersToChannelViewController::self() {
    // Needs a shared_ptr that already owns the screen, so it can't be used in the constructor or
    // the destructor.
    return std::static_pointer_cast<InviteUsersToChannelViewController>(shared_from_this());
}

void InviteUsersToChannelViewController::later(double seconds, void (InviteUsersToChannelViewController::*step)()) {
    // Runs a step on the main queue after a pause without keeping the screen alive for it. A step
    // that comes due after the screen was closed or released is dropped, so callers need not
    // cancel anything.
    const std::weak_ptr<InviteUsersToChannelViewController> weak = self();
    kit::DispatchQueue::main()->after(seconds, [weak, step] {
        const auto screen = weak.lock();
        if (screen && !screen->closed_) ((*screen).*step)();
    });
}

bool InviteUsersToChannelViewController::shouldAutorotateToInterfaceOrientation(
    kit::ui::InterfaceOrientation orientation) const {
    return orientation == kit::ui::InterfaceOrientation::Portrait;
}

// ---- Set-up ----

void InviteUsersToChannelViewController::loadView() {
    // Stacks three parts from the top: the bar, the strip with the segments, and the list, which
    // takes the rest of the height. Texts, actions and data are added in viewDidLoad.
    const kit::Rect screen = kit::Screen::bounds();
    const double width = screen.width();
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame({0, 0, width, screen.height()});
    navBar_ = std::make_shared<kit::ui::NavigationBar>();
    navBar_->setFrame({0, 0, width, kBarHeight});
    navTitle_ = std::make_shared<kit::ui::NavigationItem>();
    navBar_->pushNavigationItem(navTitle_);
    segmentView_ = std::make_shared<kit::ui::View>();
    segmentView_->setFrame({0, kBarHeight, width, kSegmentViewHeight});
    segmentInviteType_ = std::make_shared<kit::ui::SegmentedControl>();
    // 8 above, 28 high and 8 below fill the 44 of the strip. The left edge is a placeholder until
    // viewDidLoad centres the control.
    segmentInviteType_->setFrame({0, 8, 260, 28});
    segmentView_->addSubview(segmentInviteType_);
    const double top = kBarHeight + kSegmentViewHeight;
    tableContacts_ = std::make_shared<kit::ui::TableView>();
    tableContacts_->setFrame({0, top, width, screen.height() - top});
    tableContacts_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    // Added first, so that the strip and the bar lie above the list.
    view_->addSubview(tableContacts_);
    view_->addSubview(segmentView_);
    view_->addSubview(navBar_);
}

void InviteUsersToChannelViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The buttons and the segments belong to the screen and keep these closures; a strong
    // reference in them would be a cycle that keeps the screen alive for good.
    const std::weak_ptr<InviteUsersToChannelViewController> weak = self();
    navTitle_->title = channel_ ? channel_->name().value_or("") : std::string();
    inviteButton_ = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_invite"),
                                                          kit::ui::BarButtonItem::Style::Done, [weak] {
                                                              if (auto screen = weak.lock()) screen->buttonInviteFriends();
                                                          });
    inviteButton_->accessibilityIdentifier = kInviteIdentifier;
    navTitle_->setRightBarButtonItems({inviteButton_});
    buttonCancel_ = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_cancel"),
                                                          kit::ui::BarButtonItem::Style::Plain, [weak] {
                                                              if (auto screen = weak.lock()) screen->buttonCancel();
                                                          });
    navTitle_->setLeftBarButtonItems({buttonCancel_});
    SystemHelper::centerView(segmentInviteType_.get());

    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, tableContacts_->frame().width(), kHeaderHeight});
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    // The margin is taken off on both sides: in a list 320 wide the label starts at 12 and is 296
    // wide.
    labelTableHeader_->setFrame(
        {kHeaderMargin, kHeaderMargin, tableHeader_->frame().width() - 2 * kHeaderMargin, kHeaderHeight - 2 * kHeaderMargin});
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    tableHeader_->addSubview(labelTableHeader_);

    addressBookHelper_ = AddressbookHelper::create();
    // Set before initAddressBook starts the load, since the helper's events are what ends the wait
    // and fills the list.
    addressBookHelper_->setDelegate(std::static_pointer_cast<AddressBookDelegate>(self()));

    auto& table = *tableContacts_;
    table.backgroundColor = kit::Color::clearColor();
    table.separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table.separatorColor = ThemeSettings::getTableSeparatorColor();
    table.separatorInset = {};
    table.dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table.setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    // It shows once the address book is in.
    table.hidden = true;

    auto& segments = *segmentInviteType_;
    segments.insertSegmentWithTitle(SystemHelper::localize("tovik_contacts"), 0);
    segments.insertSegmentWithTitle(SystemHelper::localize("contact_addressbook"), 1);
    segments.addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->segmentSelection();
        },
        kit::ui::ControlEvent::ValueChanged);

    // Must come before initAddressBook, which shows or hides the empty-list header by what this
    // put into arrayContacts_.
    updateContactList();
    initAddressBook();
    segments.setSelectedSegmentIndex(0);
    updateThemeDetails();

    SystemHelper::adjustForStatusbar(navBar_.get(), false);
    SystemHelper::adjustForStatusbar(segmentView_.get(), false);
    SystemHelper::adjustForStatusbar(tableContacts_.get(), true);
}

void InviteUsersToChannelViewController::updateThemeDetails() {
    // Runs again at each appearance, so a theme changed while the screen was covered is picked up.
    // It needs the header views, which viewDidLoad builds before its own call.
    segmentView_->backgroundColor = ThemeSettings::getBackgroundColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
}

void InviteUsersToChannelViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    updateThemeDetails();
    setRightNavigationButton();
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Talk/" + navTitle_->title + "/InviteFriendsToChannel");
    // The test for hidden segments makes this happen once. Without it, each further appearance
    // would push the list up by another 44.
    if (!TovikConfig::get()->allowAddDeleteContacts() && !segmentView_->hidden) {
        // Only the contacts can be invited: the list takes the segments' place.
        segmentView_->hidden = true;
        auto frame = tableContacts_->frame();
        // Moved up and made taller by the same 44, so the bottom edge stays where it was.
        frame.origin.y -= kSegmentViewHeight;
        frame.size.height += kSegmentViewHeight;
        tableContacts_->setFrame(frame);
    }
    // A fresh strip for each appearance; viewWillDisappear takes it out again, or they would pile
    // up in the view.
    statusBarOverlay_ = std::make_shared<kit::ui::View>();
    statusBarOverlay_->setFrame({0, 0, kit::Screen::bounds().width(), kStatusBarHeight});
    statusBarOverlay_->backgroundColor = kit::Color::blackColor();
    view_->addSubview(statusBarOverlay_);
}

void InviteUsersToChannelViewController::viewWillDisappear(bool animated) {
    if (statusBarOverlay_) statusBarOverlay_->removeFromSuperview();
    statusBarOverlay_.reset();
    ViewController::viewWillDisappear(animated);
}

// Counts the ticks in both lists, so the button stays enabled when the picked rows are under the
// segment not shown.
void InviteUsersToChannelViewController::setRightNavigationButton() { inviteButton_->enabled = anySelections(); }

void InviteUsersToChannelViewController::showHeader(bool show) {
    // The header is used only to say that there are no contacts to invite; hiding it also clears
    // the text.
    labelTableHeader_->text = show ? SystemHelper::localize("tovik_users_empty_to_invite") : std::string();
    tableContacts_->tableHeaderView = show ? tableHeader_ : nullptr;
}

void InviteUsersToChannelViewController::showBusy(bool busy) {
    // Repeated calls with the same value do nothing, so callers on different paths can end the
    // wait without knowing whether another one already did.
    if (busy == busy_) return;
    busy_ = busy;
    tableContacts_->hidden = busy;
    // Must follow the change of busy_, because the section and row counts read it and answer 0
    // during the wait.
    tableContacts_->reloadData();
    TovikAppDelegate::sharedInstance().showBusyHud(busy, SystemHelper::localize("hint_wait"));
}

void InviteUsersToChannelViewController::alertMessage(const std::string& message) {
    // The alert being replaced loses its delegate, so its late dismissal is not reported here.
    // Only the newest alert is held for the destructor to take down.
    if (currentAlertView_) currentAlertView_->delegate.reset();
    currentAlertView_ =
        makeInformationAlert(message, std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()), false);
    currentAlertView_->show();
}

void InviteUsersToChannelViewController::closeWindow() {
    if (closed_) return;
    // Set before anything else, so that the opener is told once, however many delayed steps or
    // dismissed alerts lead here.
    closed_ = true;
    // The helper is made in viewDidLoad, so the screen can be closed this way only once its view
    // is loaded.
    addressBookHelper_->setDelegate({});
    showBusy(false);
    // Kept last: the opener may let go of the screen during this call, so no member should be
    // touched after it.
    if (const auto opener = delegate_.lock()) opener->inviteUsersToChannelViewController(*this);
}

// ---- The contacts ----

void InviteUsersToChannelViewController::updateContactList() {
    {
        // The block ends before reloadData, because the row count takes the same lock and a
        // std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> hold(arrayContactsLock_);
        // The rows are made anew with no tick, so a refresh forgets what was picked among the
        // contacts.
        arrayContacts_.clear();
        const auto list = Tovik::getContactList();
        std::vector<std::shared_ptr<Contact>> contacts;
        if (list) contacts = list->getContacts()->getArray();
        // Stable, so contacts with the same display name keep the order the contact list gave
        // them.
        std::stable_sort(contacts.begin(), contacts.end(), [](const auto& a, const auto& b) {
            return upperDisplayName(*a) < upperDisplayName(*b);
        });
        for (const auto& contact : contacts) {
            const auto user = std::dynamic_pointer_cast<User>(contact);
            // The cast drops entries that are not users; the rest drops other contact types, users
            // who have not authorized this one, and the echo contact.
            if (!user || user->cType() != ContactTypeUser || !user->authorized() || user->isEcho()) continue;
            InvitedUser entry{user, false};
            // Names are compared without regard to case: of "Ann" and "ann" only the one sorted
            // first gets a row.
            const bool listed = std::any_of(arrayContacts_.begin(), arrayContacts_.end(),
                                            [&](const InvitedUser& row) { return row.isEqual(entry); });
            if (!listed) arrayContacts_.push_back(std::move(entry));
        }
    }
    tableContacts_->reloadData();
}

std::vector<InvitedUser> InviteUsersToChannelViewController::arrayContacts() {
    // Hands out a copy, so callers can read it without the lock. Calling this with the lock
    // already held would deadlock.
    std::lock_guard<std::mutex> hold(arrayContactsLock_);
    return arrayContacts_;
}

// ---- The address book ----

void InviteUsersToChannelViewController::initAddressBook() {
    // The wait starts before the load: if the helper answered during the call, switching it on
    // afterwards would leave it on.
    showBusy(true);
    addressBookHelper_->loadAddressBook();
    showHeader(arrayContacts().empty());
}

std::vector<std::vector<AddressBookEntry>> InviteUsersToChannelViewController::phoneContacts() {
    // A copy under the lock, as with arrayContacts().
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    return phoneContacts_;
}

void InviteUsersToChannelViewController::takeSections() {
    // Fetched before the lock is taken, so the helper is not called while it is held. The ticks
    // are then carried over between sections with the same index.
    auto sections = addressBookHelper_->phoneContacts();
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    // A person picked before the lookup's answer stays picked.
    for (std::size_t section = 0; section < sections.size() && section < phoneContacts_.size(); ++section)
        for (auto& person : sections[section])
            for (const auto& before : phoneContacts_[section])
                if (before.selected && before.isEqual(person)) person.selected = true;
    phoneContacts_ = std::move(sections);
    // Taken together with the sections, so that a title and its people share one index.
    sectionTitles_ = addressBookHelper_->sectionTitles();
}

void InviteUsersToChannelViewController::addressbookHelper(AddressbookHelper&, int32_t event, const std::string&) {
    switch (event) {
        case AddressbookHelper::kEventLoaded:
            takeSections();
            // Users were found earlier, so the fresh address book is shown without another search.
            if (!tovikUsers_.empty()) {
                showBusy(false);
            } else if (sectionTitles_.size() < 2) {
                showBusy(false);
                processFindUsers();
            } else {
                findTovikUsers();
            }
            break;
        case AddressbookHelper::kEventSearchFinished:
        // A failed search is treated like a finished one: the address book is shown with whatever
        // users the helper has.
        case AddressbookHelper::kEventError:
            showBusy(false);
            processFindUsers();
            break;
        default: showBusy(false); break;
    }
}

void InviteUsersToChannelViewController::findTovikUsers() {
    // The result comes through addressbookHelper, as a finished search or an error, and both lead
    // to processFindUsers.
    addressBookHelper_->findTovikUsers();
    tableContacts_->reloadData();
}

void InviteUsersToChannelViewController::processFindUsers() {
    // No list counts as an empty one. A non-empty result also serves as the mark that makes later
    // load events skip the search.
    tovikUsers_ = addressBookHelper_->getFilteredList().value_or(std::vector<AddressBookEntry>{});
    // The helper's first section now holds the users it found.
    takeSections();
    tableContacts_->reloadData();
}

// ---- Segments ----

void InviteUsersToChannelViewController::segmentSelection() {
    // Index 1 is the address book because viewDidLoad inserted it second; anything else shows the
    // contacts.
    addressBookSelected_ = segmentInviteType_->selectedSegmentIndex() == 1;
    if (addressBookSelected_ && !AddressbookHelper::addressBookAccessAuthorized()) {
        // For this value the user gets a message, for others access is requested. In both cases
        // the code goes on to show the address book list as it stands.
        if (AddressbookHelper::getAddressBookAuthorization() == 2) {
            alertMessage(SystemHelper::localize("label_addressbook_not_authorized"));
        } else {
            AddressbookHelper::requestAuthorization([] {});
        }
    } else if (!addressBookSelected_ && arrayContacts().empty()) {
        showHeader(true);
        // Looks for users again when there are no contacts to show. Returning here keeps the
        // header, which the lines below would remove; findTovikUsers does the reload itself.
        findTovikUsers();
        return;
    }
    showHeader(false);
    tableContacts_->reloadData();
}

// ---- The list ----

int64_t InviteUsersToChannelViewController::numberOfSectionsInTableView(kit::ui::TableView&) {
    // No sections and no rows during the wait, so the table asks for no cell while the lists are
    // being replaced.
    if (busy_) return 0;
    // The contacts form one section; the address book has one for each title.
    return addressBookSelected_ ? static_cast<int64_t>(sectionTitles_.size()) : 1;
}

int64_t InviteUsersToChannelViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    if (busy_) return 0;
    if (!addressBookSelected_) return static_cast<int64_t>(arrayContacts().size());
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    // An index outside the sections gives an empty section rather than a read past the end.
    if (section < 0 || section >= static_cast<int64_t>(phoneContacts_.size())) return 0;
    return static_cast<int64_t>(phoneContacts_[static_cast<std::size_t>(section)].size());
}

std::optional<std::string> InviteUsersToChannelViewController::titleForHeaderInSection(kit::ui::TableView&, int64_t) {
    return SystemHelper::localize("user_in_contacts_list");
}

std::vector<std::string> InviteUsersToChannelViewController::sectionIndexTitlesForTableView(kit::ui::TableView&) {
    // The index at the side is offered only for the address book, since the contacts have a single
    // section.
    if (busy_ || !addressBookSelected_) return {};
    return sectionTitles_;
}

int64_t InviteUsersToChannelViewController::sectionForSectionIndexTitle(kit::ui::TableView&, const std::string& title,
                                                                        int64_t index) {
    // Looks the title up instead of trusting the index: with the titles {"#", "A", "B"}, "B" gives
    // 2. An unknown title falls back to the index the table passed.
    const auto found = std::find(sectionTitles_.begin(), sectionTitles_.end(), title);
    return found == sectionTitles_.end() ? index : static_cast<int64_t>(found - sectionTitles_.begin());
}

std::optional<double> InviteUsersToChannelViewController::heightForHeaderInSection(kit::ui::TableView& table, int64_t) {
    // Must match the height viewForHeaderInSection gives its view, which is also half a row.
    return table.rowHeight / 2;
}

std::shared_ptr<kit::ui::View> InviteUsersToChannelViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                          int64_t section) {
    const double width = table.frame().width();
    auto header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, width, table.rowHeight / 2});
    header->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    auto label = std::make_shared<kit::ui::Label>();
    // With rows 44 high the header is 22, and the label fills it from 3 to 21.
    label->setFrame({10, 3, width - 20, 18});
    label->font = kit::Font::boldSystemFont(18);
    label->textColor = ThemeSettings::getTableHeaderTextColor();
    label->backgroundColor = kit::Color::clearColor();
    if (!addressBookSelected_) {
        label->text = SystemHelper::localize("contacts_tovikusers");
    } else if (section >= 0 && section < static_cast<int64_t>(sectionTitles_.size())) {
        label->text = sectionTitles_[static_cast<std::size_t>(section)];
    }
    header->addSubview(label);
    return header;
}

std::shared_ptr<kit::ui::TableViewCell> InviteUsersToChannelViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->backgroundColor = kit::Color::clearColor();
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    // A reused cell still shows its former row. It is cleared before the range checks, so an early
    // return gives a blank cell and not somebody else's name.
    cell->textLabel->text.clear();
    cell->detailTextLabel->text.clear();
    cell->imageView->image = nullptr;
    cell->accessibilityLabel.clear();
    // Sets title, tick and spoken label together, so what is read aloud matches what is seen.
    const auto fill = [&](const std::string& title, bool selected) {
        cell->textLabel->text = title;
        cell->imageView->image = BlockedListLook::tick(selected);
        cell->accessibilityLabel = BlockedListLook::spokenLabel(title, selected);
    };
    if (!addressBookSelected_) {
        // Held until the cell is filled, because `row` refers into the vector and a refresh would
        // leave it dangling.
        std::lock_guard<std::mutex> hold(arrayContactsLock_);
        if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(arrayContacts_.size())) {
            const auto& row = arrayContacts_[static_cast<std::size_t>(indexPath.row)];
            fill(row.contact->displayName(), row.selected);
        }
        return cell;
    }
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(phoneContacts_.size())) return cell;
    auto& people = phoneContacts_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(people.size())) return cell;
    auto& person = people[static_cast<std::size_t>(indexPath.row)];
    // Written back to the stored entry, so an empty text is gone for later readers too. With no
    // name, an empty address and the number "555", the title falls through to "555".
    person.emailAddress = given(person.emailAddress);
    person.phoneNumber = given(person.phoneNumber);
    fill(person.getDisplayName().value_or(person.emailAddress.value_or(person.phoneNumber.value_or(""))), person.selected);
    // The first section holds the Tovik users the helper found, so their user name stands below
    // the title in the link colour.
    if (indexPath.section == 0) {
        cell->detailTextLabel->text = person.tovikUserName.value_or("");
        cell->detailTextLabel->textColor = ThemeSettings::getUrlTextColor();
    } else {
        // Number before address, the reverse of the title's fallback: a person without a name who
        // has both shows the address above and the number below.
        cell->detailTextLabel->text = person.phoneNumber.value_or(person.emailAddress.value_or(""));
    }
    return cell;
}

void InviteUsersToChannelViewController::didSelectRowAtIndexPath(kit::ui::TableView& table,
                                                                kit::ui::IndexPath indexPath) {
    if (!addressBookSelected_) {
        std::lock_guard<std::mutex> hold(arrayContactsLock_);
        // The contacts have just section 0; a tap that no longer fits the list is ignored.
        if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(arrayContacts_.size()))
            return;
        auto& row = arrayContacts_[static_cast<std::size_t>(indexPath.row)];
        row.selected = !row.selected;
    } else {
        std::lock_guard<std::mutex> hold(phoneContactsLock_);
        if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(phoneContacts_.size())) return;
        auto& people = phoneContacts_[static_cast<std::size_t>(indexPath.section)];
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(people.size())) return;
        auto& person = people[static_cast<std::size_t>(indexPath.row)];
        // A tap toggles the stored entry, which is what the sending reads later; a second tap
        // takes the person out again.
        person.selected = !person.selected;
    }
    // Both branches have released their lock by now, and they must have, since anySelections takes
    // each of the two.
    setRightNavigationButton();
    table.reloadData();
}

bool InviteUsersToChannelViewController::anySelections() {
    {
        // Released at the end of this block, before the other lock is taken, so this method holds
        // one at a time and no order between the two is needed.
        std::lock_guard<std::mutex> hold(arrayContactsLock_);
        if (std::any_of(arrayContacts_.begin(), arrayContacts_.end(), [](const InvitedUser& row) { return row.selected; }))
            return true;
    }
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    for (const auto& section : phoneContacts_)
        for (const auto& person : section)
            if (person.selected) return true;
    return false;
}

}  // namespace tovik
