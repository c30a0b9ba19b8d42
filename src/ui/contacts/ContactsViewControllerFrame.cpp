// The contacts tab's frame: its appearance steps, the status banner and the prompt
// header above the list, the navigation bar's right button, the add-contact button,
// the pending badge and the hub's events.
#include <any>
#include <string>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "signin/AccountManager.h"
#include "ui/common/SignInStateButton.h"
#include "ui/common/StatusHeaderView.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/profile/UpdateUserInfoViewController.h"

namespace tovik {

namespace {

constexpr double kAddContactButtonHeight = 44;
constexpr double kShadeHeight = 5;
// The bottom shade's top above the view's bottom: over the add-contact band, or at
// the very bottom in the enterprise edition, which has no button.
constexpr double kShadeOffset = 60;
// What the list leaves below itself while the prompt header shows.
constexpr double kPromptTableRoom = 54;

std::string activeUserName() {
    const auto account = AccountManager::getActiveAccount();
    return account ? account->username() : std::string();
}

}  // namespace

double ContactsViewController::viewHeight() const { return view_ ? view_->frame().height() : 0; }

bool ContactsViewController::active() const {
    const auto& client = Tovik::getClient();
    return visible() && client && !client->background();
}

void ContactsViewController::loadHeadersAndButton() {
    showNewContacts_ = true;
    currentUser_ = activeUserName();
    const double width = kit::Screen::bounds().width();

    statusSlide_.install(*view());

    promptHeader_ = std::make_shared<PromptViewHeader>();
    promptHeader_->awakeFromNib();
    promptHeader_->setFrame({0, -kPromptHeaderHeight, width, kPromptHeaderHeight});
    promptHeader_->hidden = true;
    promptHeader_->delegate = std::static_pointer_cast<PromptViewHeaderDelegate>(self());
    view()->addSubview(promptHeader_);
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustWidth(promptHeader_.get());

    buttonAddContact_ = std::make_shared<kit::ui::Button>();
    buttonAddContact_->setFrame({0, viewHeight() - kAddContactButtonHeight - 6, 200, kAddContactButtonHeight});
    buttonAddContact_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
    buttonAddContact_->accessibilityIdentifier = "add_contact_title";
    SystemHelper::setupImageButton(*buttonAddContact_, ThemeSettings::imageNamed("plus_lt.png"),
                                   SystemHelper::localize("add_contact_title"));
    const std::weak_ptr<ContactsViewController> weak = self();
    buttonAddContact_->addTarget(
        [weak] {
            if (const auto screen = weak.lock()) screen->onButtonAddContact();
        },
        kit::ui::ControlEvent::TouchUpInside);
    view()->addSubview(buttonAddContact_);
    SystemHelper::centerView(buttonAddContact_.get());

    // The shell hands the newly found address-book users out once.
    arrayTovikUsersFromAddressBook_ = TovikAppDelegate::sharedInstance().getNewContacts();
    searchBar_->setShowsCancelButton(false, false);
}

void ContactsViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    updateThemeDetails();
    currentUser_ = activeUserName();
    const auto& client = Tovik::getClient();
    if (client->signedIn() || client->signingIn()) onMessageStateChanged();
    adjustSearchBarPosition();
    updateContactList();
}

void ContactsViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView("/Contacts");
    Tovik::setVisibleScreen(kScreenCode);
    singleCellEdit_ = false;
    tableInEditingMode_ = false;
    if (auto stack = navigationController()) stack->setNavigationBarHidden(false, false);
    showStatusHeader();
    if (!Tovik::getClient()->signingIn()) setNavigationButtons();
    if (!labelPending_) labelPending_ = SystemHelper::createBadgeLabel();
    updateBadge();
    const double width = kit::Screen::bounds().width();
    transparentFooter_->setFrame(
        {0, viewHeight() - (Version::isMesh() ? kShadeHeight : kShadeOffset), width, kShadeHeight});
    if (showNewContacts_ && arrayTovikUsersFromAddressBook_ && !Version::isMesh()) {
        const std::weak_ptr<ContactsViewController> weak = self();
        kit::DispatchQueue::main()->after(kNewContactsPromptDelaySeconds, [weak] {
            if (auto screen = weak.lock()) screen->showNewContactsAvailable();
        });
    }
}

void ContactsViewController::viewWillDisappear(bool animated) {
    if (searchBar_) searchBar_->resignFirstResponder();
    if (labelPending_) labelPending_->removeFromSuperview();
    TovikViewController::viewWillDisappear(animated);
}

void ContactsViewController::viewDidDisappear(bool animated) {
    TovikViewController::viewDidDisappear(animated);
    stopEditing();
}

void ContactsViewController::updateBadge() {
    if (labelPending_) SystemHelper::showPendingCountWithIgnoreType(*this, labelPending_, kBadgeIgnoresContactRequests);
}

void ContactsViewController::updateThemeDetails() {
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    if (myTableView_) {
        myTableView_->separatorColor = ThemeSettings::getTableSeparatorColor();
        myTableView_->separatorInset = {0, 0, 0, 0};
    }
    if (buttonAddContact_) ThemeSettings::buttonThemeNormal(*buttonAddContact_);
    if (transparentHeader_) transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
    if (transparentFooter_) transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
    if (searchBar_) {
        searchBar_->tintColor = ThemeSettings::getBackgroundColor();
        searchBar_->backgroundColor = ThemeSettings::getBackgroundColor();
    }
}

void ContactsViewController::accountSwitchNotification() {
    const auto stack = navigationController();
    if (stack && !std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController()))
        stack->popToRootViewControllerAnimated(false);
}

// ---- Headers ----

void ContactsViewController::slide(double seconds, const std::function<void()>& frames,
                                   std::function<void(ContactsViewController&)> done) {
    const std::weak_ptr<ContactsViewController> weak = self();
    kit::ui::Animation::animateWithDuration(seconds, frames, [weak, done = std::move(done)](bool) {
        if (auto screen = weak.lock()) done(*screen);
    });
}

void ContactsViewController::showStatusHeader() {
    const std::weak_ptr<ContactsViewController> weak = self();
    StatusHeaderSlide::Steps steps;
    steps.table = myTableView_;
    steps.bottomRoom = kShadeOffset;
    // The prompt header gives way to the banner and comes back once it has gone.
    steps.beforeIn = [weak] {
        const auto screen = weak.lock();
        if (!screen || screen->promptHeader_->hidden) return;
        screen->showPromptHeader();
        screen->promptHeaderForcedClosed_ = true;
    };
    steps.afterOut = [weak] {
        const auto screen = weak.lock();
        if (!screen || !screen->promptHeader_->hidden || !screen->promptHeaderForcedClosed_) return;
        screen->showPromptHeader();
        screen->promptHeaderForcedClosed_ = false;
    };
    const bool followed = statusSlide_.follow(viewHeight(), steps, [weak] {
        if (auto screen = weak.lock()) screen->showStatusHeader();
    });
    if (followed && Tovik::getClient()->signedIn()) setNavigationButtons();
}

void ContactsViewController::showPromptHeader() {
    if (!promptHeader_ || !myTableView_ || myTableView_->tableHeaderView == promptHeader_) return;
    // The next showTableHeader puts the search field or the empty-list header back.
    myTableView_->tableHeaderView = nullptr;
    const double width = kit::Screen::bounds().width();
    const double height = viewHeight();
    if (promptHeader_->hidden) {
        promptHeader_->setFrame({0, -kPromptHeaderHeight, width, kPromptHeaderHeight});
        promptHeader_->hidden = false;
        slide(
            kHeaderInSeconds,
            [&] {
                promptHeader_->setFrame({0, 0, width, kPromptHeaderHeight});
                myTableView_->setFrame(
                    {0, kPromptHeaderHeight, width, height - kPromptHeaderHeight - kPromptTableRoom});
            },
            [](ContactsViewController&) {});
        return;
    }
    slide(
        kHeaderOutSeconds,
        [&] {
            promptHeader_->setFrame({0, -kPromptHeaderHeight, width, kPromptHeaderHeight});
            myTableView_->setFrame({0, 0, width, height - kShadeOffset});
        },
        [](ContactsViewController& screen) { screen.promptHeader_->hidden = true; });
}

void ContactsViewController::showNewContactsAvailable() {
    if (!arrayTovikUsersFromAddressBook_ || arrayTovikUsersFromAddressBook_->empty() || !promptHeader_) return;
    promptHeader_->promptType = kPromptNewContacts;
    promptHeader_->labelTitle->text = SystemHelper::localize("new_contacts");
    promptHeader_->labelDetail->text = SystemHelper::localize(
        "message_new_tovik_users", "%d", std::to_string(arrayTovikUsersFromAddressBook_->size()));
    if (!Tovik::getFirstRun() && promptHeader_->hidden) showPromptHeader();
}

void ContactsViewController::showProfileReminder() {
    if (!SystemHelper::shouldRemindToUpdateProfile() || !promptHeader_) return;
    promptHeader_->promptType = kPromptProfileReminder;
    promptHeader_->labelTitle->text = SystemHelper::localize("title_update_profile");
    const auto account = AccountManager::getActiveAccount();
    const auto profiles = Tovik::getProfileList();
    const auto profile = account && profiles ? profiles->getUserProfile(account->getFullName()) : nullptr;
    promptHeader_->labelDetail->text = SystemHelper::localize(
        "message_update_profile", "%d", std::to_string(profile ? profile->getUserCompleteness() : 0));
    if (promptHeader_->hidden) showPromptHeader();
}

void ContactsViewController::promptViewHeader(PromptViewHeader& header, int buttonPressed) {
    if (!promptHeader_->hidden) showPromptHeader();
    if (buttonPressed == PromptViewHeaderDelegate::kCloseButton) {
        showNewContacts_ = false;
        return;
    }
    const auto stack = navigationController();
    if (buttonPressed != PromptViewHeaderDelegate::kSelectButton || !stack) return;
    if (header.promptType == kPromptNewContacts) {
        auto offer = TovikContactsViewController::initWithUserList(
            arrayTovikUsersFromAddressBook_.value_or(std::vector<AddressBookEntry>{}));
        offer->delegate = std::static_pointer_cast<TovikContactsViewDelegate>(self());
        stack->pushViewController(offer, true);
        showNewContacts_ = false;
    } else if (header.promptType == kPromptProfileReminder) {
        auto editor = UpdateUserInfoViewController::initWithShowDeleteButton(false);
        editor->delegate = std::static_pointer_cast<AccountScreensDelegate>(self());
        stack->pushViewController(editor, true);
    }
}

void ContactsViewController::updateUserInfoViewController(UpdateUserInfoViewController&, bool) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void ContactsViewController::tovikContactsViewController(TovikContactsViewController&) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

// ---- Navigation bar and the add-contact button ----

void ContactsViewController::setNavigationButtons() {
    navigationItem()->setRightBarButtonItem(nullptr);
    const auto& client = Tovik::getClient();
    const bool mesh = Version::isMesh();
    if (mesh) {
        hideAddContactButton(true);
        if (TovikConfig::get()->isQuickDial()) {
            if (myTableView_) myTableView_->setEditing(false, true);
            showDialButton();
        }
    }
    if (client->signedIn()) {
        if (mesh) return;
        const bool allowed = TovikConfig::get()->allowAddDeleteContacts();
        if (allowed) tableInEditingMode_ ? showDoneButton() : showEditButton();
        hideAddContactButton(!allowed);
        return;
    }
    hideAddContactButton(true);
    SignInStateButton::show(*navigationItem(), SignInStateButton::refreshOf(self()));
}

void ContactsViewController::showDialButton() {
    const std::weak_ptr<ContactsViewController> weak = self();
    navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createButtonItem("quickdial.png", [weak] {
        if (auto screen = weak.lock()) screen->quickDial();
    }));
}

void ContactsViewController::hideAddContactButton(bool hide) {
    if (!buttonAddContact_ || !myTableView_) return;
    buttonAddContact_->hidden = hide;
    const auto table = myTableView_->frame();
    myTableView_->setFrame({table.x(), table.y(), table.width(),
                            viewHeight() - table.y() - (hide ? 0 : kAddContactButtonRoom)});
}

// ---- Events ----

void ContactsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    const bool shown = active();
    // An error that arrives while the screen is away is not the screen's to show.
    if (event->type() == EVENT_ERROR && !shown) return;
    if (isViewLoaded()) handleEvent(*event, shown);
    TovikViewController::onEvent(event);
}

void ContactsViewController::handleEvent(const Event& event, bool shown) {
    const auto& client = Tovik::getClient();
    switch (event.type()) {
        case EVENT_SIGN_IN_STARTED:
            setNavigationButtons();
            showStatusHeader();
            break;
        case EVENT_SIGN_IN_COMPLETED:
            setTitle();
            showStatusHeader();
            setNavigationButtons();
            if (client->username() != currentUser_) {
                myTableView_->setContentOffset({0, 0}, false);
                currentUser_ = client->username();
            }
            adjustSearchBarPosition();
            if (shown) updateContactList();
            break;
        case EVENT_SIGN_IN_FAILED:
            showStatusHeader();
            setNavigationButtons();
            break;
        case EVENT_ERROR: {
            showStatusHeader();
            setNavigationButtons();
            stopAnimationReceiving();
            // A contact-list change the supernode refused may have been rolled back.
            if (event.errorCode() == 54) myTableView_->reloadData();
            const auto stack = navigationController();
            if (event.errorCode() == 0 && stack &&
                !std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController()))
                stack->popToRootViewControllerAnimated(false);
            break;
        }
        case EVENT_CONTACT_LIST_RECEIVED:
        case EVENT_CONTACT_ADDED:
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_ONLINE_STATUS_CHANGED:
            if (shown) {
                updateContactList();
                handleAcceptContact();
            }
            break;
        case EVENT_SIGN_OUT_STARTED:
            showStatusHeader();
            stopAnimationReceiving();
            break;
        case EVENT_SIGN_OUT_COMPLETED:
            showStatusHeader();
            setNavigationButtons();
            updateContactList();
            stopAnimationReceiving();
            stopEditing();
            break;
        case EVENT_KICKED:
            updateContactList();
            stopAnimationReceiving();
            stopEditing();
            break;
        case EVENT_MESSAGE_STATE_CHANGED:
            // No reload: it would give the speaker's row a fresh cell and restart its meter.
            if (shown) onMessageStateChanged();
            break;
        case EVENT_NOTIFICATION:
            if (client->signedIn()) {
                updateNotificationList();
                updateNotificationsFinish();
            }
            break;
        case EVENT_APP_VISIBILITY_CHANGED:
            if (shown) {
                setTitle();
                showStatusHeader();
                updateContactList();
                setNavigationButtons();
            }
            break;
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (visible()) {
                reloadData();
                updateBadge();
            }
            break;
        case EVENT_VISUAL:
            if (const auto* visual = dynamic_cast<const VisualEvent*>(&event); visual && shown) {
                if (visual->visualType() == VisualEvent::VISUAL_PROFILE_REMINDER) {
                    showProfileReminder();
                } else if (visual->visualType() == VisualEvent::VISUAL_ADDRESS_BOOK_MATCHES) {
                    const auto matches = visual->object();
                    const auto* users = std::any_cast<std::vector<AddressBookEntry>>(&matches);
                    arrayTovikUsersFromAddressBook_ =
                        users ? std::optional<std::vector<AddressBookEntry>>(*users) : std::nullopt;
                    showNewContactsAvailable();
                }
            }
            break;
        case EVENT_PROFILELIST_UPATED:
            if (shown) reloadData();
            break;
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            // Also while editing: the rows take the new look at once.
            myTableView_->reloadData();
            break;
        case EVENT_CONTACTS_CHANGED:
            if (const auto* change = dynamic_cast<const ContactChangeEvent*>(&event);
                change && shown && change->containsContactType(ContactTypeUser)) {
                handleContactChange(*change);
            }
            break;
        default: break;
    }
}

void ContactsViewController::handleContactChange(const ContactChangeEvent& change) {
    if (!change.statusChange() || change.contactsSet().empty()) {
        updateContactsOrder(change.contactsSet());
        reloadData();
        return;
    }
    const auto& contact = change.contactsSet().front();
    const std::string name = contact->name().value_or(std::string());
    const auto list = Tovik::getContactList();
    // A user not yet among the rows is new to the list.
    if (!updateContactOrder(contact) && list && list->getUser(name)) updateContactList();
    reloadData();
    if (!acceptContact_.empty() && Utils::toUpperCase(acceptContact_) == Utils::toUpperCase(name))
        handleAcceptContact();
}

}  // namespace tovik
