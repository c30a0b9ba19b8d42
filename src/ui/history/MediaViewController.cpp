/*
 * Shows a contact's pictures as pages stacked in one vertical scroll view, keeping the page in
 * view and its neighbours built. getHistory fills media_ from the single message the viewer was
 * opened with or from the contact's history, and viewControllers_ runs parallel to it, one slot
 * per entry, null where no page is built. Scrolling, picture events and visual changes lead to
 * reloadData, which marks the entry read and moves that window of pages. Both lists change under
 * mediaLock_, which nested calls take again, so it has to be recursive. Leaving sets
 * returningToDelegate_, which stops a second close.
 */
#include "ui/history/MediaViewController.h"

#include <cmath>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemMedia.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/VolumeButtons.h"
#include "media/ImageMessage.h"
#include "media/ImageMessageFlags.h"
#include "ui/talk/TalkViewController.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

using kit::Rect;

template <class T>
std::shared_ptr<T> make(Rect frame) {
    auto view = std::make_shared<T>();
    view->setFrame(frame);
    return view;
}

double statusBarHeight() { return kit::ui::StatusBar::frame().height(); }

}  // namespace

// ---- Opening ----------------------------------------------------------------------------------

std::shared_ptr<Contact> MediaViewController::listedContact(const std::shared_ptr<Contact>& contact,
                                                            bool conversationClone, const char* errorLine) {
    // A null contact gives null. Otherwise the contact list's own object is preferred to the
    // caller's, so that the pending count and last active tab are changed on that one. The lookup
    // needs both name and type.
    if (!contact) return nullptr;
    const std::string name = contact->name().value_or("");
    const auto contacts = Tovik::getContactList();
    if (auto listed = contacts ? contacts->getContact(name, contact->cType()) : nullptr) return listed;
    TLOG_ERROR("{} {}", errorLine, name);
    if (contact->cType() == ContactTypeUser) return User::initWithName(name);
    if (conversationClone && contact->cType() == ContactTypeConversation) return contact->clone();
    return Channel::initWithName(name);
}

std::shared_ptr<MediaViewController> MediaViewController::initWithContact(
    const std::shared_ptr<Contact>& contact, const std::shared_ptr<ImageMessage>& imageMessage) {
    // Opens in single-picture mode: with both im_ and contact_ set, getHistory builds a list of
    // one and doesn't read the history. A null message leaves im_ null and startupGuid_ empty, so
    // the viewer lists the history and opens on its last picture.
    auto viewer = std::make_shared<MediaViewController>();
    viewer->im_ = imageMessage;
    viewer->contact_ =
        listedContact(contact, false, "[MVC]->initWithContactIm contact list did not contain entry for");
    viewer->startupGuid_ = imageMessage ? imageMessage->messageGuid() : std::string();
    viewer->hidesBottomBarWhenPushed = true;
    return viewer;
}

std::shared_ptr<MediaViewController> MediaViewController::initWithContact(const std::shared_ptr<Contact>& contact,
                                                                          const std::string& mediaGuid) {
    auto viewer = std::make_shared<MediaViewController>();
    viewer->contact_ =
        listedContact(contact, true, "[MVC]->initWithContactMg contact list did not contain entry for");
    viewer->startupGuid_ = mediaGuid;
    viewer->hidesBottomBarWhenPushed = true;
    return viewer;
}

// The alert loses its delegate before it is dismissed, so that the dismissal with button 0 isn't
// reported to a viewer being destroyed. The volume observer is removed here too, for a viewer that
// goes without viewWillDisappear having run.
MediaViewController::~MediaViewController() {
    if (myScrollView) myScrollView->delegate.reset();
    if (viewChoiceSelection) viewChoiceSelection->setDelegate({});
    if (actionSheet_) actionSheet_->delegate.reset();
    if (singleTap_) singleTap_->delegate.reset();
    if (currentAlertView_) {
        currentAlertView_->delegate.reset();
        if (currentAlertView_->isVisible()) currentAlertView_->dismissWithClickedButtonIndex(0, false);
    }
    if (volumeObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(*volumeObserver_);
}

std::shared_ptr<MediaViewController> MediaViewController::self() {
    return std::static_pointer_cast<MediaViewController>(shared_from_this());
}

// ---- Views ----------------------------------------------------------------------------------------

void MediaViewController::loadView() {
    const Rect screen = kit::Screen::bounds();
    const double width = screen.width();
    view_ = make<kit::ui::View>({0, 0, width, screen.height()});
    // The screen's height less the status bar is the same sum viewDidLoad puts in pageHeightCalc_,
    // so that one page of scrolling equals one page of offset. A 568 screen with a 20 bar gives
    // 548.
    myScrollView = make<kit::ui::ScrollView>({0, 0, width, screen.height() - statusBarHeight()});
    myScrollView->accessibilityIdentifier = "media_pages";
    viewNavigation = make<kit::ui::View>({0, 0, width, kBarHeight});
    buttonBack = make<kit::ui::Button>({0, 20, 44, 44});
    labelTitle = make<kit::ui::Label>({44, 20, width - 132, 44});
    buttonCamera = make<kit::ui::Button>({width - 49, 20, 44, 44});
    imageCamera = make<kit::ui::ImageView>({width - 42, 30, 30, 24});
    buttonTalk = make<kit::ui::Button>({width - 100, 20, 44, 44});
    imageTalk = make<kit::ui::ImageView>({width - 93, 30, 30, 24});
    for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{buttonBack, labelTitle, imageCamera,
                                                                         buttonCamera, imageTalk, buttonTalk})
        viewNavigation->addSubview(part);
    viewHeader = make<kit::ui::View>({0, kBarHeight, width, 40});
    labelHeaderText = make<kit::ui::Label>({0, 10, width, 20});
    viewHeader->addSubview(labelHeaderText);
    viewTransparent = make<kit::ui::View>({0, kBarHeight, width, screen.height() - kBarHeight});
    viewChoiceSelection = make<ModeratorToolSelectionView>({0, screen.height(), width, 0});
    view_->addSubview(myScrollView);
    view_->addSubview(viewHeader);
    view_->addSubview(viewTransparent);
    view_->addSubview(viewNavigation);
}

void MediaViewController::viewDidLoad() {
    const auto normal = kit::ui::ControlState::Normal;
    labelHeaderText->text = SystemHelper::localize("header_no_media");
    labelHeaderText->textAlignment = kit::ui::TextAlignment::Center;
    auto header = viewHeader->frame();
    header.size.height = labelHeaderText->frame().height() + 20;
    viewHeader->setFrame(header);
    viewHeader->hidden = true;
    pageHeightCalc_ = kit::Screen::bounds().height() - statusBarHeight();

    view_->backgroundColor = kit::Color::blackColor();
    viewHeader->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    labelHeaderText->textColor = ThemeSettings::getTableHeaderTextColor();

    // The buttons belong to the viewer's own views, so their actions hold it weakly; a strong
    // pointer would keep viewer and buttons alive through each other. An action that fires after
    // the viewer is gone does nothing.
    std::weak_ptr<MediaViewController> weak = self();
    auto call = [weak](void (MediaViewController::*action)()) {
        return [weak, action] {
            if (auto viewer = weak.lock()) ((*viewer).*action)();
        };
    };
    navigationItem()->setLeftBarButtonItems(
        {UINavigationBarTovik::createButtonItem("back_arrow.png", call(&MediaViewController::onBackPressed))});
    navigationItem()->setRightBarButtonItems(
        {UINavigationBarTovik::createButtonItem("microphone_white.png", call(&MediaViewController::talkToChannel))});

    imageCamera->image = ThemeSettings::imageNamed("camera_w.png");
    imageTalk->image = ThemeSettings::imageNamed("microphone_w.png");
    // The bar lies dark over the pictures: its buttons are drawn white.
    buttonBack->setImage(ThemeSettings::imageNamed("back_arrow_w.png"), normal);
    viewNavigation->backgroundColor = kit::Color::white(0, 0.3);
    labelTitle->textColor = kit::Color::whiteColor();
    labelTitle->textAlignment = kit::ui::TextAlignment::Center;
    buttonCamera->accessibilityLabel = SystemHelper::localize("label_camera");
    buttonBack->accessibilityLabel = SystemHelper::localize("button_back");
    buttonTalk->accessibilityIdentifier = "media_talk";
    buttonBack->addTarget(call(&MediaViewController::onBackPressed), kit::ui::ControlEvent::TouchUpInside);
    buttonTalk->addTarget(call(&MediaViewController::onButtonTalk), kit::ui::ControlEvent::TouchUpInside);
    buttonCamera->addTarget(call(&MediaViewController::onButtonCamera), kit::ui::ControlEvent::TouchUpInside);
    const double width = kit::Screen::bounds().width();
    fmButtonCamera_ = buttonCamera->frame();
    fmButtonCamera_.origin.x = width - (fmButtonCamera_.width() + 5);
    fmButtonTalk_ = buttonTalk->frame();
    fmButtonTalk_.origin.x = width - 100;

    SystemHelper::adjustWidth(viewChoiceSelection.get());
    SystemHelper::adjustWidth(viewTransparent.get());
    // The options lie over the picture: light texts and icons on dark rows.
    viewChoiceSelection->setUseDarkTheme(true);
}

void MediaViewController::setPlatformBarHidden(bool hidden) {
    if (const auto stack = navigationController()) stack->setNavigationBarHidden(hidden, false);
}

// Works out the bar's two resting frames for the current screen width: shown at y 0 and hidden
// exactly one bar height above, so a 64 high bar hides at -64. showViewNavigation and
// hideViewNavigation compare against these, so this has to run before them.
void MediaViewController::placeBar() {
    const double width = kit::Screen::bounds().width();
    auto title = labelTitle->frame();
    title.origin.x = 44;
    title.size.width = width - 132;
    labelTitle->setFrame(title);
    fmViewNavigation_ = viewNavigation->frame();
    fmViewNavigation_.origin.y = 0;
    fmViewNavigation_.size.width = width;
    fmViewNavigationHidden_ = fmViewNavigation_;
    fmViewNavigationHidden_.origin.y -= fmViewNavigation_.height();
}

// ---- Appearance -------------------------------------------------------------------------------------

void MediaViewController::viewWillAppear(bool) {
    // Hidden here rather than at load: hiding it re-lays the stack, which would make
    // the viewer appear before its load has finished.
    setPlatformBarHidden(true);
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/MediaViewer");
    // Paired with removeListener in viewWillDisappear: a covered viewer hears no hub events and
    // catches up through getHistory when it returns.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    if (contact_) {
        contact_->setLastActiveTab(kLastActiveTab);
        title = contact_->displayName();
        labelTitle->text = title;
    }
    if (firstTime_) placeBar();
    getHistory();
    // getHistory closes the viewer through onBackPressed when it finds nothing to show, and no
    // page should be built for a screen that is leaving.
    if (returningToDelegate_) return;
    std::lock_guard lock(mediaLock_);
    if (media_.empty()) return;
    // Makes one slot per entry. loadScrollViewWithPage ignores an index without a slot, so this
    // comes first.
    if (firstTime_) initScrollView();
    loadScrollViewWithPage(0);
    if (firstTime_) {
        loadScrollViewWithPage(1);
        // With no picture asked for, the viewer opens on the last, which is the newest: 5 entries
        // give page 4. A guid that matches nothing leaves it on page 0, loaded above.
        if (startupGuid_.empty()) {
            gotoPage(static_cast<int>(media_.size()) - 1, false);
        } else {
            setPage(startupGuid_);
            startupGuid_.clear();
        }
    }
    setCameraImageAlpha();
}

void MediaViewController::viewDidAppear(bool) {
    // Runs once. Clearing firstTime_ also unlocks showViewNavigation and hideViewNavigation, which
    // return at once until then.
    if (firstTime_) {
        placeBar();
        firstTime_ = false;
        const double screenHeight = kit::Screen::bounds().height();
        const Rect header = viewHeader->frame();
        // Down to the screen's foot: the panel's rows rise from there, so that no strip
        // of the page (its details bar) shows under them.
        viewTransparent->setFrame({0, header.y() + header.height(), kit::Screen::bounds().width(),
                                   screenHeight - (header.y() + header.height())});
        viewTransparent->userInteractionEnabled = false;
        const Rect overlay = viewTransparent->frame();
        auto panel = viewChoiceSelection->frame();
        // One below the overlay's foot, so the panel starts out of sight: a 464 high overlay puts
        // it at 465.
        panel.origin.y = overlay.height() + 1;
        viewChoiceSelection->setFrame(panel);
        viewChoiceSelection->removeTableHeader();
        viewChoiceSelection->backgroundColor = kit::Color::clearColor();
        viewChoiceSelection->setDelegate(std::static_pointer_cast<ModeratorToolSelectionDelegate>(self()));
    }
    hookVolumeButton();
}

void MediaViewController::viewWillDisappear(bool) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    unhookVolumeButton();
}

void MediaViewController::hookVolumeButton() {
    TLOG_INFO("[MVC] hookVb: PTT Control ON");
    // Interception is switched on at each appearance, since unhookVolumeButton switches it off,
    // but the observer is added just once: a second would run onButtonCamera twice for one press.
    kit::ui::VolumeButtons::setIntercepting(true);
    if (volumeObserver_) return;
    std::weak_ptr<MediaViewController> weak = self();
    // The key is reported on the thread that saw it.
    volumeObserver_ = kit::ui::NotificationCenter::defaultCenter().addObserver(
        kit::ui::VolumeButtons::kUpPressedNotification, [weak](auto&) {
            // Moves to the main thread before touching the viewer and locks the weak pointer
            // there, as the viewer may go while the block waits.
            kit::DispatchQueue::main()->async([weak] {
                const auto viewer = weak.lock();
                if (!viewer) return;
                TLOG_INFO("[MVC] onVolumeUpButtonPressed");
                viewer->onButtonCamera();
            });
        });
}

void MediaViewController::unhookVolumeButton() {
    TLOG_INFO("[MVC] unhookVb: PTT Control OFF");
    kit::ui::VolumeButtons::setIntercepting(false);
    if (volumeObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(*volumeObserver_);
    volumeObserver_.reset();
}

// ---- The list -----------------------------------------------------------------------------------------

std::vector<std::shared_ptr<HistoryTableItem>> MediaViewController::arrayMedia() const {
    std::lock_guard lock(mediaLock_);
    return media_;
}

std::shared_ptr<MediaPageViewController> MediaViewController::pageAt(int index) const {
    std::lock_guard lock(mediaLock_);
    // Null both for an index outside the list and for a slot whose page isn't built, so callers
    // need one check.
    return index >= 0 && index < static_cast<int>(viewControllers_.size()) ? viewControllers_[index] : nullptr;
}

// Refills media_ from the message in im_ or, when that is null, from the contact's history. While
// the history is still loading, media_ keeps what it had. The bar and the header are updated
// afterwards, and an empty list closes the viewer, so callers must check media_ again before
// indexing it.
void MediaViewController::getHistory() {
    std::unique_lock lock(mediaLock_);
    const auto hub = Tovik::getClient();
    if (contact_ && im_) {
        // The latest recent entry can replace the picture the viewer holds, but only if it is for
        // the same contact and has another guid, compared without case.
        const auto row = Recents::getLastEntry();
        if (row && row->contact && contact_->isSame(row->contact) && !row->mediaGuid.empty() &&
            !text::equalsIgnoreCase(row->mediaGuid, im_->messageGuid())) {
            auto newer = std::make_shared<ImageMessage>(row->mediaGuid);
            newer->setMessageGuid(row->mediaGuid);
            newer->setContactName(row->contact->name().value_or(""));
            newer->setTimeAquired(row->date);
            newer->setContentType(TovikProtocol::contentTypeJpeg());
            newer->setDirection(row->inComing ? 1 : 0);
            newer->setAuthor(ChannelUser::initWithName(row->author));
            newer->setImage(newer->getImage());
            newer->setThumbnailImage(newer->getThumbnailImage());
            // Taken over only when both the picture and its thumbnail are there; otherwise the
            // viewer keeps the message it already has.
            if (newer->image() && newer->thumbnailImage()) im_ = newer;
        }
        auto entry = HistoryItemMedia::initWithMediaId(im_->messageGuid(), contact_->name().value_or(""));
        entry->setImageMessage(im_);
        entry->setTimeAquired(static_cast<int32_t>(im_->timeAquired()));
        entry->setTimestamp(im_->timeAquired());
        media_ = {HistoryTableItem::initWithHistoryItem(entry)};
        // The list is always one long here, so after the first pass the slot and its page are
        // kept, and a new entry reaches that page through setHim.
        if (viewControllers_.size() != media_.size()) {
            viewControllers_.resize(media_.size());
            setContentSize();
        }
    } else if (contact_) {
        const auto history = hub->getHistory();
        if (!history) {
            if (!hub->signedIn()) TLOG_ERROR("[MVC] shouldn't happen");
        } else if (!(historyLoading_ = history->isLoading())) {
            if (const auto snapshot = history->getMessages(contact_, 2147483647)) {
                const auto entries = snapshot->items() ? snapshot->items()->queue()
                                                       : std::vector<std::shared_ptr<HistoryItem>>{};
                media_.clear();
                // Walked from the back, so the queue's last entry becomes page 0. Entries that
                // aren't media are skipped: a queue of picture A, a text and picture B gives the
                // pages B, A.
                for (auto it = entries.rbegin(); it != entries.rend(); ++it)
                    if (std::dynamic_pointer_cast<HistoryItemMedia>(*it))
                        media_.push_back(HistoryTableItem::initWithHistoryItem(*it));
                updateMediaArray();
            }
        }
    }
    const bool empty = media_.empty();
    // This call's hold ends before onBackPressed may call the opener. A caller that took the lock
    // itself, such as pictureEvent, still has its own hold.
    lock.unlock();
    showViewNavigation();
    setHeader();
    if (empty) onBackPressed();
}

void MediaViewController::setHeader() { viewHeader->hidden = !media_.empty(); }

// One page height for each entry, so the scroll range follows the list: 3 pictures at 548 make
// 1644.
void MediaViewController::setContentSize() {
    myScrollView->contentSize = {myScrollView->frame().width(), pageHeightCalc_ * media_.size()};
}

void MediaViewController::initScrollView() {
    std::lock_guard lock(mediaLock_);
    // The pages' views are taken out first; emptying the slots alone would leave views in the
    // scroll view that no slot leads to.
    for (int i = 0; i < static_cast<int>(viewControllers_.size()); ++i) unloadScrollViewWithPage(i);
    viewControllers_.assign(media_.size(), nullptr);
    myScrollView->pagingEnabled = true;
    myScrollView->delegate = std::static_pointer_cast<kit::ui::ScrollViewDelegate>(self());
    setContentSize();
}

// Swaps in pages for a new media_ while staying near the same place. The page number is read first
// and then clamped: from page 4, with a list shrunk to 3 entries, page 2 is loaded. Scrolling is
// off during the swap so that a drag doesn't run over pages being replaced.
void MediaViewController::updateMediaArray() {
    std::lock_guard lock(mediaLock_);
    myScrollView->scrollEnabled = false;
    const int current = getCurrentPage();
    for (int i = 0; i < static_cast<int>(viewControllers_.size()); ++i) unloadScrollViewWithPage(i);
    viewControllers_.assign(media_.size(), nullptr);
    setContentSize();
    if (!media_.empty()) reloadData(std::clamp(current, 0, static_cast<int>(media_.size()) - 1));
    myScrollView->scrollEnabled = true;
}

// Gives the page being scrolled into, not the nearest: moving down rounds up, moving up rounds
// down. With 548 high pages, going from 548 to 600 gives page 2 (600 / 548 is 1.09), and going
// back from 1096 to 1000 gives page 1 (1.82). A pull above the top gives -1. Each call stores the
// offset, so a second call at the same place counts as moving down.
int MediaViewController::getCurrentPage() {
    const double y = myScrollView->contentOffset().y;
    const double pages = pageHeightCalc_ > 0 ? y / pageHeightCalc_ : 0;
    const int page = static_cast<int>(y >= lastY_ ? std::ceil(pages) : std::floor(pages));
    lastY_ = y;
    return page;
}

// Settles the viewer on a page: page 5 keeps 4, 5 and 6 built and unloads the others. A page
// outside the list is clamped to it.
void MediaViewController::reloadData(int page) {
    std::lock_guard lock(mediaLock_);
    if (media_.empty()) {
        TLOG_ERROR("[MVC] No data");
        return;
    }
    page = std::clamp(page, 0, static_cast<int>(media_.size()) - 1);
    // The pending count follows setMessageRead's answer, not the visit itself: it drops only on
    // true.
    if (SystemHelper::setMessageRead(media_[page]->hi) && contact_) contact_->decrementPendingMessageCount();
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
    removeOldViews(page);
}

// Builds the page on first use, or refreshes it if it is already in the scroll view. Indexes out
// of range are ignored, which lets reloadData ask for page -1 or one past the end.
void MediaViewController::loadScrollViewWithPage(int p) {
    std::lock_guard lock(mediaLock_);
    if (!inList(p) || p >= static_cast<int>(viewControllers_.size())) return;
    const auto entry = std::dynamic_pointer_cast<HistoryItemMedia>(media_[p]->hi);
    auto& slot = viewControllers_[p];
    if (!slot) {
        slot = MediaPageViewController::initWithHistoryItem(entry, contact_);
        slot->delegate = std::static_pointer_cast<MediaPageViewControllerDelegate>(self());
    }
    const auto page = slot;
    // Without a history, the same slot can come to stand for a newer picture that getHistory took
    // over, so the page gets the current entry before it refreshes.
    if (!Tovik::getClient()->isHistoryAvailable()) page->setHim(entry);
    if (page->view()->superview() == myScrollView) {
        page->showViewDetails();
        page->refresh();
    } else {
        page->view()->setFrame({0, p * pageHeightCalc_, myScrollView->frame().width(), myScrollView->frame().height()});
        // Entering the shown scroll view tells the page it appears.
        myScrollView->addSubview(page->view());
        page->showViewDetails(true);
        page->refresh();
        std::weak_ptr<MediaViewController> weak = self();
        // The details are asked for once more after a delay. The block carries the index and not
        // the page, so a page unloaded meanwhile is left alone and one rebuilt in that slot gets
        // the call instead.
        kit::DispatchQueue::main()->after(kPageDetailsDelaySeconds, [weak, p] {
            if (const auto viewer = weak.lock()) viewer->reloadDataPage(p);
        });
    }
    showViewNavigation();
}

void MediaViewController::reloadDataPage(int page) {
    if (const auto shown = pageAt(page)) shown->showViewDetails();
}

void MediaViewController::unloadScrollViewWithPage(int p) {
    std::lock_guard lock(mediaLock_);
    if (p < 0 || p >= static_cast<int>(viewControllers_.size())) return;
    auto& slot = viewControllers_[p];
    if (!slot || !slot->isViewLoaded() || slot->view()->superview() != myScrollView) return;
    const auto page = slot;
    // The slot is emptied before the view leaves, so that nothing called on the way out finds the
    // page through pageAt. The delegate goes last, so the page can still reach the viewer while it
    // disappears.
    slot = nullptr;
    page->view()->removeFromSuperview();
    page->delegate.reset();
}

void MediaViewController::removeOldViews(int page) {
    std::lock_guard lock(mediaLock_);
    for (int i = 0; i < static_cast<int>(viewControllers_.size()); ++i)
        if (i < page - 1 || i > page + 1) unloadScrollViewWithPage(i);
}

// The pages are built before the offset moves, so the scroll lands on a loaded one. Only
// reloadData clamps the page; the offset uses it as given.
void MediaViewController::gotoPage(int page, bool animated) {
    std::lock_guard lock(mediaLock_);
    reloadData(page);
    myScrollView->setContentOffset({0, page * pageHeightCalc_}, animated);
}

// Guids are compared without case, and no match leaves the viewer where it is.
void MediaViewController::setPage(const std::string& mediaGuid) {
    std::lock_guard lock(mediaLock_);
    for (size_t i = 0; i < media_.size(); ++i) {
        const auto entry = std::dynamic_pointer_cast<HistoryItemMedia>(media_[i]->hi);
        if (entry && text::equalsIgnoreCase(entry->mediaGuid(), mediaGuid)) {
            gotoPage(static_cast<int>(i), false);
            return;
        }
    }
}

// ---- Scrolling --------------------------------------------------------------------------------------------

void MediaViewController::scrollViewWillBeginDragging(kit::ui::ScrollView&) { isScrolling_ = true; }

void MediaViewController::scrollViewDidEndDragging(kit::ui::ScrollView&, bool willDecelerate) {
    // A release that still glides leaves isScrolling_ set, and while it is set
    // mediaPageViewController refuses a page's wish to hide its details.
    if (!willDecelerate) isScrolling_ = false;
}

void MediaViewController::scrollViewDidScroll(kit::ui::ScrollView&) {
    std::lock_guard lock(mediaLock_);
    const int page = getCurrentPage();
    if (inList(page)) {
        setContentSize();
        if (page != previousPage_) reloadData(page);
        previousPage_ = page;
    } else if (page != -1) {
        // Past the end, the last page is loaded once and previousPage_ keeps that from repeating.
        // With 3 pictures at 548, moving from 1096 to 1120 gives page 3 (2.04 rounded up), so page
        // 2 is loaded unless it was the previous one. The -1 of a pull above the first picture
        // does nothing.
        setContentSize();
        const int last = static_cast<int>(media_.size()) - 1;
        if (!media_.empty() && previousPage_ != last) {
            reloadData(last);
            previousPage_ = last;
        }
    }
}

// ---- Page actions and the author's profile ------------------------------------------------------------------

bool MediaViewController::mediaPageViewController(MediaPageViewController& page, int action) {
    // The answer matters to a page that wants to hide its details: false tells it to leave them as
    // they are. The bar is shown and hidden along with the details, so that the two move together.
    switch (action) {
        case kMediaPageOptions:
            showHideChoice(false);
            return true;
        case kMediaPageOwner: {
            showHideChoice(true);
            const auto entry = page.him();
            if (!entry) return true;
            const auto author = entry->author();
            const std::string name =
                entry->isChannel() ? (author ? author->name() : std::string()) : entry->contactName().value_or("");
            const auto contacts = Tovik::getContactList();
            std::shared_ptr<Contact> user = contacts ? contacts->getUser(name) : nullptr;
            if (!user) {
                // A sender the contact list doesn't know still gets a profile, made from the name
                // alone and marked as not authorized.
                auto stranger = User::initWithName(name);
                stranger->setAuthorized(false);
                user = stranger;
            }
            showSelectedUser(user);
            return true;
        }
        case kMediaPageHideDetails:
            if (isScrolling_) return false;
            hideViewNavigation();
            return true;
        case kMediaPageShowDetails:
            showViewNavigation();
            return true;
        default:
            return true;
    }
}

void MediaViewController::showSelectedUser(const std::shared_ptr<Contact>& user) {
    if (!user || user->cType() != ContactTypeUser) return;
    auto profile = UserProfileViewController::initWithContact(user);
    profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    profile->slideMenuButtonHidden = true;
    profile->fromTalkScreen = false;
    profile->backToDelegate = true;
    // Outside a chat with a single user the profile is given the channel as well; the cast gives
    // null for a contact that isn't a Channel.
    if (contact_ && contact_->cType() != ContactTypeUser)
        profile->channel = std::dynamic_pointer_cast<Channel>(contact_);
    setPlatformBarHidden(true);
    if (const auto stack = navigationController()) stack->pushViewController(profile, true);
}

// Result 1 passes the user on to the viewer's opener, so the profile is popped without animation,
// as the viewer is about to leave too. Any other result slides back to the viewer. Without a user
// or an opener the viewer stays open.
void MediaViewController::userProfileViewController(UserProfileViewController&, const std::shared_ptr<Contact>& user,
                                                    int results, const nlohmann::json&) {
    setPlatformBarHidden(true);
    const auto stack = navigationController();
    if (results != 1) {
        if (stack) stack->popViewControllerAnimated(true);
        return;
    }
    if (stack) stack->popViewControllerAnimated(false);
    if (user && delegate_.lock()) returnToDelegate(user, 1, false);
}

// ---- The bar and leaving ----------------------------------------------------------------------------------------

void MediaViewController::returnToDelegate(const std::shared_ptr<Contact>& contact, int result, bool backPressed) {
    // Set before the opener is called, so that a back press or an empty list met during that call
    // doesn't close the viewer twice. Nothing is popped here: taking the viewer off the stack is
    // left to the opener.
    returningToDelegate_ = true;
    setPlatformBarHidden(false);
    if (const auto opener = delegate_.lock()) opener->mediaViewController(*this, contact, result, backPressed);
}

// Serves the back buttons and also getHistory's empty list. With an opener it reports result 0;
// without one the viewer pops itself.
void MediaViewController::onBackPressed() {
    if (returningToDelegate_) return;
    if (delegate_.lock()) {
        returnToDelegate(contact_, 0, true);
        return;
    }
    returningToDelegate_ = true;
    setPlatformBarHidden(false);
    if (const auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void MediaViewController::onButtonTalk() {
    if (returningToDelegate_ || !delegate_.lock()) return;
    returnToDelegate(contact_, 1, false);
}

void MediaViewController::talkToChannel() {
    const auto stack = navigationController();
    if (!stack || !contact_) return;
    const auto talk = TalkViewController::initWithContact(contact_);
    kit::ui::Animation::transitionWithView(
        stack->view(), 0.5,
        kit::ui::Animation::TransitionFlipFromRight | kit::ui::Animation::AllowAnimatedContent, [stack, talk] {
            const bool enabled = kit::ui::Animation::areAnimationsEnabled();
            // The flip is the only motion wanted, so the push inside it runs with animations off.
            // The earlier setting is put back afterwards, not simply switched on.
            kit::ui::Animation::setAnimationsEnabled(false);
            stack->pushViewController(talk, false);
            kit::ui::Animation::setAnimationsEnabled(enabled);
        });
}

void MediaViewController::showViewNavigation() {
    if (firstTime_) return;
    viewNavigation->clipsToBounds = true;
    // Nothing to do when the bar is visible and away from its hidden place. Otherwise the two
    // flags let a show and a hide overlap: a show asked for during a hide is only noted, and the
    // hide's completion carries it out.
    if (viewNavigation->frame().y() != fmViewNavigationHidden_.y() && !viewNavigation->hidden) return;
    isShowingNavigation_ = true;
    // The hide under way shows the bar again when it ends.
    if (isHidingNavigation_) return;
    std::weak_ptr<MediaViewController> weak = self();
    kit::ui::Animation::animateWithDuration(
        kBarSeconds, 0, kit::ui::Animation::CurveLinear,
        [this] {
            viewNavigation->hidden = false;
            viewNavigation->setFrame(fmViewNavigation_);
        },
        [weak](bool) {
            const auto viewer = weak.lock();
            if (!viewer) return;
            viewer->viewNavigation->hidden = false;
            // A show asked for during a hide that began meanwhile stays pending.
            if (!viewer->isHidingNavigation_) viewer->isShowingNavigation_ = false;
        });
}

void MediaViewController::hideViewNavigation() {
    if (firstTime_) return;
    if (viewNavigation->frame().y() != fmViewNavigation_.y() && viewNavigation->hidden) return;
    isHidingNavigation_ = true;
    std::weak_ptr<MediaViewController> weak = self();
    kit::ui::Animation::animateWithDuration(
        isShowingNavigation_ ? kBarHideBeforeShowSeconds : kBarSeconds, 0, kit::ui::Animation::CurveLinear,
        [this] { viewNavigation->setFrame(fmViewNavigationHidden_); },
        [weak](bool) {
            const auto viewer = weak.lock();
            if (!viewer) return;
            viewer->viewNavigation->hidden = true;
            // Cleared before the pending show starts, because showViewNavigation stops at this
            // flag and the bar would stay hidden.
            viewer->isHidingNavigation_ = false;
            if (viewer->isShowingNavigation_) viewer->showViewNavigation();
        });
}

// ---- Events -------------------------------------------------------------------------------------------------------

void MediaViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED:
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_KICKED: {
            // The list may hold another object for the contact after these events, so it is looked
            // up again by name and type. If it isn't there, the viewer keeps the one it has.
            const auto contacts = Tovik::getContactList();
            if (const auto found =
                    contacts && contact_ ? contacts->getContact(contact_->name().value_or(""), contact_->cType())
                                         : nullptr)
                contact_ = found;
            setCameraImageAlpha();
            break;
        }
        case EVENT_APP_VISIBILITY_CHANGED:
            visualRefresh();
            break;
        case EVENT_VISUAL: {
            const auto visual = std::dynamic_pointer_cast<const VisualEvent>(event);
            if (visual && visual->visualType() == VisualEvent::VISUAL_STATUS_BAR_FRAME_CHANGED) visualRefresh();
            break;
        }
        case EVENT_IMAGE_MESSAGE: {
            const auto picture = std::dynamic_pointer_cast<const ImageMessageEvent>(event);
            // In the background nothing is rebuilt; the visibility event brings the viewer up to
            // date later through visualRefresh.
            if (!picture || Tovik::getClient()->background()) break;
            const auto from = picture->contact();
            if (!from || !contact_ || !from->isEqual(*contact_)) break;
            pictureEvent(picture->command(), picture->guid());
            break;
        }
        case EVENT_CONTACTS_CHANGED: {
            const auto change = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
            if (change && change->containsContact(contact_)) setCameraImageAlpha();
            break;
        }
        default:
            break;
    }
}

void MediaViewController::pictureEvent(const std::string& command, const std::string& guid) {
    const auto hub = Tovik::getClient();
    const auto history = hub->getHistory();
    const auto entry = history ? history->getMediaMessageUsingGuid(guid) : nullptr;
    std::lock_guard lock(mediaLock_);
    if (hub->isHistoryAvailable()) {
        // How far from the end a viewer may be and still follow: 1 for a download, 2 for an
        // upload, which counts only once the entry carries IF_IMAGE_UPLOADED. Anything else leaves
        // 0 and changes nothing.
        int step = 0;
        if (command == TovikProtocol::downloadImageThumbnail() || command == TovikProtocol::downloadImage()) {
            step = 1;
        } else if (command == TovikProtocol::uploadImage() && entry && (entry->flags() & IF_IMAGE_UPLOADED)) {
            step = 2;
        }
        if (step == 0) return;
        // Page and count are read before getHistory replaces the list. With 5 pictures, a download
        // takes a viewer on page 4 (4 + 1 = 5) to the new end, and an upload takes one on page 3
        // (3 + 2 = 5).
        const int current = getCurrentPage();
        const int count = static_cast<int>(media_.size());
        getHistory();
        // Only a viewer on the newest picture (or, after an upload, the one before it)
        // follows the new one.
        if (current + step == count && !media_.empty()) gotoPage(static_cast<int>(media_.size()) - 1, false);
        return;
    }
    if (command == TovikProtocol::downloadImage() || command == TovikProtocol::uploadImage()) {
        TLOG_INFO("[MVC] No history handle event {}", command);
        // For a viewer opened with a message, getHistory may take over the newest picture from the
        // recent entries as its single page, hence page 0 below. A thumbnail alone doesn't get
        // here.
        getHistory();
        if (!media_.empty()) gotoPage(0, true);
    }
}

void MediaViewController::visualRefresh() {
    if (Tovik::getClient()->background()) return;
    std::lock_guard lock(mediaLock_);
    // Worked out before getHistory, because the rebuilt pages are placed by it.
    pageHeightCalc_ = kit::Screen::bounds().height() - statusBarHeight();
    const int count = static_cast<int>(media_.size());
    getHistory();
    if (media_.empty()) return;
    const int current = getCurrentPage();
    const int now = static_cast<int>(media_.size());
    // A list that grew and left the viewer one short of its end takes it there: 5 pictures
    // becoming 6 with the viewer on page 4 gives 4 + 2 = 6, so page 5. Otherwise gotoPage sets the
    // current page's offset again, now with the new height.
    gotoPage(current + 2 == now && now > count ? now - 1 : current, false);
}

}  // namespace tovik
