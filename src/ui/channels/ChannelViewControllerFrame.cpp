// The channels tab's frame: its life cycle, status banner, right button, add-channel
// strip, badge, shading strips and hub events.
#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ChannelProfile.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Profile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "signin/AccountManager.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/SignInStateButton.h"
#include "ui/common/StatusHeaderView.h"

namespace tovik {

namespace {
constexpr int kBadgeIgnoresInvitations = 1;
constexpr double kFooterOffset = 60;

std::string activeUser() {
    const auto account = AccountManager::getActiveAccount();
    return account ? account->username() : std::string();
}

bool holdsChannelProfile(const Event& event) {
    for (const auto& profile : event.eventDataAs<std::vector<std::shared_ptr<Profile>>>())
        if (std::dynamic_pointer_cast<ChannelProfile>(profile)) return true;
    return false;
}
}  // namespace

double ChannelViewController::viewHeight() const { return view_ ? view_->frame().height() : 0; }

bool ChannelViewController::active() const { return visible() && !Tovik::getClient()->background(); }

void ChannelViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    stopAnimationReceiving();
    updateThemeDetails();
    channelAction_.reset();
    currentUser_ = activeUser();
    const auto& client = Tovik::getClient();
    if (client->signedIn() || client->signingIn()) onMessageStateChanged();
    showStatusHeader();
    singleCellEdit = false;
    tableInEditingMode = false;
    updateContactList();
}

void ChannelViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Channels");
    showTableHeaderText();
    updateContactList();
    if (const auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    navigationItem()->hidesBackButton = true;
    if (!Tovik::getClient()->signingIn()) setNavigationButtons();
    if (!labelPending_) labelPending_ = SystemHelper::createBadgeLabel();
    updateBadge();
    const double width = kit::Screen::bounds().width();
    const double footerY = viewHeight() - (Version::isMesh() ? kFadeHeight : kFooterOffset);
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
    transparentFooter_->setFrame({0, footerY, width, kFadeHeight});
    onMessageStateChanged();
}

void ChannelViewController::viewWillDisappear(bool animated) {
    if (labelPending_) labelPending_->removeFromSuperview();
    TovikViewController::viewWillDisappear(animated);
}

void ChannelViewController::viewDidDisappear(bool animated) {
    TovikViewController::viewDidDisappear(animated);
    stopEditing();
}

void ChannelViewController::accountSwitchNotification() {
    const auto navigation = navigationController();
    if (navigation && !std::dynamic_pointer_cast<ChannelViewController>(navigation->topViewController()))
        navigation->popToRootViewControllerAnimated(false);
}

void ChannelViewController::updateBadge() {
    if (labelPending_) SystemHelper::showPendingCountWithIgnoreType(*this, labelPending_, kBadgeIgnoresInvitations);
}

void ChannelViewController::updateThemeDetails() {
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    if (myTableView_) {
        myTableView_->separatorColor = ThemeSettings::getTableSeparatorColor();
        myTableView_->separatorInset = {0, 0, 0, 0};
    }
    if (buttonFindCreate_) ThemeSettings::buttonThemeNormal(*buttonFindCreate_);
    if (labelTableHeader_) labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    if (tableHeader_) tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    if (transparentHeader_) transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
    if (transparentFooter_) transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
}

// ===== Navigation bar =====

void ChannelViewController::setNavigationButtons() {
    navigationItem()->setRightBarButtonItem(nullptr);
    const bool mesh = Version::isMesh();
    if (mesh && myTableView_) myTableView_->setEditing(false, true);
    hideFindCreateButton(true);
    const auto& client = Tovik::getClient();
    if (client->signedIn()) {
        if (!TovikConfig::get()->allowAddDeleteChannels() || mesh) return;
        hideFindCreateButton(false);
        if (tableInEditingMode) {
            setRightButton("button_done", kit::ui::BarButtonItem::Style::Done,
                           &ChannelViewController::editButtonPressed);
        } else {
            setRightButton("button_edit", kit::ui::BarButtonItem::Style::Plain,
                           &ChannelViewController::editButtonPressed);
        }
        return;
    }
    SignInStateButton::show(*navigationItem(), SignInStateButton::refreshOf(self()));
}

void ChannelViewController::setRightButton(const std::string& titleKey, kit::ui::BarButtonItem::Style style,
                                           void (ChannelViewController::*action)()) {
    const std::weak_ptr<ChannelViewController> weak = self();
    auto button = UINavigationBarTovik::createNavButton(SystemHelper::localize(titleKey), style, [weak, action] {
        if (auto screen = weak.lock()) ((*screen).*action)();
    });
    button->accessibilityIdentifier = titleKey;
    navigationItem()->setRightBarButtonItem(button);
}

// ===== Banner and layout =====

void ChannelViewController::hideFindCreateButton(bool hide) {
    if (!myTableView_ || !buttonFindCreate_) return;
    const auto table = myTableView_->frame();
    myTableView_->setFrame(
        {table.x(), table.y(), table.width(), viewHeight() - table.y() - (hide ? 0 : kAddChannelStripHeight)});
    buttonFindCreate_->hidden = hide;
}

void ChannelViewController::showStatusHeader() {
    StatusHeaderSlide::Steps steps;
    steps.table = myTableView_;
    steps.bottomRoom = kFooterOffset;
    const std::weak_ptr<ChannelViewController> weak = self();
    const bool followed = statusSlide_.follow(viewHeight(), steps, [weak] {
        if (auto screen = weak.lock()) screen->showStatusHeader();
    });
    if (followed && Tovik::getClient()->signedIn()) setNavigationButtons();
}

// ===== Scrolling =====

void ChannelViewController::scrollViewDidScroll(kit::ui::ScrollView& scrollView) {
    if (!transparentHeader_ || !transparentFooter_) return;
    if (statusHeader() && !statusHeader()->hidden) {
        transparentHeader_->hidden = true;
        transparentFooter_->hidden = true;
        return;
    }
    const double offset = scrollView.contentOffset().y;
    if (offset > 0) {
        transparentHeader_->hidden = false;
        transparentFooter_->hidden = scrollView.showsContentEnd();
    } else {
        transparentHeader_->hidden = true;
    }
}

void ChannelViewController::scrollViewDidEndDragging(kit::ui::ScrollView& scrollView, bool willDecelerate) {
    if (!willDecelerate) lastTableContentOffset_ = static_cast<float>(scrollView.contentOffset().y);
}

// ===== Events =====

void ChannelViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const auto& client = Tovik::getClient();
    switch (event->type()) {
        case EVENT_SIGN_IN_STARTED:
        case EVENT_SIGN_IN_FAILED:
            showStatusHeader();
            setNavigationButtons();
            break;
        case EVENT_SIGN_IN_COMPLETED:
            navigationItem()->title = title = SystemHelper::localize("title_channels");
            showStatusHeader();
            setNavigationButtons();
            if (client->username() != currentUser_) {
                if (myTableView_) myTableView_->setContentOffset({0, 0}, false);
                currentUser_ = client->username();
            }
            if (active()) updateContactList();
            break;
        case EVENT_ERROR: {
            const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event);
            const int code = event->errorCode();
            TLOG_ERROR("[CHVC]: Error Event[{}] {}", code, error ? error->errorMessage() : std::string());
            showStatusHeader();
            setNavigationButtons();
            stopAnimationReceiving();
            const auto navigation = navigationController();
            if ((code == CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE || code == CLIENT_ERROR_BANNED) && navigation &&
                !std::dynamic_pointer_cast<ChannelViewController>(navigation->topViewController()))
                navigation->popToRootViewControllerAnimated(true);
            if (code == CLIENT_ERROR_INVALID_PASSWORD) {
                channelAction_.reset();
                reloadData();
            }
            break;
        }
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_ONLINE_STATUS_CHANGED:
        case EVENT_CHANNEL_USER_INVITE:
            if (active()) updateContactList();
            break;
        case EVENT_SIGN_OUT_STARTED:
            showStatusHeader();
            stopAnimationReceiving();
            setNavigationButtons();
            break;
        case EVENT_SIGN_OUT_COMPLETED: {
            std::lock_guard<std::mutex> hold(screenSync_);
            showStatusHeader();
            setNavigationButtons();
            updateContactList();
            stopAnimationReceiving();
            stopEditing();
            break;
        }
        case EVENT_KICKED: {
            std::lock_guard<std::mutex> hold(screenSync_);
            TLOG_INFO("[CHVC]onEvent: Kicked");
            stopAnimationReceiving();
            stopEditing();
            updateContactList();
            break;
        }
        case EVENT_MESSAGE_STATE_CHANGED:
            if (active()) {
                updateConnectionActivity();
                onMessageStateChanged();
                reloadData();
            }
            break;
        case EVENT_CHANNEL_ADDED:
            if (!active()) break;
            if (const auto invitation = channelInviteAdd_) {
                const std::string name = invitation->channelName();
                client->connectChannel(name, invitation->passwordHash().value_or(""), true);
                if (const auto channel = Tovik::getContactList()->getChannel(name)) talkToContact(channel, true);
                channelInviteAdd_.reset();
            } else {
                updateContactList();
            }
            break;
        case EVENT_NOTIFICATION:
            if (active()) {
                updateBadge();
                updateContactList();
            }
            break;
        case EVENT_APP_VISIBILITY_CHANGED:
            TLOG_INFO("[CHVC] App visibility changed");
            if (!client->background()) {
                navigationItem()->title = title = SystemHelper::localize("title_channels");
                showStatusHeader();
                updateContactList();
                setNavigationButtons();
            }
            break;
        case EVENT_TOAST: {
            const auto toast = std::dynamic_pointer_cast<const ToastEvent>(event);
            const int kind = toast ? toast->toastType() : 0;
            if (!active() || !channelAction_ || !channelAction_->channel ||
                (kind != ToastEvent::TT_BLOCKED_IN_CHANNEL && kind != ToastEvent::TT_CHANNEL_FULL &&
                 kind != ToastEvent::TT_TEXT_16) ||
                toast->subject() != channelAction_->channel->name().value_or(""))
                break;
            TLOG_INFO("[CHVC]: Channel {} Blocked or Full", toast->subject());
            channelAction_.reset();
            reloadData();
            break;
        }
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (active()) {
                updateConnectionActivity();
                reloadData();
                updateBadge();
            }
            break;
        case INVALID_CHANNEL_PASSWORD:
            if (active()) {
                // The prompt serves the refused channel the event names: accepting it
                // connects that channel as a prompt from its row does.
                channelAction_.reset();
                const auto refused = std::dynamic_pointer_cast<const ObjectEvent>(event);
                const std::any object = refused ? refused->object() : std::any();
                const auto* name = std::any_cast<std::string>(&object);
                if (const auto channel = name ? Tovik::getContactList()->getChannel(*name) : nullptr) {
                    channelAction_ = ChannelItem::initWithChannel(channel, true);
                    getPasswordForChannel();
                    if (!alertPrompt_) channelAction_.reset();
                }
                reloadData();
            }
            break;
        case EVENT_PROFILELIST_UPATED:
            if (active() && holdsChannelProfile(*event)) updateContactList();
            break;
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            reloadData();
            break;
        case EVENT_CONTACTS_CHANGED: {
            const auto change = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
            if (!active() || !change || !change->containsContactType(ContactTypeChannel)) break;
            if (Version::isMesh() && TovikConfig::get()->sortChannelsByStatus()) {
                updateContactList();
            } else {
                updateConnectionActivity();
                reloadData();
            }
            break;
        }
        case EVENT_VERIFIED_PHONE_REQUIRED:
            if (channelAction_) {
                verifyPhoneNumberForChannel(channelAction_->channel);
                channelAction_.reset();
                reloadData();
            }
            break;
        default: break;
    }
    TovikViewController::onEvent(event);
}

}  // namespace tovik
