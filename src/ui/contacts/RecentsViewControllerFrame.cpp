// The recents tab's frame: its life cycle, navigation buttons, status banner,
// badge, hub events and the look of the row being heard.
#include "ui/contacts/RecentsViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ContactEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "ui/common/SignInStateButton.h"
#include "ui/common/StatusHeaderView.h"
#include "ui/contacts/RecentsTableViewCell.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {
constexpr double kAddButtonHeight = 44;
}

// Gives 0 while there is no view, so layout sums that use it come out small or negative instead of
// dereferencing null.
double RecentsViewController::viewHeight() const { return view_ ? view_->frame().height() : 0; }

// The fade starts higher, 60 points from the bottom, when the create button is offered.
// hideAddConversationButton() uses the same two distances, so a change to one belongs in the other
// as well.
double RecentsViewController::bottomFadeOffset() const {
    const auto& client = Tovik::getClient();
    return client->signedIn() && client->getAhHocConversationsEnabled() ? 60 : kFadeHeight;
}

void RecentsViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    const double width = kit::Screen::bounds().width();
    title.clear();
    tableRecents_ = std::make_shared<kit::ui::TableView>();
    tableRecents_->setFrame({0, 0, width, viewHeight()});
    tableRecents_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableRecents_->backgroundColor = kit::Color::clearColor();
    tableRecents_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    registerRecentsCells(*tableRecents_);
    tableRecents_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableRecents_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    view()->addSubview(tableRecents_);

    statusSlide_.install(*view());

    buttonAddConversation_ = std::make_shared<kit::ui::Button>();
    // In a view 600 points high the top edge lands at 600 - 44 - 6 = 550, which leaves 6 points
    // below the button. The flexible top margin keeps that gap when the view changes height.
    buttonAddConversation_->setFrame({0, viewHeight() - kAddButtonHeight - 6, 200, kAddButtonHeight});
    buttonAddConversation_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
    buttonAddConversation_->accessibilityIdentifier = "create_conversation";
    SystemHelper::setupImageButton(*buttonAddConversation_, ThemeSettings::imageNamed("plus_lt.png"),
                                   SystemHelper::localize("create_conversation"));
    buttonAddConversation_->addTarget([this] { onButtonCreateConversation(); }, kit::ui::ControlEvent::TouchUpInside);
    view()->addSubview(buttonAddConversation_);
    SystemHelper::centerView(buttonAddConversation_.get());

    // The table and the add button must both exist by now: signed in or not, this call goes
    // through hideAddConversationButton(), which checks the table for null but uses the button
    // unchecked.
    setNavigationButtons();
    if (auto left = navigationItem()->leftBarButtonItem()) left->enabled = true;
    showStatusHeader();
    segmentedControl_ = std::make_shared<kit::ui::SegmentedControl>(
        std::vector<std::string>{SystemHelper::localize("segment_all"), SystemHelper::localize("segment_missed")});
    segmentedControl_->setFrame({0, 0, 140, 30});
    segmentedControl_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    segmentedControl_->setSelectedSegmentIndex(0);
    segmentedControl_->addTarget([this] { segmentSelection(); }, kit::ui::ControlEvent::ValueChanged);
    // Takes away an edit button that setNavigationButtons() may have placed above. It is put back
    // at the latest when viewDidAppear() calls that method again.
    navigationItem()->setRightBarButtonItem(nullptr);
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustWidth(tableRecents_.get());
    updateThemeDetails();
    // The notification centre keeps the closure, so it holds the screen weakly; a strong pointer
    // there would keep the screen alive for as long as the observer is registered.
    const std::weak_ptr<RecentsViewController> weak = self();
    accountSwitchObserver_ =
        kit::ui::NotificationCenter::defaultCenter().addObserver(Tovik::accountSwitchNotifyName(), [weak](const auto&) {
            if (auto screen = weak.lock()) screen->accountSwitchNotification();
        });
}

void RecentsViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    updateThemeDetails();
    title.clear();
    showStatusHeader();
    // The saved tab goes into both the filter and the control so that the two agree, replacing the
    // index 0 set in viewDidLoad(). viewWillDisappear() is where the choice is saved.
    listFilter_ = TovikConfig::get()->getRecentsTabSelection();
    segmentedControl_->setSelectedSegmentIndex(listFilter_);
    loadRecents();
    updateContactList();
}

void RecentsViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView("/Recents");
    Tovik::setVisibleScreen(kScreenCode);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    // The order matters: setNavigationButtons() creates a fresh right button, and
    // enableDisableRightButton() then sets its enabled state. Swapped, the state would be put on a
    // button that is about to be replaced.
    setNavigationButtons();
    enableDisableRightButton();
    // Made once and kept. viewWillDisappear() only detaches the label from its parent view, so the
    // same label is used at the next appearance.
    if (!labelPending_) labelPending_ = SystemHelper::createBadgeLabel();
    updateBadge();
    const double width = kit::Screen::bounds().width();
    // The two fade images are made at the first appearance, not in viewDidLoad(), which is why the
    // layout and theme methods test them for null. Both are created together, so testing the
    // header covers the footer used below.
    if (!transparentHeader_) {
        transparentHeader_ = std::make_shared<kit::ui::ImageView>();
        transparentHeader_->setFrame({0, 0, width, kFadeHeight});
        transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
        transparentHeader_->hidden = true;
        transparentFooter_ = std::make_shared<kit::ui::ImageView>();
        transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
        view()->addSubview(transparentHeader_);
        view()->addSubview(transparentFooter_);
    }
    // Placed again at each appearance, since the view's height, the sign-in state or the
    // conversation setting may have changed meanwhile. With the create button offered and a height
    // of 600, the top edge is at 600 - 60 = 540.
    transparentFooter_->setFrame({0, viewHeight() - bottomFadeOffset(), width, kFadeHeight});
    startRelativeTimes();
}

void RecentsViewController::viewWillDisappear(bool animated) {
    stopRelativeTimes();
    if (labelPending_) labelPending_->removeFromSuperview();
    // Reads the control, not listFilter_, so the tab shown at this moment is the one restored next
    // time.
    TovikConfig::get()->setRecentsTabSelection(segmentedControl_->selectedSegmentIndex());
    TovikViewController::viewWillDisappear(animated);
}

void RecentsViewController::viewDidDisappear(bool animated) {
    TovikViewController::viewDidDisappear(animated);
    // Runs once the screen is gone, so that no row is left marked busy and the table does not come
    // back in editing mode.
    stopAnimationReceiving();
    if (tableRecents_->isEditing()) stopEditing();
}

// The rows tell their times as they are drawn; the table is drawn again (not
// re-sorted) while the list shows, except while a row is edited.
void RecentsViewController::startRelativeTimes() {
    // Cancels an earlier timer first, so two appearances in a row cannot leave two timers
    // redrawing the table.
    stopRelativeTimes();
    relativeTimesTimer_ = kit::RunLoopTimer::schedule<RecentsViewController>(
        kit::RunLoop::main(), kRelativeTimesSeconds, true, self(), [](RecentsViewController& screen) {
            if (!screen.editing()) screen.tableRecents_->reloadData();
        });
}

void RecentsViewController::stopRelativeTimes() {
    // Invalidated before the pointer is dropped, because the run loop may hold the timer too and
    // would then go on firing it. Calling this with no timer running does nothing.
    if (relativeTimesTimer_) relativeTimesTimer_->invalidate();
    relativeTimesTimer_.reset();
}

// After an account switch, screens opened on top of the list are closed without animation. The
// test is on the type of the top screen: if that is a recents list, the stack is left as it is.
void RecentsViewController::accountSwitchNotification() {
    const auto navigation = navigationController();
    if (!navigation) return;
    if (!std::dynamic_pointer_cast<RecentsViewController>(navigation->topViewController()))
        navigation->popToRootViewControllerAnimated(false);
}

void RecentsViewController::updateBadge() {
    // The label exists only after the first viewDidAppear(); events that arrive earlier pass
    // through here without effect.
    if (labelPending_) SystemHelper::showPendingCountWithIgnoreType(*this, labelPending_, kBadgeIgnoresMessages);
}

// ===== Navigation bar =====

void RecentsViewController::setNavigationButtons() {
    navigationItem()->setRightBarButtonItem(nullptr);
    const auto& client = Tovik::getClient();
    if (client->signedIn()) {
        hideAddConversationButton(!client->getAhHocConversationsEnabled());
        // viewDidLoad() makes its first call before the segmented control exists. The title view
        // is then set to null, and a later call puts the control in.
        if (segmentedControl_) segmentedControl_->tintColor = kit::Color::darkGrayColor();
        navigationItem()->titleView = segmentedControl_;
        showEditButton();
        return;
    }
    hideAddConversationButton(true);
    // The title view is cleared only while signing in. In the other signed-out states whatever
    // title view is there stays.
    if (client->signingIn()) navigationItem()->titleView = nullptr;
    SignInStateButton::show(*navigationItem(), SignInStateButton::refreshOf(self()));
}

void RecentsViewController::enableDisableRightButton() {
    const auto right = navigationItem()->rightBarButtonItem();
    if (!right) return;
    bool hasRows = false;
    {
        std::lock_guard lock(arrayRecents_->lock);
        hasRows = !arrayRecents_->rows.empty();
    }
    // Editing is offered for the full list only: with rows present and the missed tab chosen
    // (index 1), the first half is false. A visible status header enables the button by itself,
    // even with no rows.
    right->enabled = (hasRows && listFilter_ == 0) || (statusHeader() && !statusHeader()->hidden);
}

// The action is a pointer to a member function, called through a weak pointer, so a tap that
// arrives after the screen is gone does nothing.
void RecentsViewController::setRightButton(const std::string& titleKey, kit::ui::BarButtonItem::Style style,
                                           void (RecentsViewController::*action)()) {
    const std::weak_ptr<RecentsViewController> weak = self();
    auto button = UINavigationBarTovik::createNavButton(SystemHelper::localize(titleKey), style, [weak, action] {
        if (auto screen = weak.lock()) ((*screen).*action)();
    });
    // The key, not the localized text, serves as identifier, so it stays the same in each
    // language.
    button->accessibilityIdentifier = titleKey;
    navigationItem()->setRightBarButtonItem(button);
}

void RecentsViewController::showEditButton() {
    setRightButton("button_edit", kit::ui::BarButtonItem::Style::Plain, &RecentsViewController::editButtonPressed);
}
// Done and Edit run the same action, so the button does not tell editButtonPressed() whether
// editing begins or ends; that has to come from the screen's own state.
void RecentsViewController::showDoneButton() {
    setRightButton("button_done", kit::ui::BarButtonItem::Style::Done, &RecentsViewController::editButtonPressed);
}

// ===== Banner and layout =====

void RecentsViewController::hideAddConversationButton(bool hide) {
    if (!tableRecents_) return;
    const auto table = tableRecents_->frame();
    // The table's own top is kept, as the status header may have moved it, and only the height is
    // worked out anew. With a view of 600 and a top of 40, hiding the button gives 600 - 40 = 560;
    // showing it takes off the button's room too.
    tableRecents_->setFrame({table.x(), table.y(), table.width(),
                             viewHeight() - table.y() - (hide ? 0 : kAddConversationButtonRoom)});
    buttonAddConversation_->hidden = hide;
    if (transparentFooter_) {
        const auto fade = transparentFooter_->frame();
        transparentFooter_->setFrame({fade.x(), viewHeight() - (hide ? kFadeHeight : 60), fade.width(), fade.height()});
    }
}

// Hands the table and the room to leave below it to the slide, with a closure that calls this
// method again. That repeat reads the client and the view height afresh, so nothing from the first
// call needs to stay valid.
void RecentsViewController::showStatusHeader() {
    const auto& client = Tovik::getClient();
    const bool withButton = client->signedIn() && client->getAhHocConversationsEnabled();
    const std::weak_ptr<RecentsViewController> weak = self();
    StatusHeaderSlide::Steps steps;
    steps.table = tableRecents_;
    // The same room that hideAddConversationButton() leaves, so both ways of sizing the table
    // agree on where it ends above the button.
    steps.bottomRoom = withButton ? kAddConversationButtonRoom : 0;
    const bool followed = statusSlide_.follow(viewHeight(), steps, [weak] {
        if (auto screen = weak.lock()) screen->showStatusHeader();
    });
    if (followed) setNavigationButtons();
}

// Called from viewDidLoad() and viewWillAppear() as well as on a theme change, so parts may be
// missing: the fade images do not exist before the first viewDidAppear().
void RecentsViewController::updateThemeDetails() {
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    if (tableRecents_) {
        tableRecents_->separatorColor = ThemeSettings::getTableSeparatorColor();
        tableRecents_->separatorInset = {0, 0, 0, 0};
    }
    if (transparentHeader_) transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
    if (transparentFooter_) transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
    if (buttonAddConversation_) ThemeSettings::buttonThemeNormal(*buttonAddConversation_);
}

// ===== Events =====

void RecentsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const auto& client = Tovik::getClient();
    const bool shown = visible();
    const bool front = foreground();
    switch (event->type()) {
        case EVENT_SIGN_IN_STARTED:
            setNavigationButtons();
            showStatusHeader();
            updateContactList();
            break;
        case EVENT_SIGN_IN_COMPLETED:
            setNavigationButtons();
            showStatusHeader();
            // The list is loaded only for a user who can see it, since viewWillAppear() loads it
            // anyway. The badge below needs only the foreground, not a visible list.
            if (shown && front) {
                loadRecents();
                updateContactList();
            }
            if (front) updateBadge();
            break;
        case EVENT_SIGN_IN_FAILED:
            setNavigationButtons();
            showStatusHeader();
            break;
        case EVENT_ERROR:
            setNavigationButtons();
            showStatusHeader();
            stopAnimationReceiving();
            break;
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_ONLINE_STATUS_CHANGED:
        case EVENT_WILL_ENTER_FOREGROUND:
            if (shown) {
                updateContactList();
                updateBadge();
            }
            break;
        case EVENT_SIGN_OUT_STARTED:
            stopAnimationReceiving();
            setNavigationButtons();
            showStatusHeader();
            updateContactList();
            break;
        case EVENT_SIGN_OUT_COMPLETED: {
            // The braces of the case bound the lock: it is released at the break, before the base
            // class handles the event.
            std::lock_guard lock(screenSync_);
            stopAnimationReceiving();
            setNavigationButtons();
            showStatusHeader();
            loadRecents();
            updateContactList();
            break;
        }
        case EVENT_KICKED: {
            std::lock_guard lock(screenSync_);
            stopAnimationReceiving();
            break;
        }
        case EVENT_MESSAGE_STATE_CHANGED:
            // Visibility is not asked here because onMessageStateChanged() checks it itself before
            // it touches a row.
            if (front) {
                updateContactList();
                onMessageStateChanged();
                reloadData();
            }
            break;
        case EVENT_NOTIFICATION:
            if (shown) updateBadge();
            break;
        case EVENT_CHANNEL_USERS_RECEIVED:
            if (shown && front) {
                const auto usersEvent = std::dynamic_pointer_cast<const ChannelUsersEvent>(event);
                const auto channel = usersEvent ? usersEvent->channel() : nullptr;
                if (std::dynamic_pointer_cast<Conversation>(channel) && hasContact(channel)) {
                    // The event's channel supplies the name; the contact list's own entry under
                    // that name then decides. If its connected users are valid the rows are
                    // redrawn, otherwise the client is asked for them and nothing is redrawn yet.
                    const auto listed = Tovik::getContactList()->getChannel(channel->name().value_or(""));
                    if (std::dynamic_pointer_cast<Conversation>(listed) && hasContact(listed)) {
                        if (listed->connectedListValid())
                            reloadData();
                        else
                            client->getChannelConnectedUsersEx(listed->name().value_or(""));
                    }
                }
            }
            break;
        case EVENT_HISTORY_STATE_CHANGED:
            // Signed out, the rows are redrawn even while the screen is hidden; signed in, only
            // while it is shown.
            if (!client->signedIn()) reloadData();
            if (shown) {
                updateContactList();
                reloadData();
            }
            break;
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (shown) {
                reloadData();
                if (front) updateBadge();
            }
            break;
        case EVENT_CALL_ALERT:
        case EVENT_SEND_LOCATION:
            if (shown && front) updateContactList();
            break;
        case EVENT_PROFILELIST_UPATED:
            if (shown && front) reloadData();
            break;
        case EVENT_LOAD_RECENTS:
        case EVENT_CONVERSATION_JOINED:
            updateContactList();
            break;
        case EVENT_THEME_CHANGE: updateThemeDetails(); break;
        case EVENT_IMAGE_MESSAGE:
            if (shown) {
                updateContactList();
                reloadData();
            }
            break;
        case EVENT_CHANNEL_USERS_CHANGED:
            // The payload's type is tested before it is read as a channel name, so an event that
            // carries something else is passed over.
            if (shown && front && event->eventData().type() == typeid(std::string)) {
                const auto listed = Tovik::getContactList()->getChannel(event->eventDataAs<std::string>());
                if (std::dynamic_pointer_cast<Conversation>(listed) && hasContact(listed)) reloadData();
            }
            break;
        case EVENT_CONTACTS_CHANGED:
            if (shown) {
                const auto change = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
                // Redraws the table directly and not while a row is edited, as the relative-time
                // timer does.
                if (change && shouldRefreshContactStatus(*change) && !editing()) tableRecents_->reloadData();
            }
            break;
        case EVENT_CACHED_IMAGE_AVAILABLE: {
            const auto conversation = event->eventDataAs<std::shared_ptr<Conversation>>();
            if (conversation && hasContact(conversation) && !editing()) tableRecents_->reloadData();
            break;
        }
        // The conversation setting is read again here, so the create button and the table's height
        // follow a change without a new sign-in.
        case EVENT_FEATURE_FLAGS_CHANGED: setNavigationButtons(); break;
        default: break;
    }
    TovikViewController::onEvent(event);
}

// ===== The message being heard =====

void RecentsViewController::onMessageStateChanged() {
    if (editing()) return;
    const auto& manager = Tovik::getClient()->getMessageManager();
    if (!manager) return;
    if (manager->isReceiving()) {
        const auto contact = manager->getIncomingContact();
        // A sender that is missing or has no name cannot be matched to a row, so the code goes on
        // to the clearing step at the end.
        if (contact && !contact->name().value_or("").empty()) {
            TLOG_INFO("[RVC] MessageStateChange: Receiving from:{}", contact->name().value_or(""));
            if (visible()) startAnimationReceiving(contact, manager->getIncomingTime());
            return;
        }
    }
    if (manager->isSending()) {
        const auto contact = manager->getOutgoingContact();
        if (contact && !contact->name().value_or("").empty())
            TLOG_INFO("[RVC] MessageStateChange: Sending to:{}", contact->name().value_or(""));
    }
    if (visible()) stopAnimationReceiving();
}

// Turns a cell into the busy row and remembers it. For a channel or conversation the speaker is
// named too, preferably by the display name in the user's own contact list; with no known speaker
// the author is empty.
void RecentsViewController::markReceiving(RecentsBaseTableViewCell& cell, const std::shared_ptr<Contact>& contact,
                                          int32_t seconds) {
    if (contact->cType() != ContactTypeUser) {
        // The manager is not tested for null here. Both paths to this method have already got the
        // incoming contact from it, and a new caller must make sure of the same.
        const auto& manager = Tovik::getClient()->getMessageManager();
        const auto speaker = manager->getIncomingAuthorChannelUser();
        std::string author;
        if (speaker) {
            const auto listed = Tovik::getContactList()->getUser(speaker->name());
            author = listed ? listed->displayName() : speaker->getDisplayNameEx();
        }
        cell.author = author;
    } else {
        // Cells are reused, so an author left from a channel row has to be wiped for a single
        // user.
        cell.author.clear();
    }
    // At most one row stays marked: the earlier cell is switched off first, unless it is this very
    // cell, which would otherwise be switched off and on again.
    const auto previous = recentsBaseTableViewCell_.lock();
    if (previous && previous.get() != &cell) previous->showBusy(false);
    cell.secondsOnline = seconds;
    cell.showImageMessage(false);
    cell.showLocationMessage(false);
    cell.showBusy(true);
    // Held weakly, so a cell the table throws away is not kept alive; stopAnimationReceiving()
    // then finds nothing to switch off.
    recentsBaseTableViewCell_ = std::static_pointer_cast<RecentsBaseTableViewCell>(cell.shared_from_this());
}

void RecentsViewController::startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds) {
    const auto name = contact->name().value_or("");
    const auto row = indexOfContact(name);
    // A contact that is not in the list leaves everything as it was, including a mark set earlier
    // and activeContact_.
    if (row < 0) {
        TLOG_INFO("[RVC] startAnimationReceiving - Contact not found: {}", name);
        return;
    }
    const auto cell = std::dynamic_pointer_cast<RecentsBaseTableViewCell>(
        tableRecents_->cellForRowAtIndexPath({0, row}));
    // There may be no cell for the row, or one being edited. The contact is still recorded below,
    // and willDisplayCell() marks the row when it is next drawn.
    if (cell && !cell->editing) markReceiving(*cell, contact, seconds);
    activeContact_ = contact;
    reloadData();
}

// Can be called in any state: with no marked cell it just clears two empty references. The rows
// are not redrawn here.
void RecentsViewController::stopAnimationReceiving() {
    if (auto cell = recentsBaseTableViewCell_.lock()) cell->showBusy(false);
    recentsBaseTableViewCell_.reset();
    activeContact_.reset();
}

// Marks a row that comes into view, or is drawn again, while its contact is being heard.
// startAnimationReceiving() reaches only a cell that exists at that moment; scrolling and
// reloading are covered here.
void RecentsViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                            kit::ui::IndexPath indexPath) {
    if (editing() || !foreground()) return;
    auto* row = dynamic_cast<RecentsBaseTableViewCell*>(&cell);
    if (!row || row->editing) return;
    const auto& list = activeRecentsArray();
    std::lock_guard lock(list->lock);
    // The list can shrink between the table's request and this call, so the index is checked under
    // the lock. A negative row turns into a huge unsigned number and is turned away as well.
    if (static_cast<size_t>(indexPath.row) >= list->rows.size()) return;
    const auto& manager = Tovik::getClient()->getMessageManager();
    const auto incoming = manager ? manager->getIncomingContact() : nullptr;
    // A reference into the rows, valid only while the lock is held, which is why the lock lasts to
    // the end of the method.
    const auto& contact = list->rows[static_cast<size_t>(indexPath.row)].contact;
    if (!incoming || !contact || !contact->isSame(incoming)) return;
    markReceiving(*row, contact, manager->getIncomingTime());
    activeContact_ = incoming;
}

}  // namespace tovik
