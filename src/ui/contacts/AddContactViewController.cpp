/*
 * Runs the screen where a user looks up others by name or phone number and, when nobody turns up,
 * invites the person. A search goes out through the client and comes back in onEvent(), which
 * fills contacts_, sets the table header and reloads the rows; a row leads to a profile, whose
 * result may go on to the delegate. busy_ decides whether an answer is still wanted, and
 * contactsLock_ guards the rows. An invitation passes from invite() through the code fetch to a
 * composer, then to closeWindow(), which records it and tells the delegate that the screen is
 * done.
 */
#include "ui/contacts/AddContactViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/contacts/ContactInvite.h"
#include "ui/contacts/ContactRowLook.h"
#include "ui/profile/ProfilesToAdd.h"

namespace tovik {

namespace {

// compare gives a negative number when the first user belongs before the second, which the lambda
// turns into the less-than test that std::stable_sort needs. Users that compare as equal keep the
// order in which they were delivered.
void sortByName(std::vector<std::shared_ptr<User>>& users) {
    const auto compare = Contact::getCompareBlock();
    std::stable_sort(users.begin(), users.end(), [&](const std::shared_ptr<User>& a, const std::shared_ptr<User>& b) {
        return compare(a, b) < 0;
    });
}

}  // namespace

// The table and the composers can be held by others and outlive this screen, so their links back
// to it are cut here. The pointers are checked because the table is made in viewDidLoad() and a
// composer exists just while it is up. self() can't be used at this point: shared_from_this()
// throws std::bad_weak_ptr once the last owner is gone.
AddContactViewController::~AddContactViewController() {
    delegate.reset();
    if (tableSearchResults_) {
        tableSearchResults_->dataSource.reset();
        tableSearchResults_->setDelegate(nullptr);
    }
    if (mailComposer_) mailComposer_->mailComposeDelegate.reset();
    if (smsViewController_) smsViewController_->messageComposeDelegate.reset();
}

// Needs the screen to be owned by a std::shared_ptr already, so it can't be used in a constructor.
// The cast leads from the base class pointer back to this class, from which the callers convert to
// the interface they need.
std::shared_ptr<AddContactViewController> AddContactViewController::self() {
    return std::dynamic_pointer_cast<AddContactViewController>(shared_from_this());
}

// The order of the steps matters: the table, the header view and its label must all exist before
// showHeader(), which writes the label and hangs the header on the table.
void AddContactViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    ContactTableViewCell::registerNib();
    title = SystemHelper::localize("add_contact_title");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    // Index 0 is e-mail and index 1 is SMS in both lists, matching kInviteEmail and kInviteSms.
    // Change the order in all of these places together, or the choice would start the other kind
    // of invitation.
    arrayInviteImages_ = {"mail.png", "sms.png"};
    arrayInviteText_ = {SystemHelper::localize("contact_invite_email"), SystemHelper::localize("contact_invite_sms")};
    // The frames below are worked out from the bounds, so a view without a width first takes the
    // screen's. With a width of 0 the header label would come out at 0 - 24 = -24. The bounds are
    // read after adjustWidth(), so that a width changed there is taken into account.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    SystemHelper::adjustWidth(view().get());
    const auto bounds = view()->bounds();

    searchBar_ = std::make_shared<kit::ui::SearchBar>();
    searchBar_->setFrame({0, 0, bounds.width(), kit::ui::SearchBar::kHeight});
    searchBar_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    searchBar_->delegate = std::static_pointer_cast<kit::ui::SearchBarDelegate>(self());
    searchBar_->setShowsCancelButton(false);
    searchBar_->setPlaceholder(SystemHelper::localize("placeholder_contact_search"));
    searchBar_->accessibilityIdentifier = "placeholder_contact_search";
    searchBar_->tintColor = ThemeSettings::getBackgroundColor();
    view()->addSubview(searchBar_);

    tableSearchResults_ = std::make_shared<kit::ui::TableView>();
    tableSearchResults_->setFrame(
        {0, kit::ui::SearchBar::kHeight, bounds.width(), bounds.height() - kit::ui::SearchBar::kHeight});
    tableSearchResults_->autoresizingMask =
        kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableSearchResults_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableSearchResults_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableSearchResults_->registerNib(ContactTableViewCell::kNibName, ContactTableViewCell::kNibName);
    tableSearchResults_->backgroundColor = kit::Color::clearColor();
    tableSearchResults_->separatorColor = ThemeSettings::getTableSeparatorColor();
    tableSearchResults_->separatorInset = {0, 0, 0, 0};
    view()->addSubview(tableSearchResults_);
    keyboardInset_ = std::make_unique<kit::ui::ScrollViewKeyboardInset>(tableSearchResults_);

    activity_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    activity_->setFrame({0, kit::ui::SearchBar::kHeight + 20, 20, 20});
    activity_->hidden = true;
    view()->addSubview(activity_);
    SystemHelper::centerView(activity_.get());
    searchCompleted_ = false;

    const double width = tableSearchResults_->frame().width();
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, width, kHeaderHeight});
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    // Margins of 12 at the left, the right and the top: for a table 320 wide the label is 296 wide
    // and 80 - 12 = 68 high, ending flush with the bottom of the header.
    labelTableHeader_->setFrame({12, 12, width - 24, kHeaderHeight - 12});
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    tableHeader_->addSubview(labelTableHeader_);
    showHeader("contact_search_help");

    // The button's closure is kept by the navigation item, which belongs to this screen. A strong
    // pointer in it would make the screen own itself and keep it from being destroyed; the weak
    // one is locked when the button is pressed.
    const std::weak_ptr<AddContactViewController> weak = self();
    // With the standard back button hidden, the button set here leads through onBackPressed(),
    // which sets returningToDelegate_ before the pop.
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
}

// Pairs with viewDidDisappear(): the screen listens while it is on show, and not while a profile
// pushed on top hides it. The composers are presented over the full screen with this one left in
// place, so they don't interrupt the listening.
void AddContactViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
}

void AddContactViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Contacts/AddContact");
    // The screen opens to have a name typed: its empty field takes the keys at once.
    // Once a search ran or typing began (also before the push ended), coming back
    // leaves the field and the results as they are.
    if (!busy_ && !searchCompleted_ && searchBar_->text().empty()) searchBar_->becomeFirstResponder();
}

void AddContactViewController::viewDidDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewDidDisappear(animated);
}

// ---- The rows ----

std::vector<std::shared_ptr<User>> AddContactViewController::contacts() {
    // Hands out a copy of the list, so callers can loop over it or call the client without holding
    // contactsLock_; the users themselves are shared, not copied. A contacts_ without a value, as
    // before the first search, reads as an empty list. std::mutex isn't recursive, so a method
    // that holds the lock must not call this one.
    std::lock_guard<std::mutex> hold(contactsLock_);
    return contacts_.value_or(std::vector<std::shared_ptr<User>>{});
}

// The range is checked under the same lock as the read, since a row number may come from a table
// that was filled before the list changed. nullptr tells the callers to leave the row alone.
std::shared_ptr<User> AddContactViewController::contactAt(int64_t row) {
    std::lock_guard<std::mutex> hold(contactsLock_);
    if (!contacts_ || row < 0 || row >= static_cast<int64_t>(contacts_->size())) return nullptr;
    return (*contacts_)[static_cast<std::size_t>(row)];
}

// Sorting works on the parameter before the lock is taken, so the lock covers just the move.
void AddContactViewController::setContacts(std::vector<std::shared_ptr<User>> users) {
    sortByName(users);
    std::lock_guard<std::mutex> hold(contactsLock_);
    contacts_ = std::move(users);
}

// Upper and lower case are told apart, and the first match wins if a name occurs twice. A user
// without a name is compared as the empty string.
std::optional<std::size_t> AddContactViewController::indexOfContact(const std::string& name) {
    std::lock_guard<std::mutex> hold(contactsLock_);
    if (!contacts_) return std::nullopt;
    for (std::size_t i = 0; i < contacts_->size(); ++i)
        if ((*contacts_)[i]->name().value_or("") == name) return i;
    return std::nullopt;
}

int64_t AddContactViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard<std::mutex> hold(contactsLock_);
    return contacts_ ? static_cast<int64_t>(contacts_->size()) : 0;
}

std::shared_ptr<kit::ui::TableViewCell> AddContactViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                        kit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ContactTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactTableViewCell::kNibName));
    // A recycled cell is preferred, then a new one from the nib. If that fails too, a plain cell
    // goes back, so the table still gets a cell for the row.
    if (!cell) cell = kit::ui::NibRegistry::load<ContactTableViewCell>(ContactTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const auto user = contactAt(indexPath.row);
    if (!user) return cell;
    const std::string name = user->name().value_or("");
    // contactCellProfilePressed() later gets just the cell, so the name is left on it here as the
    // key for finding the user again.
    cell->setContactName(name);
    cell->labelTitleText->text = name;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->accessoryView = CustomAccessoryControl::accessory();
    const auto profile = user->profile();
    ContactRowLook::showProfilePicture(cell->imageProfile, profile);
    // A missing profile, or one of another type, casts to nullptr, and the detail line falls back
    // to displayName(). The full name can appear after updateContactsWithProfiles() has set the
    // profile and the table is reloaded.
    const auto userProfile = std::dynamic_pointer_cast<UserProfile>(profile);
    const std::string fullName = userProfile ? userProfile->userFullName() : std::string();
    cell->setDetailText(fullName.empty() ? user->displayName() : fullName);
    cell->imageStatus->image = ThemeSettings::imageNamed("online.png");
    cell->showStatusIcon(true);
    cell->delegate = std::static_pointer_cast<ContactTableViewCellDelegate>(self());
    return cell;
}

void AddContactViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto user = contactAt(indexPath.row);
    if (!user) return;
    table.deselectRowAtIndexPath(indexPath, false);
    openProfile(user->name().value_or(""));
}

// Looks the user up by the name on the cell, not by a row number, so the right profile opens even
// if the rows were replaced or sorted anew since the cell was filled. The lock is released between
// the two lookups, which is why the result of contactAt() is tested as well.
void AddContactViewController::contactCellProfilePressed(ContactTableViewCell& cell) {
    if (!Tovik::getClient()->signedIn()) return;
    const auto row = indexOfContact(cell.contactName());
    if (!row) return;
    if (const auto user = contactAt(static_cast<int64_t>(*row))) openProfile(user->name().value_or(""));
}

void AddContactViewController::openProfile(const std::string& name) {
    const auto profile = userProfileToAdd(name, std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    if (const auto navigation = navigationController()) navigation->pushViewController(profile, true);
}

// Results other than kProfileAdded (5) and kProfileTalk (1) just lead back to the list. For these
// two the profile is popped without animation first, so it is off the stack when the delegate is
// called. Added ends in closeWindow(); talk passes the contact on, as nullptr if it isn't a User.
void AddContactViewController::userProfileViewController(UserProfileViewController&,
                                                         const std::shared_ptr<Contact>& contact, int results,
                                                         const nlohmann::json&) {
    const auto navigation = navigationController();
    if (results != kProfileAdded && results != kProfileTalk) {
        if (navigation) navigation->popViewControllerAnimated(true);
        return;
    }
    if (navigation) navigation->popViewControllerAnimated(false);
    if (results == kProfileAdded) {
        closeWindow();
        return;
    }
    if (const auto listener = delegate.lock())
        listener->addContactViewController(*this, std::dynamic_pointer_cast<User>(contact),
                                           AddContactDelegate::kActionTalk);
}

// ---- Searching ----

void AddContactViewController::searchBarSearchButtonClicked(kit::ui::SearchBar& bar) {
    bar.resignFirstResponder();
    const std::string text = text::trim(bar.text());
    // Blanks alone are no search: the field is emptied, and no request is sent.
    if (text.empty()) {
        bar.setText("");
        return;
    }
    // busy_ has to be set before the request leaves, because onEvent() drops search answers that
    // arrive while it is false.
    showSearching();
    const std::string digits = StringHelper::filterDigits(text);
    // For "+1 (555) 010-0199" the filter leaves 15550100199, which is 11 digits, so the phone
    // search gets those. "anna92" leaves 2, fewer than kPhoneDigits, and the whole text is
    // searched as a name.
    if (digits.size() < kPhoneDigits) {
        getContactsWithSearchText(text);
    } else {
        getContactsWithPhoneNumber(digits);
    }
}

void AddContactViewController::getContactsWithSearchText(const std::string& text) {
    Tovik::getClient()->searchContact(text);
}

// The returned id replaces the previous one, so an answer to an earlier phone search no longer
// matches in onEvent() and is ignored. The empty first list means that no e-mail addresses are
// looked up.
void AddContactViewController::getContactsWithPhoneNumber(const std::string& digits) {
    findUsersRequest_ = Tovik::getClient()->findUsersWithEmailAddresses(std::vector<std::string>{},
                                                                        std::vector<std::string>{digits});
}

void AddContactViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_CONTACT_SEARCH_COMPLETED: {
            // A result the screen no longer waits for (editing began meanwhile)
            // neither replaces the rows nor offers an invitation.
            if (!busy_) break;
            // Set before showSearchResults(), which relies on it to pick the no-match text for an
            // empty list.
            searchCompleted_ = true;
            std::vector<std::shared_ptr<User>> users;
            // Contacts that aren't User objects are left out. An event of another class leaves the
            // list empty, which is handled like a search that found nobody.
            if (const auto search = std::dynamic_pointer_cast<const SearchResultEvent>(event))
                for (const auto& contact : search->contacts())
                    if (auto user = std::dynamic_pointer_cast<User>(contact)) users.push_back(std::move(user));
            // The list is stored first because getProfiles() and showSearchResults() both read it
            // back. The rows show without waiting for the profiles, which are filled in when the
            // profile list event arrives.
            setContacts(std::move(users));
            getProfiles();
            showSearchResults();
            tableSearchResults_->reloadData();
            if (contacts().empty()) inviteNewUser();
            break;
        }
        case EVENT_FIND_USERS_COMPLETED: {
            const auto found = std::dynamic_pointer_cast<const FindUsersResultEvent>(event);
            if (!busy_ || !found || found->requestId() != findUsersRequest_) break;
            processFindUsers(found->results());
            showSearchResults();
            tableSearchResults_->reloadData();
            if (contacts().empty()) inviteNewUser();
            break;
        }
        case EVENT_PROFILELIST_UPATED:
            updateContactsWithProfiles();
            tableSearchResults_->reloadData();
            break;
        case EVENT_KICKED:
            // Cuts the screen off on both sides: closeWindow() no longer finds a delegate to call,
            // and no further events arrive unless viewWillAppear() registers the screen again.
            delegate.reset();
            Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
            break;
        default: break;
    }
}

void AddContactViewController::processFindUsers(const nlohmann::json& results) {
    // Checked from the outside in, since operator[] on a const JSON object must not be used with a
    // missing key. With {"userslist": ["Zoe", "amy", 7]} and the own name "Amy", 7 is skipped as
    // no string and "amy" as the user's own name, so one row, Zoe, is left.
    if (!results.is_object() || !results.contains("userslist") || !results["userslist"].is_array()) return;
    const auto account = AccountManager::getActiveAccount();
    const std::string own = account ? account->username() : std::string();
    std::vector<std::shared_ptr<User>> users;
    for (const auto& name : results["userslist"]) {
        if (!name.is_string()) continue;
        const auto text = name.get<std::string>();
        // User names are one name in any case.
        if (StringHelper::safeCompareIgnoreCase(text, own)) continue;
        users.push_back(User::initWithName(text));
    }
    setContacts(std::move(users));
}

// Asks for the profiles of all rows in one call and sends nothing for an empty list. contacts()
// returns a copy, so the lock is free while the client is called.
void AddContactViewController::getProfiles() {
    std::vector<std::string> names;
    for (const auto& user : contacts()) names.push_back(user->name().value_or(""));
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
}

// Gives each user the profile found in the list now, or nullptr when there is no list. The lock is
// held through the loop, so nothing called inside it may use contacts() or contactAt().
void AddContactViewController::updateContactsWithProfiles() {
    const auto profiles = Tovik::getProfileList();
    std::lock_guard<std::mutex> hold(contactsLock_);
    if (!contacts_) return;
    for (const auto& user : *contacts_)
        user->setProfile(profiles ? profiles->getUserProfile(user->name().value_or("")) : nullptr);
}

// ---- Header states ----

void AddContactViewController::showHeader(const std::string& key) {
    labelTableHeader_->text = SystemHelper::localize(key);
    tableSearchResults_->tableHeaderView = tableHeader_;
}

void AddContactViewController::removeHeader() {
    tableHeader_->removeFromSuperview();
    tableSearchResults_->tableHeaderView = nullptr;
}

// Also used by invite(), to show the activity view while the code is fetched. Clearing
// searchCompleted_ turns resetResults() off until a name search has been answered.
void AddContactViewController::showSearching() {
    searchCompleted_ = false;
    busy_ = true;
    activity_->hidden = false;
    activity_->startAnimating();
    labelTableHeader_->text = SystemHelper::localize("searching");
}

// Ends the waiting state and sets the header by what contacts_ holds. With rows the header goes,
// and the text written to the detached label stays unseen, as showHeader() writes its own before
// attaching it again. Without rows the header gives help, or reports no match once a name search
// has completed.
void AddContactViewController::showSearchResults() {
    busy_ = false;
    activity_->stopAnimating();
    activity_->hidden = true;
    if (!contacts().empty()) {
        removeHeader();
        labelTableHeader_->text = SystemHelper::localize("contact_search_usersfound");
        return;
    }
    showHeader(searchCompleted_ ? "contact_search_nomatch" : "contact_search_help");
}

// Acts once per completed name search: it clears searchCompleted_ itself, so the keystrokes that
// follow return at once instead of reloading the table again.
void AddContactViewController::resetResults() {
    if (!searchCompleted_) return;
    {
        // The braces end the lock before reloadData(), since numberOfRowsInSection() takes the
        // same mutex and would deadlock if called while it is held.
        std::lock_guard<std::mutex> hold(contactsLock_);
        if (contacts_) contacts_->clear();
    }
    searchCompleted_ = false;
    tableSearchResults_->reloadData();
    showHeader("contact_search_help");
}

void AddContactViewController::showNormal() {
    // Cleared so that a search answer still under way is dropped by onEvent().
    busy_ = false;
    activity_->stopAnimating();
    activity_->hidden = true;
    resetResults();
}

void AddContactViewController::textDidChange(kit::ui::SearchBar&, const std::string&) { resetResults(); }

// Starting to edit gives up a pending search: showSearchResults() clears busy_, and the answer
// that comes later is ignored. Rows already in the table stay.
void AddContactViewController::searchBarTextDidBeginEditing(kit::ui::SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
    showSearchResults();
}

void AddContactViewController::searchBarTextDidEndEditing(kit::ui::SearchBar& bar) {
    bar.setShowsCancelButton(false, true);
}

void AddContactViewController::searchBarCancelButtonClicked(kit::ui::SearchBar& bar) {
    bar.setText("");
    bar.resignFirstResponder();
    showNormal();
}

// ---- Inviting ----

void AddContactViewController::inviteNewUser() {
    // The search text doubles as the recipient of the invitation, so without it there is nobody to
    // invite.
    if (searchBar_->text().empty()) return;
    const auto navigation = navigationController();
    if (!navigation) return;
    auto choice = SelectionViewController::init();
    choice->selection = -1;
    choice->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    choice->arraySelections = arrayInviteText_;
    choice->arrayImages = arrayInviteImages_;
    choice->title = "User not found";
    navigation->pushViewController(choice, true);
}

// The choice is closed whatever was selected. A value other than 0 or 1, such as the preset -1,
// ends there without an invitation.
void AddContactViewController::selectionViewController(SelectionViewController&, int statusSelection) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
    if (statusSelection != kInviteEmail && statusSelection != kInviteSms) return;
    invite(statusSelection);
}

// The count is set to 1 in advance and taken back to 0 if no composer opens or its result doesn't
// count. After that come three steps: the code fetch, a pause of 0.1 seconds and the composer.
void AddContactViewController::invite(int kind) {
    showSearching();
    (kind == kInviteEmail ? inviteEmailCount_ : inviteSmsCount_) = 1;
    const std::vector<std::string> recipients{searchBar_->text()};
    // Busy until the code is there: no new search meanwhile.
    view()->userInteractionEnabled = false;
    const std::weak_ptr<AddContactViewController> weak = self();
    // The recipients travel by value, so later changes to the search field don't touch them. The
    // weak pointer lets the screen be destroyed while the fetch runs; the answer then goes
    // nowhere.
    ContactInvite::fetchCode(recipients, [weak, kind, recipients](const std::string& code) {
        const auto screen = weak.lock();
        if (!screen) return;
        // Input is switched on again before returningToDelegate_ is tested, so an early return
        // doesn't leave the screen locked. The back button belongs to the navigation bar, not to
        // view(), so the user may have pressed it during the fetch.
        screen->view()->userInteractionEnabled = true;
        if (screen->returningToDelegate_) return;
        screen->invitationCode_ = code;
        kit::DispatchQueue::main()->after(kSendDelaySeconds, [weak, kind, recipients] {
            // Both tests are repeated because the screen can be left or destroyed during the
            // delay.
            const auto later = weak.lock();
            if (!later || later->returningToDelegate_) return;
            if (kind == kInviteEmail) {
                later->sendEmail(recipients);
            } else {
                later->sendSms(recipients);
            }
        });
    });
}

// smsViewController_ doubles as the mark that a composer is up, so a second call does nothing.
// invite() has stored invitationCode_ beforehand. If no composer opens, the count returns to 0
// before closeWindow(), so this invitation isn't recorded, yet the delegate still hears that the
// screen is done.
void AddContactViewController::sendSms(const std::vector<std::string>& recipients) {
    if (smsViewController_) return;
    smsViewController_ = ContactInvite::presentMessageComposer(
        *this, recipients, invitationCode_,
        std::static_pointer_cast<kit::ui::MessageComposeViewControllerDelegate>(self()));
    if (smsViewController_) return;
    // Nobody was invited.
    inviteSmsCount_ = 0;
    showNormal();
    closeWindow();
}

// Follows the same steps as sendSms(), with mailComposer_ as the mark and the e-mail count to take
// back.
void AddContactViewController::sendEmail(const std::vector<std::string>& recipients) {
    if (mailComposer_) return;
    mailComposer_ = ContactInvite::presentMailComposer(
        *this, recipients, invitationCode_,
        std::static_pointer_cast<kit::ui::MailComposeViewControllerDelegate>(self()));
    if (mailComposer_) return;
    inviteEmailCount_ = 0;
    showNormal();
    closeWindow();
}

void AddContactViewController::messageComposeViewControllerDidFinish(kit::ui::MessageComposeViewController& controller,
                                                                     kit::ui::MessageComposeResult result) {
    // The controller is used before the member is released, because that release may drop its last
    // owner. With the member empty, sendSms() can open a composer again.
    controller.messageComposeDelegate.reset();
    smsViewController_.reset();
    composerFinished(inviteSmsCount_, ContactInvite::counts(result));
}

void AddContactViewController::mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                                              kit::ui::MailComposeResult result, const std::string&) {
    controller.mailComposeDelegate.reset();
    mailComposer_.reset();
    composerFinished(inviteEmailCount_, ContactInvite::counts(result));
}

// count refers to the member for this kind of invitation, so setting it to 0 changes the sum that
// closeWindow() records: an SMS that was sent gives 0 + 1 = 1, a cancelled one 0. The theme is put
// back because the composer was opened under the default appearance. The composer is dismissed
// before closeWindow() calls the delegate.
void AddContactViewController::composerFinished(int& count, bool counted) {
    ThemeSettings::appearanceTovik();
    if (!counted) count = 0;
    dismissViewControllerAnimated(false);
    showNormal();
    closeWindow();
}

// Recording comes before the test of returningToDelegate_, so an invitation is kept even if the
// screen is already being left. The counts then go to 0, which keeps a second call from recording
// it again. With both at 0, as after adding a user, record() returns at once.
void AddContactViewController::closeWindow() {
    ContactInvite::record(invitationCode_, inviteEmailCount_ + inviteSmsCount_);
    inviteEmailCount_ = inviteSmsCount_ = 0;
    if (returningToDelegate_) return;
    // Set before the delegate is called, so a call that leads back here during it doesn't report a
    // second time.
    returningToDelegate_ = true;
    if (const auto listener = delegate.lock())
        listener->addContactViewController(*this, nullptr, AddContactDelegate::kActionDone);
}

// Leaves without telling the delegate: the flag makes closeWindow() skip its call and stops an
// invitation whose code is still being fetched. It also makes a second press do nothing, where
// another pop could take away the screen below.
void AddContactViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
