/*
 * Lists the chosen users who can't take part in conversations yet, lets the user pick who gets an
 * alert about it, then creates a conversation or adds to an existing one. Two lists drive this:
 * allContacts_ decides who joins, contactsToAlert_ decides who is alerted and fills the table.
 * Adding to an existing conversation closes the screen at once, while creating one waits for a hub
 * event. Each way out passes through closed_, so the delegate is answered only once.
 */
#include "ui/contacts/UpdateForConversationsViewController.h"

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "ui/common/ScreenCreations.h"
#include "ui/contacts/CreateConversationUserRow.h"

namespace tovik {

namespace {

constexpr size_t kProfileBatch = 50;
constexpr double kInfoHeight = 90;

}  // namespace

// Keeps for the table only entries that are selected and not supported. Of a selected supported A,
// a selected unsupported B and an unselected unsupported C, only B gets a row. A conversation id
// means adding to that conversation; without one, a new one is created.
std::shared_ptr<UpdateForConversationsViewController> UpdateForConversationsViewController::initWithContacts(
    std::vector<ConversationUser::Pointer> contacts, std::optional<std::string> conversationId) {
    ScreenCreations::add("UpdateForConversationsViewController initWithContacts:andConversationId:");
    auto screen = std::make_shared<UpdateForConversationsViewController>();
    for (const auto& entry : contacts) {
        if (!entry->selected() || entry->supported()) continue;
        // The row gets an entry of its own for the same user, ticked from the start. Unticking it
        // withholds the alert but leaves the user among the names onStartPressed sends.
        auto alerted = ConversationUser::initWithUser(entry->user());
        alerted->setSelected(true);
        screen->contactsToAlert_.push_back(alerted);
    }
    // Moved only after the loop, which still reads contacts.
    screen->allContacts_ = std::move(contacts);
    screen->existingConversationId_ = std::move(conversationId);
    screen->sortContacts();
    return screen;
}

std::shared_ptr<UpdateForConversationsViewController> UpdateForConversationsViewController::self() {
    return std::static_pointer_cast<UpdateForConversationsViewController>(shared_from_this());
}

void UpdateForConversationsViewController::sortContacts() {
    sortConversationUsers(contactsToAlert_);
}

void UpdateForConversationsViewController::viewDidLoad() {
    const double width = kit::Screen::bounds().width();
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    title = SystemHelper::localize("conversations_not_supported_title");
    navigationItem()->title = title;
    labelInfo_ = std::make_shared<kit::ui::Label>();
    labelInfo_->setFrame({15, 8, width - 30, kInfoHeight});
    labelInfo_->numberOfLines = 0;
    labelInfo_->text = SystemHelper::localize("conversations_not_supported_details");
    labelInfo_->textColor = ThemeSettings::getTextColor();
    view()->addSubview(labelInfo_);
    // The label runs from 8 to 98, so a top of 106 leaves a gap of 8 below it. In a view 600 high
    // the table gets the remaining 494.
    const double tableTop = kInfoHeight + 16;
    tableContacts_ = makeConversationUsersTable({0, tableTop, width, view()->frame().height() - tableTop},
                                                std::static_pointer_cast<kit::ui::TableViewDataSource>(self()),
                                                std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    view()->addSubview(tableContacts_);
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustGroupTableWidth(tableContacts_.get());

    // Weak, because the navigation item that keeps these closures belongs to the screen itself.
    const std::weak_ptr<UpdateForConversationsViewController> weak = self();
    // The label follows the same test as onStartPressed: "add" with an existing conversation,
    // "start" without one. The accessibility identifier stays the same in both cases.
    auto start = UINavigationBarTovik::createNavButton(
        SystemHelper::localize(existingConversationId_ ? "button_add" : "button_start"),
        kit::ui::BarButtonItem::Style::Done, [weak] {
            if (auto screen = weak.lock()) screen->onStartPressed();
        });
    start->accessibilityIdentifier = "button_start";
    navigationItem()->setRightBarButtonItem(start);
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItem(UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    }));
}

// Listening has to be on before Start is pressed, because the result of creating a conversation
// arrives only as an event. viewDidDisappear ends it.
void UpdateForConversationsViewController::viewWillAppear(bool) {
    Tovik::setVisibleScreen(kScreenCode);
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
}

void UpdateForConversationsViewController::viewDidDisappear(bool) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
}

std::shared_ptr<kit::ui::TableViewCell> UpdateForConversationsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    // A negative row turns into a huge unsigned number, so the single check below rejects it along
    // with rows past the end.
    const auto index = static_cast<size_t>(indexPath.row);
    if (index >= contactsToAlert_.size()) return std::make_shared<kit::ui::TableViewCell>();
    const auto& entry = contactsToAlert_[index];
    // Profiles are asked for as rows are drawn, not all up front; EVENT_PROFILELIST_UPATED later
    // sorts and reloads the table.
    loadConversationUserProfile(contactsToAlert_, entry, kProfileBatch);
    return dequeueConversationUserRow(table, *entry, false,
                                      std::static_pointer_cast<CreateConversationUserRowDelegate>(self()));
}

void UpdateForConversationsViewController::contactCellProfilePressed(CreateConversationUserRow& cell) {
    pushConversationUserProfile(*this, std::static_pointer_cast<UserProfileViewControllerDelegate>(self()),
                                cell.contactName);
}

// The profile's result is ignored: whatever was chosen there, the screen is just popped and the
// ticks stay as they were.
void UpdateForConversationsViewController::userProfileViewController(UserProfileViewController&,
                                                                     const std::shared_ptr<Contact>&, int,
                                                                     const nlohmann::json&) {
    popConversationUserProfile(*this);
}

// Changes who is alerted, not who joins. Only this row is redrawn and nothing is sorted, so the
// row stays where it was tapped.
void UpdateForConversationsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table,
                                                                   kit::ui::IndexPath indexPath) {
    const auto index = static_cast<size_t>(indexPath.row);
    if (index >= contactsToAlert_.size()) return;
    contactsToAlert_[index]->setSelected(!contactsToAlert_[index]->selected());
    table.reloadRowsAtIndexPaths({indexPath});
}

void UpdateForConversationsViewController::showBusy(bool show) {
    TovikAppDelegate::sharedInstance().showBusyHud(show, show ? SystemHelper::localize("hint_wait") : std::string());
}

void UpdateForConversationsViewController::onStartPressed() {
    std::vector<std::string> names;
    // Read from allContacts_, so the names include supported users and those unticked in this
    // table.
    for (const auto& entry : allContacts_)
        if (entry->selected()) names.push_back(entry->user()->name().value_or(""));
    if (existingConversationId_) {
        Tovik::getClient()->addUsers(names, *existingConversationId_);
        // Doesn't wait for an answer from the hub: the alerts go out and the delegate is told
        // right away, with no conversation.
        closeWindow(nullptr, true);
        return;
    }
    // Stays up until EVENT_CONVERSATION_CREATED or EVENT_CONVERSATION_FAILED reaches closeWindow,
    // which takes it down.
    showBusy(true);
    Tovik::getClient()->createConversation(names);
}

// Answers the delegate with true, for going back, and sends no alerts. As closed_ is set, a
// creation event arriving later does nothing.
void UpdateForConversationsViewController::onBackPressed() {
    if (closed_) return;
    closed_ = true;
    const auto delegate = delegate_.lock();
    delegate_.reset();
    if (delegate) delegate->updateForConversationsViewController(*this, true, nullptr);
}

// Common end for adding, creating and failing. The conversation is null except after a successful
// creation.
void UpdateForConversationsViewController::closeWindow(const std::shared_ptr<Conversation>& conversation,
                                                       bool sendAlerts) {
    // The answer comes once: a later creation event finds the notice closed.
    if (closed_) return;
    closed_ = true;
    if (sendAlerts) {
        const auto text = SystemHelper::localize("conversations_not_supported_alert");
        // Only rows still ticked are alerted, and this happens before the delegate hears of the
        // result.
        for (const auto& entry : contactsToAlert_)
            if (entry->selected()) Tovik::getClient()->sendUserAlert(entry->user(), text, nullptr, true, false);
    }
    showBusy(false);
    // The local pointer keeps the delegate alive during the call, while the member is emptied
    // first so that nothing can be reported through it again.
    const auto delegate = delegate_.lock();
    delegate_.reset();
    if (delegate) delegate->updateForConversationsViewController(*this, false, conversation);
}

void UpdateForConversationsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_APP_VISIBILITY_CHANGED:
        case EVENT_PROFILELIST_UPATED:
        case EVENT_CONTACTS_CHANGED:
            // Nothing is redrawn in the background. The visibility event shares this case, so
            // coming back to the front makes up for refreshes skipped meanwhile.
            if (!Tovik::getClient()->background()) {
                sortContacts();
                if (tableContacts_) tableContacts_->reloadData();
            }
            break;
        case EVENT_CONVERSATION_CREATED:
            // The event carries a Contact; if it is not a Conversation the cast gives null, and
            // the screen still closes and sends the alerts.
            closeWindow(std::dynamic_pointer_cast<Conversation>(event->eventDataAs<std::shared_ptr<Contact>>()), true);
            break;
        // Without a conversation there is nothing to alert users about, so the ticks are ignored
        // and the delegate gets null.
        case EVENT_CONVERSATION_FAILED: closeWindow(nullptr, false); break;
        default: break;
    }
}

}  // namespace tovik
