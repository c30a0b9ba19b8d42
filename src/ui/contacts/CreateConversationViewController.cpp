/*
 * Shows a table of users to tick, then starts a conversation with them, adds them to an existing
 * one, or hands over to a notice screen when a ticked user lacks conversation support. Appearing
 * registers for hub events and fills the list; if an existing conversation's member list is not
 * valid, filling waits for a members or error event. Entries are built once and then only
 * re-sorted, so ticks outlive a visit to a pushed screen. setRightButton must follow each tick
 * change, because onStartPressed reads the flag it computes. returningToDelegate_ lets the screen
 * leave only once.
 */
#include "ui/contacts/CreateConversationViewController.h"

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ErrorEvent.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "signin/AccountManager.h"
#include "ui/common/ScreenCreations.h"
#include "ui/contacts/CreateConversationUserRow.h"

namespace tovik {

CreateConversationViewController::CreateConversationViewController() {
    ScreenCreations::add("CreateConversationViewController init");
}

std::shared_ptr<CreateConversationViewController> CreateConversationViewController::initWithUsername(
    const std::string& username) {
    auto screen = std::make_shared<CreateConversationViewController>();
    // existingConversationId_ stays unset, so the screen creates a new conversation. The name only
    // ticks a row, and only if buildContacts lists that user.
    screen->preSelectedContact_ = username;
    return screen;
}

std::shared_ptr<CreateConversationViewController> CreateConversationViewController::initWithConversationId(
    const std::string& conversationId) {
    auto screen = std::make_shared<CreateConversationViewController>();
    // A set id turns the screen to adding: current members are left out of the list and the button
    // sends addUsers instead of createConversation.
    screen->existingConversationId_ = conversationId;
    return screen;
}

// Needs the screen to be owned by a shared_ptr, as shared_from_this throws without one. Both init
// functions provide that; the constructor cannot call this.
std::shared_ptr<CreateConversationViewController> CreateConversationViewController::self() {
    return std::static_pointer_cast<CreateConversationViewController>(shared_from_this());
}

void CreateConversationViewController::viewDidLoad() {
    const double width = kit::Screen::bounds().width();
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    tableContacts_ = makeConversationUsersTable({0, 0, width, view()->frame().height()},
                                                std::static_pointer_cast<kit::ui::TableViewDataSource>(self()),
                                                std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    view()->addSubview(tableContacts_);
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustGroupTableWidth(tableContacts_.get());
    noContactsLabel_ = std::make_shared<kit::ui::Label>();
    noContactsLabel_->setFrame({20, 100, width - 40, 60});
    noContactsLabel_->numberOfLines = 0;
    noContactsLabel_->textAlignment = kit::ui::TextAlignment::Center;
    // Hidden until updateContacts finds nobody to pick; from then on the table and this label are
    // shown in turn, never together.
    noContactsLabel_->hidden = true;
    view()->addSubview(noContactsLabel_);
    // The title the opener gave, shown in the bar.
    navigationItem()->title = title;
    // The button belongs to this screen's own navigation item, so a strong pointer in its handler
    // would form a cycle and keep the screen alive.
    const std::weak_ptr<CreateConversationViewController> weak = self();
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItem(UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    }));
}

void CreateConversationViewController::viewWillAppear(bool) {
    Tovik::setVisibleScreen(kScreenCode);
    // Listening starts before updateContacts, which may ask the hub for members; the reply arrives
    // as an event and would be lost without a listener.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    updateContacts(true);
}

void CreateConversationViewController::viewDidDisappear(bool) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
}

// ===== The list =====

void CreateConversationViewController::updateContacts(bool reload) {
    if (reload && existingConversationId_ && !contactsBuilt_) {
        const auto conversation = Tovik::getContactList()->getConversation(*existingConversationId_);
        const auto channel = std::dynamic_pointer_cast<Channel>(conversation);
        // Without a valid member list buildContacts could not tell who already belongs to the
        // conversation. A conversation that is not found or is no channel skips the wait.
        if (channel && !channel->connectedListValid()) {
            Tovik::getClient()->getChannelConnectedUsersEx(channel->name().value_or(""));
            loadingUsers_ = true;
            const std::weak_ptr<CreateConversationViewController> weak = self();
            // The delayed check reads loadingUsers_ when it fires. If the members arrive after 0.2
            // s, the flag is already false at 0.5 s and the indicator never appears.
            kit::DispatchQueue::main()->after(kBusyDelaySeconds, [weak] {
                if (auto screen = weak.lock()) screen->showBusyIfStillWorking();
            });
            return;
        }
    }
    // buildContacts appends to contacts_, so a second run would list everyone twice and lose track
    // of the ticks.
    if (!contactsBuilt_) buildContacts();
    sortContacts();
    // The table and the label exist only after viewDidLoad; before that, building and sorting the
    // entries is all that can be done.
    if (!isViewLoaded()) return;
    // A separator_ of 0 means the list has entries but none can be picked, so it gets the same
    // message as an empty list and no start button.
    if (contacts_.empty() || separator_ == 0) {
        tableContacts_->hidden = true;
        noContactsLabel_->hidden = false;
        noContactsLabel_->text = SystemHelper::localize("conversation_no_contacts");
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    tableContacts_->hidden = false;
    noContactsLabel_->hidden = true;
    setRightButton();
    tableContacts_->reloadData();
}

// Turns the contact list into entries, ticks the preselected user and computes separator_. It
// leaves contacts_ in contact list order, so sortContacts has to run before rows are read by
// index.
void CreateConversationViewController::buildContacts() {
    contactsBuilt_ = true;
    const bool mesh = Version::isMesh();
    const auto account = AccountManager::getActiveAccount();
    const std::string own = account ? account->username() : std::string();
    const auto contactList = Tovik::getContactList();
    std::shared_ptr<Conversation> existing;
    if (existingConversationId_)
        existing = std::dynamic_pointer_cast<Conversation>(contactList->getConversation(*existingConversationId_));
    int supported = 0;
    for (const auto& contact : contactList->getContacts()->getArray()) {
        const auto user = std::dynamic_pointer_cast<User>(contact);
        // These checks are made only while building: a user who goes offline later keeps the row,
        // and one who comes online later does not gain one.
        if (!user || user->cType() != ContactTypeUser || !user->authorized() || user->isEcho() ||
            user->status() == ContactStatusOffline)
            continue;
        const auto name = user->name().value_or("");
        // Names are compared without regard to case, so a different spelling of the account's own
        // name is still left out.
        if (!own.empty() && text::equalsIgnoreCase(name, own)) continue;
        if (existing && existing->isUserSubscribed(name)) continue;
        auto entry = ConversationUser::initWithUser(user);
        if (user->featureFlags() & ContactFeatureConversations) {
            entry->setSupported(true);
            ++supported;
        }
        // In the mesh edition a preselected user without conversation support stays unticked,
        // matching didSelectRowAtIndexPath, which refuses such a tick there.
        if (preSelectedContact_ && text::equalsIgnoreCase(name, *preSelectedContact_) && (!mesh || entry->supported()))
            entry->setSelected(true);
        contacts_.push_back(entry);
    }
    // Counts the entries of the first section, or is -1 for a single section. In the mesh edition
    // 5 entries with 3 supported give 3, while 5 of 5 give -1. Other editions always get -1. The
    // split holds only if the sort puts supported entries first.
    separator_ = mesh && supported < static_cast<int>(contacts_.size()) ? supported : -1;
}

void CreateConversationViewController::sortContacts() {
    sortConversationUsers(contacts_);
}

// Maps a section and row to an index in contacts_. With separator_ 3, row 0 of section 1 is index
// 3, while row 3 of section 0 also gives 3 but is refused, because that entry belongs to the
// second section.
ConversationUser::Pointer CreateConversationViewController::entryAt(kit::ui::IndexPath indexPath) const {
    const int64_t offset = indexPath.section == 1 ? separator_ : 0;
    const int64_t index = offset + indexPath.row;
    if (index < 0 || index >= static_cast<int64_t>(contacts_.size())) return nullptr;
    if (indexPath.section == 0 && separator_ >= 0 && index >= separator_) return nullptr;
    return contacts_[static_cast<size_t>(index)];
}

int64_t CreateConversationViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    const auto count = static_cast<int64_t>(contacts_.size());
    if (separator_ < 0) return count;
    // Both sections together cover the list exactly: 5 entries with separator_ 3 give 3 and 2
    // rows.
    return section == 0 ? separator_ : count - separator_;
}

std::shared_ptr<kit::ui::TableViewCell> CreateConversationViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto entry = entryAt(indexPath);
    // The table must get a cell for any path it asks for, so a row outside the list becomes a
    // blank one.
    if (!entry) return std::make_shared<kit::ui::TableViewCell>();
    if (!Version::isMesh()) loadConversationUserProfile(contacts_, entry, kProfileBatch);
    return dequeueConversationUserRow(table, *entry, Version::isMesh(),
                                      std::static_pointer_cast<CreateConversationUserRowDelegate>(self()));
}

void CreateConversationViewController::contactCellProfilePressed(CreateConversationUserRow& cell) {
    pushConversationUserProfile(*this, std::static_pointer_cast<UserProfileViewControllerDelegate>(self()),
                                cell.contactName);
}

void CreateConversationViewController::userProfileViewController(UserProfileViewController&,
                                                                 const std::shared_ptr<Contact>&, int,
                                                                 const nlohmann::json&) {
    popConversationUserProfile(*this);
}

// The first section has no heading, so its height is 0; viewForHeaderInSection returns no view for
// it either.
std::optional<double> CreateConversationViewController::heightForHeaderInSection(kit::ui::TableView&, int64_t section) {
    return section == 1 ? kHeaderHeight : 0;
}

std::shared_ptr<kit::ui::View> CreateConversationViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                       int64_t section) {
    if (section != 1) return nullptr;
    auto header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, table.frame().width(), kHeaderHeight});
    header->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame(header->bounds());
    label->text = SystemHelper::localize("conversations_not_supported");
    label->font = kit::Font::boldSystemFont(17);
    label->textAlignment = kit::ui::TextAlignment::Center;
    label->textColor = ThemeSettings::getTableHeaderTextColor();
    label->shadowColor = ThemeSettings::getNavbarTextShadowColor();
    label->shadowOffset = {-0.5, 0.5};
    header->addSubview(label);
    return header;
}

void CreateConversationViewController::didSelectRowAtIndexPath(kit::ui::TableView& table,
                                                               kit::ui::IndexPath indexPath) {
    const auto entry = entryAt(indexPath);
    // Rows under the heading of section 1 never toggle. In section 0 an unsupported user can be
    // ticked outside the mesh edition, which is what later leads to the notice screen.
    if (indexPath.section == 0 && entry && (!Version::isMesh() || entry->supported())) {
        entry->setSelected(!entry->selected());
        setRightButton();
    }
    // Runs for a refused tap as well, so the row is redrawn from its entry whether or not the tick
    // changed.
    table.reloadRowsAtIndexPaths({indexPath});
}

// ===== Starting =====

std::vector<std::string> CreateConversationViewController::tickedNames() const {
    std::vector<std::string> names;
    for (const auto& entry : contacts_)
        if (entry->selected()) names.push_back(entry->user()->name().value_or(""));
    return names;
}

// Recomputes the button and unsupportedSelected_ from all ticks. Outside the mesh edition, three
// ticked users of whom one is unsupported give "button_continue", even when adding to a
// conversation.
void CreateConversationViewController::setRightButton() {
    unsupportedSelected_ = false;
    bool anyTicked = false;
    for (const auto& entry : contacts_) {
        if (!entry->selected()) continue;
        anyTicked = true;
        if (!Version::isMesh() && !entry->supported()) {
            unsupportedSelected_ = true;
            // Stopping early is enough: one unsupported tick decides the caption, and anyTicked is
            // already true.
            break;
        }
    }
    const std::string key =
        unsupportedSelected_ ? "button_continue" : existingConversationId_ ? "button_add" : "button_start";
    const std::weak_ptr<CreateConversationViewController> weak = self();
    auto button = UINavigationBarTovik::createNavButton(SystemHelper::localize(key), kit::ui::BarButtonItem::Style::Done,
                                                        [weak] {
                                                            if (auto screen = weak.lock()) screen->onStartPressed();
                                                        });
    // The identifier stays the same for all three captions, so the button can be found whatever it
    // currently says.
    button->accessibilityIdentifier = "button_start";
    button->enabled = anyTicked;
    navigationItem()->setRightBarButtonItem(button);
}

// Relies on the button being disabled with no ticks, as an empty list of names is not checked for
// here.
void CreateConversationViewController::onStartPressed() {
    if (unsupportedSelected_) {
        const auto navigation = navigationController();
        if (!navigation) return;
        // The notice screen gets the whole entry list, ticks included, and reports back through
        // updateForConversationsViewController.
        auto notice = UpdateForConversationsViewController::initWithContacts(contacts_, existingConversationId_);
        notice->setDelegate(std::static_pointer_cast<UpdateForConversationsViewDelegate>(self()));
        navigation->pushViewController(notice, true);
        return;
    }
    const auto names = tickedNames();
    if (existingConversationId_) {
        Tovik::getClient()->addUsers(names, *existingConversationId_);
        // Adding does not wait for an answer from the hub: the screen closes at once and the
        // delegate gets no conversation.
        closeWindow(nullptr);
        return;
    }
    // Creating does wait: the indicator stays up until EVENT_CONVERSATION_CREATED or
    // EVENT_CONVERSATION_FAILED reaches closeWindow.
    TovikAppDelegate::sharedInstance().showBusyHud(true, SystemHelper::localize("hint_wait"));
    Tovik::getClient()->createConversation(names);
}

void CreateConversationViewController::updateForConversationsViewController(
    UpdateForConversationsViewController&, bool backPressed, const std::shared_ptr<Conversation>& conversation) {
    // Going back slides the notice away and leaves this list with its ticks. Otherwise the notice
    // goes without animation, since this screen closes right after it.
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(backPressed);
    if (!backPressed) closeWindow(conversation);
}

// ===== Leaving =====

void CreateConversationViewController::onBackPressed() {
    // Shares its flag with closeWindow, so a second tap cannot pop another screen and a creation
    // event arriving during the pop no longer reaches the delegate.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    delegate_.reset();
}

void CreateConversationViewController::closeWindow(const std::shared_ptr<Conversation>& conversation) {
    // Comes before the flag check, so the indicator is taken down even when the screen is already
    // leaving.
    hideBusy();
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    // The local strong pointer keeps the delegate alive through the call, though the member is
    // released first. The screen does not pop itself here.
    const auto delegate = delegate_.lock();
    delegate_.reset();
    if (delegate) delegate->createConversationViewController(*this, conversation);
}

void CreateConversationViewController::showBusyIfStillWorking() {
    // Reached by the timer from updateContacts; a cleared flag means the answer came in time and
    // nothing needs to be shown.
    if (!loadingUsers_) return;
    busyIndicatorTime_ = kit::Clock::nowSinceReferenceDate();
    TovikAppDelegate::sharedInstance().showBusyHud(true, SystemHelper::localize("hint_wait"));
}

void CreateConversationViewController::hideBusy() {
    const double shown = kit::Clock::nowSinceReferenceDate() - busyIndicatorTime_;
    if (busyIndicatorTime_ > 0 && shown < kBusyMinimumSeconds) {
        const std::weak_ptr<CreateConversationViewController> weak = self();
        kit::DispatchQueue::main()->after(kBusyMinimumSeconds - shown, [weak] {
            if (auto screen = weak.lock()) screen->hideBusy();
        });
        return;
    }
    TovikAppDelegate::sharedInstance().showBusyHud(false, {});
}

// ===== Events =====

void CreateConversationViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_ERROR: {
            const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event);
            const auto data = error ? error->addtionalData() : std::any();
            // The pointer form of any_cast yields nullptr when the error carries no contact, where
            // the reference form would throw.
            const auto* contact = std::any_cast<std::shared_ptr<Contact>>(&data);
            const auto conversation = contact ? std::dynamic_pointer_cast<Conversation>(*contact) : nullptr;
            // Only the failure for this very conversation ends the wait; errors about others are
            // ignored. The list is then built with whatever members are known.
            if (event->errorCode() == kMembersUnavailableError && conversation && existingConversationId_ &&
                conversation->name() == existingConversationId_) {
                loadingUsers_ = false;
                hideBusy();
                updateContacts(false);
            }
            break;
        }
        case EVENT_CHANNEL_USERS_RECEIVED: {
            const auto users = std::dynamic_pointer_cast<const ChannelUsersEvent>(event);
            const auto channel = users ? users->channel() : nullptr;
            if (existingConversationId_ && channel && channel->name() == existingConversationId_) {
                // The flag is cleared first, so a timer still pending from updateContacts finds
                // nothing to wait for and leaves the indicator hidden.
                loadingUsers_ = false;
                hideBusy();
                updateContacts(false);
            }
            break;
        }
        case EVENT_APP_VISIBILITY_CHANGED:
        case EVENT_PROFILELIST_UPATED:
        case EVENT_CONTACTS_CHANGED:
            // Nothing is redrawn in the background; the visibility event shares this branch, so it
            // can refresh the table once the client is in the foreground. Entries are sorted, not
            // rebuilt, which keeps the ticks.
            if (!Tovik::getClient()->background()) {
                sortContacts();
                if (tableContacts_) tableContacts_->reloadData();
            }
            break;
        case EVENT_CONVERSATION_CREATED:
            // Data that is not a Conversation casts to nullptr, and the delegate is then told the
            // same as after a failure.
            closeWindow(std::dynamic_pointer_cast<Conversation>(event->eventDataAs<std::shared_ptr<Contact>>()));
            break;
        case EVENT_CONVERSATION_FAILED: closeWindow(nullptr); break;
        default: break;
    }
}

}  // namespace tovik
