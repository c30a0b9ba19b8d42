// The history screen's life cycle, its look and the hub's events.
#include "ui/history/HistoryExViewController.h"

#include <any>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "foundation/QueueRunner.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TabBarController.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

// Compared with the error code of EVENT_ERROR in onEvent(). Errors with another code leave the
// channel flags as they are.
constexpr int kChannelNotFound = 53;
// Height of the footer and side of its square buttons; the table stops this far above the bottom
// of the view.
constexpr double kToolbarHeight = 44;
constexpr double kHeaderHeight = 80;
// Toast kinds that change the channel's power state.
enum ToastKind { ToastChannelFull = 2, ToastBlockedFromChannel = 3, ToastChannelClosed = 16 };

// An absent contact and a contact without a name both give an empty string, so callers can compare
// and look up without a null test.
std::string nameOf(const std::shared_ptr<Contact>& contact) { return contact ? contact->name().value_or("") : ""; }

}  // namespace

HistoryExViewController::HistoryExViewController() = default;

// The view may never have loaded, so the table, the timers, the player and the queue are each
// tested. The table is unhooked first, so it cannot ask a half-destroyed screen for rows.
HistoryExViewController::~HistoryExViewController() {
    if (tableHistory_) {
        tableHistory_->dataSource.reset();
        tableHistory_->setDelegate(nullptr);
    }
    for (const auto& timer : {refreshTimer_, activationTimer_})
        if (timer) timer->invalidate();
    // A screen dropped while visible still lets its player go on its queue.
    if (player_ && runner_) {
        // The block holds its own reference to the player and touches no member of the screen
        // being destroyed. The delegate goes before the close, so that closing reports to nobody.
        auto player = player_;
        runner_->runSync([player] {
            player->setDelegate({});
            player->close();
        });
    }
}

std::shared_ptr<HistoryExViewController> HistoryExViewController::initWithContact(
    const std::shared_ptr<Contact>& contact) {
    // The screen must be owned by a shared pointer from the start, because self() and the posted
    // blocks rely on it. reloadChannel() runs before the view loads, since viewDidLoad() reads the
    // trendingChannel_ flag it may set.
    auto screen = std::make_shared<HistoryExViewController>();
    screen->contact_ = contact;
    screen->reloadChannel();
    return screen;
}

// Needs a living shared owner, so it cannot be used in the constructor or the destructor, where
// shared_from_this() throws.
std::shared_ptr<HistoryExViewController> HistoryExViewController::self() {
    return std::dynamic_pointer_cast<HistoryExViewController>(shared_from_this());
}

// The queue holds only a weak reference, so a waiting block does not keep a closed screen alive.
// Once the block starts, the locked pointer keeps the screen alive until it returns.
void HistoryExViewController::onMain(std::function<void(HistoryExViewController&)> block) {
    kit::DispatchQueue::main()->async([weak = weak_from_this(), block = std::move(block)] {
        if (auto screen = std::dynamic_pointer_cast<HistoryExViewController>(weak.lock())) block(*screen);
    });
}

// The caller gets no handle to cancel the block. It can run after the screen has disappeared but
// still exists, so the block must check whatever state it depends on.
void HistoryExViewController::onMainAfter(double seconds, std::function<void(HistoryExViewController&)> block) {
    kit::DispatchQueue::main()->after(seconds, [weak = weak_from_this(), block = std::move(block)] {
        if (auto screen = std::dynamic_pointer_cast<HistoryExViewController>(weak.lock())) block(*screen);
    });
}

// Users and conversations keep the object they came with. For channels the contact list is asked
// first and the trending list second; when neither knows the name, contact_ stays unchanged.
void HistoryExViewController::reloadChannel() {
    if (!contact_ || (contact_->cType() != ContactTypeChannel && contact_->cType() != ContactTypeGroupChannel)) return;
    const auto list = Tovik::getContactList();
    if (!list) return;
    const std::string name = nameOf(contact_);
    if (auto listed = list->getChannel(name)) {
        contact_ = listed;
    } else if (auto trending = list->getTrendingChannel(name)) {
        contact_ = trending;
        trendingChannel_ = true;
    }
}

void HistoryExViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    title = SystemHelper::localize("details_history");
    // Made before the first appearance, which builds the player on this queue. playerSpeed() and
    // the destructor test for null because they can run on a screen whose view never loaded.
    runner_ = std::make_unique<QueueRunner>("HistoryView");
    HistoryTableViewCell::registerNib();
    VoteTableViewCell::registerNib();
    firstTime_ = true;
    savePosition_ = false;
    if (trendingChannel_) fromTrendingList = false;

    // The parts are laid out on a screen-sized view and follow it when its container
    // sizes it.
    if (view()->frame().width() <= 0 || view()->frame().height() <= 0) view()->setFrame(kit::Screen::bounds());
    // The frames below are derived from this size and then stretched by their masks. With a height
    // of 480 the table covers 0 to 436, the separator sits at 435 over the table's last line, and
    // the footer runs from 436 to 480.
    const double w = view()->frame().width();
    const double h = view()->frame().height();
    view()->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableHistory_ = std::make_shared<kit::ui::TableView>();
    tableHistory_->setFrame({0, 0, w, h - kToolbarHeight});
    tableHistory_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableHistory_->dataSource = self();
    tableHistory_->setDelegate(self());
    tableHistory_->accessibilityIdentifier = "history_table";
    auto swipeLeft = std::make_shared<kit::ui::SwipeGestureRecognizer>();
    swipeLeft->direction = kit::ui::SwipeGestureRecognizer::Left;
    // This handler and the button handlers below capture a bare this. A shared pointer would close
    // a ring from the screen through its control and handler back to the screen, which would then
    // never be freed.
    swipeLeft->addTarget([this](kit::ui::GestureRecognizer& recognizer) { handleSwipeLeft(recognizer); });
    tableHistory_->addGestureRecognizer(swipeLeft);
    view()->addSubview(tableHistory_);
    imageSeparator_ = std::make_shared<kit::ui::ImageView>();
    imageSeparator_->setFrame({0, h - kToolbarHeight - 1, w, 1});
    imageSeparator_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleTopMargin;
    view()->addSubview(imageSeparator_);
    viewFooter_ = std::make_shared<kit::ui::View>();
    viewFooter_->setFrame({0, h - kToolbarHeight, w, kToolbarHeight});
    viewFooter_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleTopMargin;
    view()->addSubview(viewFooter_);
    const std::pair<std::shared_ptr<kit::ui::Button>, const char*> buttons[] = {
        {buttonShare, "history_share"}, {buttonPrevious, "history_previous"}, {buttonSpeed, "history_speed"},
        {buttonPlayPause, "history_play"}, {buttonNext, "history_next"}, {buttonDelete, "history_delete"}};
    for (const auto& [button, identifier] : buttons) {
        // Only the size counts here. The buttons all sit at x 0 until layOutToolbar(), reached
        // through updateThemeDetails() below, spreads them out.
        button->setFrame({0, 0, kToolbarHeight, kToolbarHeight});
        button->accessibilityIdentifier = identifier;
        viewFooter_->addSubview(button);
    }
    buttonPlayPause->addTarget([this] { playPauseButtonPressed(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonNext->addTarget([this] { nextButtonPressed(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonPrevious->addTarget([this] { previousButtonPressed(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonSpeed->addTarget([this] { speedButtonPressed(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonDelete->addTarget([this] { deleteButtonPressed(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonShare->addTarget([this] { shareButtonPressed(); }, kit::ui::ControlEvent::TouchUpInside);

    // -1 stands for no row; isValidRow() rejects it, so it can never index arrayItems_.
    activeRow_ = -1;
    voteRow_ = -1;
    autoScroll_ = true;
    autoPlay_ = true;
    validHistory_ = false;
    updatesEnabled_ = true;
    buttonPlayPause->accessibilityLabel = SystemHelper::localize("label_play");
    buttonNext->accessibilityLabel = SystemHelper::localize("label_next");
    buttonPrevious->accessibilityLabel = SystemHelper::localize("label_previous");

    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, w, kHeaderHeight});
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    labelTableHeader_->setFrame({4, 0, w - 8, kHeaderHeight});
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    tableHeader_->addSubview(labelTableHeader_);
    tableHistory_->tableHeaderView = tableHeader_;
    // Has to follow the creation of the table, separator, footer, header and header label, which
    // it uses without null tests.
    updateThemeDetails();
    setRightBarButton();
    setActiveTab();
}

// Without a tab bar controller the screen does not count as a lone tab: it takes the preloading
// branch, and hideBottomBar alone decides whether the bar hides.
void HistoryExViewController::setActiveTab() {
    const auto tabs = tabBarController();
    const bool lone = tabs && tabs->viewControllers().size() == 1;
    if (lone) {
        tabs->tabBar()->hidden = true;
    } else {
        SystemHelper::preloadViews(*this);
    }
    // Read by the tab bar controller whenever its stack changes.
    hidesBottomBarWhenPushed = lone || hideBottomBar;
}

// Runs on load, on each appearance and on a theme change. The two shading strips are tested
// because viewDidAppear() makes them, which is later than the first calls.
void HistoryExViewController::updateThemeDetails() {
    imageSeparator_->image = ThemeSettings::imageNamed("line_separator.png");
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    viewFooter_->backgroundColor = ThemeSettings::getHistoryMenuBackgroundColor();
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    if (transparentHeader_) transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
    if (transparentFooter_) transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
    tableHistory_->backgroundColor = ThemeSettings::getTableBackgroundColor();
    tableHistory_->separatorColor = ThemeSettings::getTableSeparatorColor();
    // The speed button is left out because it gets no picture here; viewWillAppear() sets it
    // through updateSpeedButton(). The loop puts the play picture on the play/pause button even
    // during playback, so updateControls() has to come after it.
    const std::pair<std::shared_ptr<kit::ui::Button>, const char*> images[] = {
        {buttonNext, "history_next.png"},   {buttonPrevious, "history_prev.png"}, {buttonPlayPause, "history_play.png"},
        {buttonDelete, "history_trash.png"}, {buttonShare, "history_share.png"}};
    for (const auto& [button, image] : images)
        button->setImage(ThemeSettings::imageNamed(image), kit::ui::ControlState::Normal);
    layOutToolbar();
    updateControls();
}

// Share, previous, speed, play/pause, next and delete from left to right, the gaps
// between them equal.
void HistoryExViewController::layOutToolbar() {
    // With six buttons of 44 on a screen 320 wide, the widths add up to 264 and the five gaps are
    // 56 / 5 = 11.2 each. The buttons start at 0, 55.2, 110.4 and so on to 276, and the last ends
    // at 320. Each takes the share button's size and y, so the sum only fits while all widths are
    // equal.
    const std::shared_ptr<kit::ui::Button> order[] = {buttonShare, buttonPrevious, buttonSpeed,
                                                      buttonPlayPause, buttonNext, buttonDelete};
    double widths = 0;
    for (const auto& button : order) widths += button->frame().width();
    const kit::Rect share = buttonShare->frame();
    const double gap = (kit::Screen::bounds().width() - widths) / 5;
    double x = 0;
    for (const auto& button : order) {
        button->setFrame({x, share.y(), share.width(), share.height()});
        x += share.width() + gap;
    }
}

void HistoryExViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    // savePosition_ tells a return that keeps its place from a fresh opening. A fresh opening
    // forgets the active row and both remembered items and asks for the short first load. The flag
    // is cleared below, so it counts for one appearance only and must be set again before the next
    // departure that should keep the place.
    preloadingHistory_ = !savePosition_;
    if (!savePosition_) {
        activeRow_ = -1;
        savedHistoryItem_.reset();
        selectedHistoryItem_.reset();
    }
    savePosition_ = false;
    enableUpdates(true);
    updateThemeDetails();
    const int speed = TovikConfig::get()->historyPlaybackSpeed();
    // viewWillDisappear() closes and drops the player, so each appearance builds a new one. The
    // call waits for the block, so the block may use this, and player_ is set when the lines below
    // run.
    runner_->runSync([this, speed] {
        player_ = std::make_shared<HistoryPlayer>(Tovik::getClient());
        player_->setDelegate(std::static_pointer_cast<HistoryPlayerDelegate>(self()));
        player_->setSpeed(speed);
    });
    updateSpeedButton(speed);
    const auto config = TovikConfig::get();
    // The first setting stops sharing for every contact, the second only for users. With just the
    // second one set, a channel's history can still be shared.
    sharingDisabled_ = config->disableSharing() ||
                       (config->disablePrivateSharing() && contact_ && contact_->cType() == ContactTypeUser);
    // A user's name stays out of the page path: a user, or no contact, gives "/Talk/User/History",
    // while a channel named News gives "/Talk/News/History".
    const bool user = !contact_ || contact_->cType() == ContactTypeUser;
    AnalyticsTrackerImpl::get().trackPageView("/Talk/" + (user ? std::string("User") : nameOf(contact_)) + "/History");
    if (const auto tabs = tabBarController()) tabs->title = SystemHelper::localize("details_history");
    Tovik::setVisibleScreen(kVisibleScreenCode);
    // Comes before the tab, badge and title lines, so that they work on the listed object and not
    // on the one it replaces.
    if (Version::isMesh()) reloadChannel();
    if (contact_) contact_->setLastActiveTab(3);
    setHistoryBadge();
    if (contact_) navigationItem()->title = contact_->displayName();
    // viewDidLoad() sets the flag, so the channel's users are requested on the first appearance
    // and not again on a return.
    if (firstTime_) {
        getChannelUsers();
        firstTime_ = false;
    }
    // Hidden but still in the footer: layOutToolbar() counts its width and copies its frame, so
    // the other buttons keep their places.
    buttonShare->hidden = Version::isMesh();
    setLeftBarButton();
    setRightBarButton();
    setDeleteHistoryButton();
}

void HistoryExViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    if (!labelPending_) labelPending_ = SystemHelper::createBadgeLabel();
    const double w = kit::Screen::bounds().width();
    // Top of a strip 5 high that ends at the table's lower edge: a table from 0 to 436 puts it at
    // 431. It is worked out on each appearance because the table is resized with its view.
    const double footerLine = tableHistory_->frame().y() + tableHistory_->frame().height() - 5;
    if (!transparentHeader_) {
        transparentHeader_ = std::make_shared<kit::ui::ImageView>();
        transparentHeader_->setFrame({0, 0, w, 5});
        transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
        transparentHeader_->hidden = true;
        view()->addSubview(transparentHeader_);
        transparentFooter_ = std::make_shared<kit::ui::ImageView>();
        transparentFooter_->setFrame({0, footerLine, w, 5});
        transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
        view()->addSubview(transparentFooter_);
    } else {
        transparentFooter_->setFrame({0, footerLine, w, 5});
    }
    showPendingCount();
}

void HistoryExViewController::viewWillDisappear(bool animated) {
    TovikViewController::viewWillDisappear(animated);
    if (const auto& engine = Tovik::getClient()->getMessageManager())
        engine->enableMessagePlayback(PlaybackDisableHistoryOpened);
    validHistory_ = false;
    autoPlay_ = false;
    startOnItsWay_ = false;
    stopRefreshTimer();
    // Must be read before the player is closed. Afterwards playerSpeed() would answer 1000, and
    // that would be saved over the speed the user chose.
    const int speed = playerSpeed();
    // The delegate is detached before the close, so the close itself brings no report. The call
    // waits, so the player is gone before the rest of the departure goes on.
    runner_->runSync([this] {
        if (!player_) return;
        player_->setDelegate({});
        player_->close();
        player_.reset();
    });
    // An unchanged speed causes no save. A changed one is set at once, so the next appearance
    // reads it, while the saving runs on a background queue and does not hold up the transition.
    if (speed != TovikConfig::get()->historyPlaybackSpeed()) {
        TovikConfig::get()->setHistoryPlaybackSpeed(speed);
        kit::DispatchQueue::global(kit::DispatchQueue::Priority::Background)->async([] {
            TovikConfig::get()->saveConfig();
        });
    }
    // Only taken off its parent. The label itself is kept for viewDidAppear(), which makes one
    // just the first time and then calls showPendingCount().
    if (labelPending_) labelPending_->removeFromSuperview();
    saveActiveItem();
    powerButtonPressed_ = false;
}

// The block writes to a local by reference, which works only because runSync() returns after the
// block has finished.
int HistoryExViewController::playerSpeed() {
    int speed = 1000;
    if (runner_)
        runner_->runSync([this, &speed] {
            if (player_) speed = player_->speed();
        });
    return speed;
}

// The background state is read once, so a single event is handled under one answer throughout.
// Several updates noted in updatesPending_ while in the background lead to one refresh when the
// application becomes visible.
void HistoryExViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const auto client = Tovik::getClient();
    const bool background = client->background();
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED:
        case EVENT_SIGN_OUT_COMPLETED:
            // Signing in or out can leave the screen with an object the contact list no longer
            // holds, so it is looked up again by name and type. If the list has no match, the old
            // object stays.
            if (contact_)
                if (auto listed = client->getContactList()->getContact(nameOf(contact_), contact_->cType()))
                    contact_ = listed;
            onMessageStateChanged();
            refreshHistory();
            setRightBarButton();
            break;
        case EVENT_ERROR:
            if (event->errorCode() == kChannelNotFound) {
                channelConnected_ = false;
                powerButtonPressed_ = false;
                setRightBarButton();
            }
            break;
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_PROFILELIST_UPATED:
            if (background) break;
            if (Version::isMesh()) reloadChannel();
            setRightBarButton();
            reloadTable();
            break;
        case EVENT_MESSAGE_STATE_CHANGED:
            if (background) {
                updatesPending_ = true;
            } else {
                onMessageStateChanged();
            }
            break;
        case EVENT_APP_VISIBILITY_CHANGED:
            if (!background && updatesPending_) {
                // Cleared before the refresh, so an update noted while the refresh runs is kept
                // for the next return.
                updatesPending_ = false;
                onMessageStateChanged();
                refreshHistory();
            }
            break;
        case EVENT_SAVE_SETTINGS: setDeleteHistoryButton(); break;
        case EVENT_TOAST: {
            const auto* toast = dynamic_cast<const ToastEvent*>(event.get());
            // Names are compared without regard to case, and toasts about other contacts change no
            // flags. The right bar button is rebuilt after the test in either case.
            if (toast && contact_ && text::equalsIgnoreCase(toast->subject(), nameOf(contact_))) {
                switch (toast->toastType()) {
                    case ToastBlockedFromChannel: talkToChannel(); break;
                    case ToastChannelFull:
                        // Only a listed channel loses its connected state here; for a trending
                        // channel that is not in the list, both flags stay as they are.
                        if (client->getContactList()->getChannel(nameOf(contact_))) {
                            channelConnected_ = false;
                            powerButtonPressed_ = false;
                        }
                        break;
                    case ToastChannelClosed:
                        channelConnected_ = false;
                        powerButtonPressed_ = false;
                        break;
                    default: break;
                }
            }
            setRightBarButton();
            break;
        }
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (background) {
                updatesPending_ = true;
            } else {
                setHistoryBadge();
                showPendingCount();
            }
            break;
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            reloadTable();
            break;
        case EVENT_LOCAL_CHANNEL_CONNECTED: setRightBarButton(); break;
        case EVENT_HISTORY_FLAGS_CHANGED:
        case EVENT_VOTE: reloadTable(); break;
        case EVENT_HISTORY_CHANGED:
            // When signed out, a change is only noted even with the application in front;
            // EVENT_SIGN_IN_COMPLETED refreshes the list.
            if (background || !client->signedIn()) {
                updatesPending_ = true;
            } else if (const auto* changed = dynamic_cast<const HistoryChangedEvent*>(event.get())) {
                onHistoryChanged(*changed);
            }
            break;
        case EVENT_CONTACTS_CHANGED: {
            const auto* changed = dynamic_cast<const ContactChangeEvent*>(event.get());
            if (changed && contact_ && contact_->cType() != ContactTypeUser && changed->containsContact(contact_) &&
                !background)
                setRightBarButton();
            break;
        }
        case EVENT_CONVERSATION_RENAMED: {
            // The data is kept in a local because any_cast on its address returns a pointer into
            // it. This form gives null when the stored type is not exactly this shared pointer,
            // where the value form would throw.
            const auto data = event->eventData();
            const auto* conversation = std::any_cast<std::shared_ptr<Conversation>>(&data);
            // The match is made on name() and the title takes displayName(), the text a rename is
            // meant to change.
            if (conversation && *conversation && contact_ && (*conversation)->name() == contact_->name())
                navigationItem()->title = (*conversation)->displayName();
            break;
        }
        case EVENT_VERIFIED_PHONE_REQUIRED:
            // The cast gives null for an absent contact or one that is not a Channel, and then
            // nothing happens. Otherwise the flag and the button take the channel's real state
            // before the user is asked to verify a number.
            if (auto channel = std::dynamic_pointer_cast<Channel>(contact_)) {
                channelConnected_ = channel->isOnline();
                setRightBarButton();
                verifyPhoneNumberForChannel(channel);
            }
            break;
        default: break;
    }
}

}  // namespace tovik
