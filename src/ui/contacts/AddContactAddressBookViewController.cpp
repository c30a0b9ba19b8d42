/*
 * Runs the address-book screen from loading the people to reporting back to its opener. The
 * helper's events fill phoneContacts_ and tovikUsers_, and a tap on a row flips a mark in
 * phoneContacts_. Done turns the marks into a queue of user names and two invitation lists;
 * addNextTovikUser and onEvent then hand control to each other until the queue is empty and
 * processResults takes over. The mail composer comes before the text composer, and
 * returnToDelegate closes the run. The flags waitingForAdd_, processingResults_ and
 * returningToDelegate_ decide which late answers still count.
 */
#include "ui/contacts/AddContactAddressBookViewController.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "ptt/AddressbookHelper.h"
#include "ui/contacts/ContactInvite.h"

namespace tovik {

namespace {

// An empty address or number counts as none.
std::optional<std::string> given(const std::optional<std::string>& value) {
    // Callers can then test the optional alone, and two people who both have an empty address are
    // not taken for a match.
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// What the invitation endpoint is told of a phone recipient.
std::string endpointForm(const std::string& number) {
    // "555-0100" has exactly 7 digits and goes out as "5550100", while "12-34" has 4 and stays as
    // written. A value with an @ also stays as written, however many digits it holds.
    const std::string digits = StringHelper::filterDigits(number);
    const bool mail = number.find('@') != std::string::npos;
    return digits.size() >= AddContactAddressBookViewController::kEndpointDigits && !mail ? digits : number;
}

}  // namespace

// The members are tested because a screen whose view never loaded has none of them. self() can't
// be used here, since no shared owner is left, so the hub listener has to be removed earlier, in
// viewDidDisappear or returnToDelegate.
AddContactAddressBookViewController::~AddContactAddressBookViewController() {
    delegate.reset();
    if (addressBookHelper_) addressBookHelper_->setDelegate({});
    if (tableAddressBook_) {
        tableAddressBook_->dataSource.reset();
        tableAddressBook_->setDelegate(nullptr);
    }
    if (mailComposer_) mailComposer_->mailComposeDelegate.reset();
    if (smsViewController_) smsViewController_->messageComposeDelegate.reset();
}

// Works only while a shared_ptr owns the screen, so not in a constructor or the destructor.
std::shared_ptr<AddContactAddressBookViewController> AddContactAddressBookViewController::self() {
    return std::dynamic_pointer_cast<AddContactAddressBookViewController>(shared_from_this());
}

void AddContactAddressBookViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    title = SystemHelper::localize("contact_addressbook");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    // The screen owns doneButton_, so a strong pointer captured in the button's action would make
    // a cycle and keep the screen alive. The back button's action captures the same weak pointer.
    const std::weak_ptr<AddContactAddressBookViewController> weak = self();
    doneButton_ = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_done"),
                                                        kit::ui::BarButtonItem::Style::Done, [weak] {
                                                            if (auto screen = weak.lock()) screen->addContacts();
                                                        });
    navigationItem()->setRightBarButtonItem(doneButton_);
    // A view with no width yet takes the screen's bounds, because the table below is framed from
    // it.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    SystemHelper::adjustWidth(view().get());

    tableAddressBook_ = std::make_shared<kit::ui::TableView>();
    tableAddressBook_->setFrame(view()->bounds());
    tableAddressBook_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableAddressBook_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableAddressBook_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableAddressBook_->backgroundColor = kit::Color::clearColor();
    tableAddressBook_->separatorColor = ThemeSettings::getTableSeparatorColor();
    view()->addSubview(tableAddressBook_);
    SystemHelper::adjustWidth(tableAddressBook_.get());

    activity_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    activity_->setFrame({0, 0, 20, 20});
    activity_->hidden = true;
    view()->addSubview(activity_);
    SystemHelper::centerViewXY(activity_.get());

    addressBookHelper_ = AddressbookHelper::create();
    // Set here so that the first load, started in viewWillAppear, has somewhere to report.
    // viewDidAppear sets it again because viewDidDisappear clears it.
    addressBookHelper_->setDelegate(std::static_pointer_cast<AddressBookDelegate>(self()));
    // The own back button leads through onBackPressed, which marks the screen as leaving before it
    // pops.
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
}

void AddContactAddressBookViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Needs the table, the spinner and the Done button, which viewDidLoad has made by now. The
    // busy state ends with the helper's event.
    showBusy(true);
    addressBookHelper_->loadAddressBook();
}

void AddContactAddressBookViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Contacts/AddContact/AddressBook");
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    addressBookHelper_->setDelegate(std::static_pointer_cast<AddressBookDelegate>(self()));
}

// Undoes what viewDidAppear registered; the two must stay paired.
void AddContactAddressBookViewController::viewDidDisappear(bool animated) {
    addressBookHelper_->setDelegate({});
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewDidDisappear(animated);
}

void AddContactAddressBookViewController::showBusy(bool busy) {
    // A repeated call does nothing, not even a reload, so code that changes the list's data while
    // the state stays the same has to reload the table itself, as processFindUsers does.
    if (busy == busy_) return;
    busy_ = busy;
    tableAddressBook_->hidden = busy;
    activity_->hidden = !busy;
    if (busy) {
        activity_->startAnimating();
    } else {
        activity_->stopAnimating();
    }
    doneButton_->enabled = !busy;
    // The row and section counts are 0 while busy_ is set, so the table must ask again after each
    // change of the flag. The reload comes after busy_ has its new value. Callers must not hold
    // phoneContactsLock_ here, as the data source methods take it.
    tableAddressBook_->reloadData();
}

// ---- The address book ----

void AddContactAddressBookViewController::addressbookHelper(AddressbookHelper&, int32_t event, const std::string&) {
    switch (event) {
        case AddressbookHelper::kEventLoaded:
            takeSections();
            // Users found by an earlier search are kept when the screen appears again, and the
            // list shows at once. If none were found, each load searches again.
            if (tovikUsers_.empty()) {
                findTovikUsers();
            } else {
                showBusy(false);
            }
            break;
        case AddressbookHelper::kEventError:
            // An error while adding or inviting is the add's answer (onEvent), not
            // the search's.
            if (waitingForAdd_ || processingResults_) break;
            // A failed search ends like a finished one: the list comes up with whatever users the
            // helper can give, possibly none, and the people can still be picked.
            [[fallthrough]];
        case AddressbookHelper::kEventSearchFinished:
            showBusy(false);
            processFindUsers();
            break;
        default: showBusy(false); break;
    }
}

void AddContactAddressBookViewController::findTovikUsers() {
    showBusy(true);
    addressBookHelper_->findTovikUsers();
}

void AddContactAddressBookViewController::takeSections() {
    // The marks are set on this local copy, which then replaces phoneContacts_ in one step under
    // the lock. People are compared only within the same section number, so a mark in section 3
    // carries over to section 3 and not to the same person's row in section 0.
    auto sections = addressBookHelper_->phoneContacts();
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    // A person picked before a later answer of the service stays picked.
    for (std::size_t section = 0; section < sections.size() && section < phoneContacts_.size(); ++section)
        for (auto& person : sections[section])
            for (const auto& before : phoneContacts_[section])
                if (before.selected && before.isEqual(person)) person.selected = true;
    phoneContacts_ = std::move(sections);
    sectionTitles_ = addressBookHelper_->sectionTitles();
}

void AddContactAddressBookViewController::processFindUsers() {
    // Replacing the vector ends the life of the pointers that entryIsTovikUser has given out, so
    // those must not be kept across a search.
    tovikUsers_ = addressBookHelper_->getFilteredList().value_or(std::vector<AddressBookEntry>{});
    const auto compare = AddressbookHelper::getCompareBlockTovikUserDisplayName();
    // The sort is stable: users that compare as equal keep the order the helper gave them.
    std::stable_sort(tovikUsers_.begin(), tovikUsers_.end(), compare.less());
    // The service's sections now hold the users found in the first one.
    takeSections();
    tableAddressBook_->reloadData();
}

// ---- The list ----

std::optional<AddressBookEntry> AddContactAddressBookViewController::entryAt(kit::ui::IndexPath indexPath) {
    // Answers a copy, so the caller can use the person after the lock is released and after the
    // sections are replaced. Negative and too large positions are caught before the casts to an
    // unsigned type.
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(phoneContacts_.size())) return std::nullopt;
    const auto& people = phoneContacts_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(people.size())) return std::nullopt;
    return people[static_cast<std::size_t>(indexPath.row)];
}

int64_t AddContactAddressBookViewController::numberOfSectionsInTableView(kit::ui::TableView&) {
    return busy_ ? 0 : static_cast<int64_t>(sectionTitles_.size());
}

int64_t AddContactAddressBookViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    // A section that has a title but no people list counts as empty, so the titles may outnumber
    // the sections in phoneContacts_.
    if (busy_ || section < 0 || section >= static_cast<int64_t>(phoneContacts_.size())) return 0;
    return static_cast<int64_t>(phoneContacts_[static_cast<std::size_t>(section)].size());
}

std::vector<std::string> AddContactAddressBookViewController::sectionIndexTitlesForTableView(kit::ui::TableView&) {
    if (busy_) return {};
    return sectionTitles_;
}

int64_t AddContactAddressBookViewController::sectionForSectionIndexTitle(kit::ui::TableView&, const std::string& title,
                                                                         int64_t index) {
    // With titles A, B, C the title C gives section 2. The first match wins for a repeated title,
    // and an unknown one falls back to its place in the index.
    const auto found = std::find(sectionTitles_.begin(), sectionTitles_.end(), title);
    return found == sectionTitles_.end() ? index : static_cast<int64_t>(found - sectionTitles_.begin());
}

// The users' section stays empty until users of the network are found among the
// people: its title would head nothing.
std::optional<double> AddContactAddressBookViewController::heightForHeaderInSection(kit::ui::TableView& table,
                                                                                    int64_t section) {
    // numberOfRowsInSection takes phoneContactsLock_, which is not recursive, so neither header
    // method may hold it when calling. A row height of 44 gives a header of 22.
    return numberOfRowsInSection(table, section) > 0 ? table.rowHeight / 2 : 0;
}

std::shared_ptr<kit::ui::View> AddContactAddressBookViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                           int64_t section) {
    // Matches the zero height that heightForHeaderInSection gives such a section.
    if (numberOfRowsInSection(table, section) == 0) return nullptr;
    const double width = table.frame().width();
    auto header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, width, table.rowHeight / 2});
    header->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame({10, 3, width, 18});
    label->font = kit::Font::boldSystemFont(18);
    label->textColor = ThemeSettings::getTableHeaderTextColor();
    label->backgroundColor = kit::Color::clearColor();
    if (section >= 0 && section < static_cast<int64_t>(sectionTitles_.size()))
        label->text = sectionTitles_[static_cast<std::size_t>(section)];
    header->addSubview(label);
    return header;
}

std::shared_ptr<kit::ui::TableViewCell> AddContactAddressBookViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    // Set for each row because a reused cell may come from section 0, where the detail text gets
    // the link colour further down.
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->backgroundColor = kit::Color::clearColor();
    const auto person = entryAt(indexPath);
    // The list can have changed since the table counted its rows. The texts are cleared because a
    // reused cell still shows another person's.
    if (!person) {
        cell->textLabel->text.clear();
        cell->detailTextLabel->text.clear();
        return cell;
    }
    const auto email = given(person->emailAddress);
    const auto phone = given(person->phoneNumber);
    // The address and then the number stand in only when there is no display name at all; an empty
    // display name is taken as it is.
    const std::string name = person->getDisplayName().value_or(email ? *email : phone.value_or(""));
    cell->textLabel->text = name;
    const bool found = indexPath.section == 0;
    std::string userPart;
    if (found) {
        cell->detailTextLabel->text = person->tovikUserName.value_or("");
        cell->detailTextLabel->textColor = ThemeSettings::getUrlTextColor();
        userPart = SystemHelper::localize("voiceover_tovik_user") + " " + person->tovikUserName.value_or("");
    } else {
        // The number comes before the address, the same order in which AddContactEntryFromContacts
        // chooses how to invite, so the row shows where the invitation will go.
        cell->detailTextLabel->text = phone ? *phone : email.value_or("");
    }
    cell->imageView->image =
        ThemeSettings::imageNamed(person->selected ? "cellSelected32.png" : "cellUnselected32.png");
    cell->accessibilityLabel =
        fmt::format("{}, {}, {}", name, userPart,
                    SystemHelper::localize(person->selected ? "label_selected" : "label_not_selected"));
    return cell;
}

void AddContactAddressBookViewController::didSelectRowAtIndexPath(kit::ui::TableView& table,
                                                                 kit::ui::IndexPath indexPath) {
    {
        // The inner block releases the lock before the reload below. With the lock still held, a
        // table that asks for its row counts during the reload would block on it for good.
        std::lock_guard<std::mutex> hold(phoneContactsLock_);
        if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(phoneContacts_.size())) return;
        auto& people = phoneContacts_[static_cast<std::size_t>(indexPath.section)];
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(people.size())) return;
        auto& person = people[static_cast<std::size_t>(indexPath.row)];
        // The mark is changed in the stored entry, through references; entryAt would only give a
        // copy.
        person.selected = !person.selected;
    }
    table.reloadData();
}

// ---- Adding ----

void AddContactAddressBookViewController::addContacts() {
    // The queue must be filled first: addNextTovikUser takes an empty queue as the end of the
    // adding and goes straight on to the invitations.
    AddContactEntryFromContacts();
    addNextTovikUser();
}

std::vector<const AddressBookEntry*> AddContactAddressBookViewController::entryIsTovikUser(
    const AddressBookEntry& person) const {
    std::vector<const AddressBookEntry*> matches;
    const auto email = given(person.emailAddress);
    const auto phone = given(person.phoneNumber);
    // Either the address or the number is enough, and both are compared character by character, so
    // "555-0100" does not match "5550100". The pointers lead into tovikUsers_ and hold only until
    // it is replaced.
    for (const auto& user : tovikUsers_) {
        const auto userEmail = given(user.emailAddress);
        const auto userPhone = given(user.phoneNumber);
        if ((email && userEmail && *email == *userEmail) || (phone && userPhone && *phone == *userPhone))
            matches.push_back(&user);
    }
    return matches;
}

void AddContactAddressBookViewController::AddContactEntryFromContacts() {
    // Comes before the lock because showBusy reloads the table, whose data source methods take the
    // same lock.
    showBusy(true);
    std::lock_guard<std::mutex> hold(phoneContactsLock_);
    // Both lists start afresh at each Done, while tovikUsersToAdd_ is not cleared and may still
    // hold names from an add that ended in an error.
    arrayMailTo_ = std::vector<std::string>{};
    arrayTextTo_ = std::vector<std::string>{};
    for (const auto& section : phoneContacts_) {
        for (const auto& person : section) {
            if (!person.selected) continue;
            const auto matches = entryIsTovikUser(person);
            for (const auto* user : matches) {
                const std::string name = user->tovikUserName.value_or("");
                // Keeps each name in the queue once, though the person may be marked both in
                // section 0 and under an initial, or be queued already.
                if (std::find(tovikUsersToAdd_.begin(), tovikUsersToAdd_.end(), name) == tovikUsersToAdd_.end())
                    tovikUsersToAdd_.push_back(name);
            }
            // Somebody who is a user already gets added and not invited.
            if (!matches.empty()) continue;
            // One way per person: with both a number and an address only the text goes out. A
            // person with neither is passed over.
            if (const auto phone = given(person.phoneNumber)) {
                arrayTextTo_->push_back(*phone);
            } else if (const auto email = given(person.emailAddress)) {
                arrayMailTo_->push_back(*email);
            }
        }
    }
}

void AddContactAddressBookViewController::addNextTovikUser() {
    if (processingResults_) return;
    const auto list = Tovik::getContactList();
    // With ann, bob and cy queued and bob already a contact, ann is asked for first. Her answer
    // brings control back here through onEvent, bob is skipped and cy is asked for. After cy's
    // answer the queue is empty and the invitations start.
    while (!tovikUsersToAdd_.empty()) {
        const std::string name = tovikUsersToAdd_.front();
        tovikUsersToAdd_.erase(tovikUsersToAdd_.begin());
        // A listed name would get no answer to wait for.
        if (list && list->getUser(name)) continue;
        // Set before the request, so an answer that arrives while addContact is still running is
        // counted too.
        waitingForAdd_ = true;
        Tovik::getClient()->addContact(name, false);
        return;
    }
    processResults();
}

void AddContactAddressBookViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_CONTACT_ADDED:
            // Only the answer to this screen's own add moves the adding on.
            if (!waitingForAdd_) break;
            // Cleared before the next step, since addNextTovikUser sets it again for the next
            // name. In the other order that name's answer would be ignored and the adding would
            // stop.
            waitingForAdd_ = false;
            addNextTovikUser();
            break;
        case EVENT_ERROR:
            if (!waitingForAdd_) break;
            waitingForAdd_ = false;
            // The contact is there already, which is what the add was for, so the queue moves on
            // as after a success.
            if (event->errorCode() == kErrorDuplicateContact) {
                addNextTovikUser();
            } else {
                // The names left stay queued for the next Done.
                showBusy(false);
            }
            break;
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_KICKED:
            // No answer comes after signing out.
            if (waitingForAdd_) {
                waitingForAdd_ = false;
                showBusy(false);
            }
            if (event->type() == EVENT_KICKED) {
                // Without a delegate, a later returnToDelegate has nobody to tell.
                delegate.reset();
                Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
            }
            break;
        default: break;
    }
}

// ---- Inviting ----

void AddContactAddressBookViewController::processResults() {
    // From here on addNextTovikUser returns at once, and an error event of the helper no longer
    // counts as the end of the search.
    processingResults_ = true;
    inviteEmailCount_ = inviteSmsCount_ = 0;
    codeRecipients_.clear();
    const auto textTo = arrayTextTo_.value_or(std::vector<std::string>{});
    const auto mailTo = arrayMailTo_.value_or(std::vector<std::string>{});
    // An unset list means nobody to write to. sendInvitations tests only whether a list is set, so
    // an empty one must never be stored here.
    smsList_.reset();
    emaiList_.reset();
    if (!textTo.empty()) {
        inviteSmsCount_ += static_cast<int>(textTo.size());
        smsList_ = textTo;
        // Only the code request gets the digit form; smsList_ keeps the numbers as the address
        // book has them for the text composer.
        for (const auto& number : textTo) codeRecipients_.push_back(endpointForm(number));
    }
    if (!mailTo.empty()) {
        inviteEmailCount_ += static_cast<int>(mailTo.size());
        emaiList_ = mailTo;
        codeRecipients_.insert(codeRecipients_.end(), mailTo.begin(), mailTo.end());
    }
    // With nobody to invite no code is fetched, and sendInvitations goes directly to
    // returnToDelegate.
    if (inviteEmailCount_ + inviteSmsCount_ < 1) {
        sendInvitations();
        return;
    }
    showBusy(true);
    const std::weak_ptr<AddContactAddressBookViewController> weak = self();
    // The answer may come after the screen is gone or the user has gone back; it is then dropped
    // and no composer opens. The code must be stored before sendInvitations, because the composers
    // take it from invitationCode_.
    ContactInvite::fetchCode(codeRecipients_, [weak](const std::string& code) {
        const auto screen = weak.lock();
        if (!screen || screen->returningToDelegate_) return;
        screen->invitationCode_ = code;
        screen->sendInvitations();
    });
}

void AddContactAddressBookViewController::sendInvitations() {
    arrayMailTo_.reset();
    arrayTextTo_.reset();
    if (!emaiList_ && !smsList_) {
        returnToDelegate();
        return;
    }
    showBusy(true);
    // Only one composer is opened here. When both lists are set, the texts wait for
    // mailComposeControllerDidFinish, or for sendEmail if no mail composer comes up.
    if (emaiList_) {
        sendEmail(*emaiList_);
    } else {
        sendSms(*smsList_);
    }
}

void AddContactAddressBookViewController::sendEmail(const std::vector<std::string>& recipients) {
    // A composer that is still open is left alone; the finish callback resets the member and so
    // allows the next one.
    if (mailComposer_) return;
    mailComposer_ = ContactInvite::presentMailComposer(
        *this, recipients, invitationCode_,
        std::static_pointer_cast<kit::ui::MailComposeViewControllerDelegate>(self()));
    // No composer means no finish callback either, so the rest of this method has to move the run
    // on itself.
    if (mailComposer_) return;
    // Nobody got the mail; the texts still go.
    inviteEmailCount_ = 0;
    if (smsList_) {
        sendSms(*smsList_);
        return;
    }
    showBusy(false);
    returnToDelegate();
}

void AddContactAddressBookViewController::sendSms(const std::vector<std::string>& recipients) {
    if (smsViewController_) return;
    smsViewController_ = ContactInvite::presentMessageComposer(
        *this, recipients, invitationCode_,
        std::static_pointer_cast<kit::ui::MessageComposeViewControllerDelegate>(self()));
    if (smsViewController_) return;
    // Only the texts are taken back. With 2 mails sent and 3 texts that could not be offered, the
    // recorded number is 2.
    inviteSmsCount_ = 0;
    showBusy(false);
    returnToDelegate();
}

void AddContactAddressBookViewController::messageComposeViewControllerDidFinish(
    kit::ui::MessageComposeViewController& controller, kit::ui::MessageComposeResult result) {
    controller.messageComposeDelegate.reset();
    // The member may be the composer's last owner, so controller must not be used after this line.
    smsViewController_.reset();
    ThemeSettings::appearanceTovik();
    // A result that doesn't count takes all the texts off the tally, while mails counted earlier
    // stay.
    if (!ContactInvite::counts(result)) inviteSmsCount_ = 0;
    dismissViewControllerAnimated(false);
    showBusy(false);
    returnToDelegate();
}

void AddContactAddressBookViewController::mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                                                        kit::ui::MailComposeResult result,
                                                                        const std::string&) {
    controller.mailComposeDelegate.reset();
    mailComposer_.reset();
    ThemeSettings::appearanceTovik();
    if (!ContactInvite::counts(result)) inviteEmailCount_ = 0;
    const std::weak_ptr<AddContactAddressBookViewController> weak = self();
    // The text composer follows once the mail composer has gone.
    dismissViewControllerAnimated(false, [weak] {
        const auto screen = weak.lock();
        if (!screen || screen->returningToDelegate_) return;
        // smsList_ has been set since processResults, so it still tells whether texts are due
        // after the mail.
        if (screen->smsList_) {
            screen->sendSms(*screen->smsList_);
            return;
        }
        screen->showBusy(false);
        screen->returnToDelegate();
    });
}

void AddContactAddressBookViewController::processInvitations() {
    ContactInvite::record(invitationCode_, inviteEmailCount_ + inviteSmsCount_);
    // returnToDelegate calls this before it checks whether it has run already; with the counts at
    // zero, a second pass adds no invitation twice.
    inviteEmailCount_ = inviteSmsCount_ = 0;
}

void AddContactAddressBookViewController::returnToDelegate() {
    processInvitations();
    showBusy(false);
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    addressBookHelper_->setDelegate({});
    if (returningToDelegate_) return;
    // Set before the delegate is called, so that a delegate that leads back here is not told a
    // second time. An opener that no longer exists is passed over.
    returningToDelegate_ = true;
    if (const auto listener = delegate.lock())
        listener->addContactAddressBookViewController(*this, arrayMailTo_, arrayTextTo_);
}

void AddContactAddressBookViewController::onBackPressed() {
    if (returningToDelegate_) return;
    // Going back shares the flag with returnToDelegate: the opener gets no report after it, and a
    // code that is still being fetched opens no composer.
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
