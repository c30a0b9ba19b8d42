/*
 * Shows one picture message full screen, with pinch and double-tap zoom under three overlays: a
 * details panel, a pair of review buttons and a badge naming the reviewer. loadView builds the
 * views, viewDidLoad styles and wires them, and the appearance callbacks compute the shown and
 * hidden frames that the slide animations move between. refresh() copies the state of him_ into
 * the views, and the listened events lead back to it. Taps and zooming ask the viewer, through
 * ask(), before the details panel is shown or hidden. The flags isShowingDetails_ and
 * isHidingDetails_ keep overlapping animations in order, while wasDeclined_ and reviewSent_ carry
 * the review state from one refresh to the next.
 */
#include "ui/history/MediaPageViewController.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/HistoryItemMedia.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/PinchGestureRecognizer.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "media/ImageMessage.h"
#include "media/ImageMessageFlags.h"

namespace tovik {

namespace {

using kit::Rect;

constexpr double kPremoderateHeight = 40;
constexpr double kModeratedByHeight = 26;
constexpr double kIconSize = 20;
constexpr double kOptionsSize = 44;

// Names are compared without regard to case, so a reviewer or author stored as "Anna" still
// matches a user signed in as "anna".
bool sameName(const std::string& a, const std::string& b) { return text::equalsIgnoreCase(a, b); }

std::string signedInName() { return Tovik::getClient()->username(); }

template <class T>
std::shared_ptr<T> make(Rect frame) {
    auto view = std::make_shared<T>();
    view->setFrame(frame);
    return view;
}

// The factor of a double tap for one side of the picture against the screen it was
// made for.
double zoomFactor(double side, double screenSide) {
    // A side of 0 means there is no picture, and returning 1 avoids dividing by it. The other
    // results are at least 1 as the larger number is divided by the smaller: against 320, a side
    // of 160 gives 2 and a side of 640 gives 2 as well.
    if (side <= 0) return 1;
    return side <= screenSide ? screenSide / side : side / screenSide;
}

}  // namespace

// The page has to be owned by a shared_ptr from the start, because self() relies on
// shared_from_this(). The contact list's own object is preferred to the one passed in; when the
// list, the contact or its name is missing, or the lookup finds nothing, the passed contact stays,
// and it may be null.
std::shared_ptr<MediaPageViewController> MediaPageViewController::initWithHistoryItem(
    const std::shared_ptr<HistoryItemMedia>& him, const std::shared_ptr<Contact>& contact) {
    auto page = std::make_shared<MediaPageViewController>();
    page->him_ = him;
    page->contact_ = contact;
    const auto contacts = Tovik::getContactList();
    const auto listed = contacts && contact && contact->name()
                            ? contacts->getContact(*contact->name(), contact->cType())
                            : nullptr;
    if (listed) {
        page->contact_ = listed;
    } else {
        TLOG_INFO("[MPVC] contact not in contact list {}", contact && contact->name() ? *contact->name() : "");
    }
    return page;
}

// Each pointer is checked because the view may never have been loaded, and
// removeGestureRecognizers may already have released the recognizers.
MediaPageViewController::~MediaPageViewController() {
    if (scrollView) scrollView->delegate.reset();
    for (const auto& recognizer : {tap_, singleTap_, pinch_})
        if (recognizer) recognizer->delegate.reset();
}

std::shared_ptr<MediaPageViewController> MediaPageViewController::self() {
    return std::static_pointer_cast<MediaPageViewController>(shared_from_this());
}

// The answer is false when the viewer is gone or refuses, so callers that show or hide the details
// on a yes then leave them as they are.
bool MediaPageViewController::ask(int action) {
    const auto viewer = delegate.lock();
    return viewer && viewer->mediaPageViewController(*this, action);
}

// ---- Load -------------------------------------------------------------------------------

void MediaPageViewController::loadView() {
    const Rect screen = kit::Screen::bounds();
    const double width = screen.width();
    // The page's view is shorter than the screen by the status bar. setDetailsFrame subtracts the
    // same bar height, so the two must change together.
    const double height = screen.height() - kit::ui::StatusBar::frame().height();
    view_ = make<kit::ui::View>({0, 0, width, height});
    scrollView = make<kit::ui::ScrollView>({0, 0, width, height});
    imagePhoto = make<kit::ui::ImageView>({0, 0, width, height});
    imagePhoto->accessibilityIdentifier = "media_page_picture";
    scrollView->addSubview(imagePhoto);
    view_->addSubview(scrollView);

    viewDetails = make<kit::ui::View>({0, height - kDetailsHeight, width, kDetailsHeight});
    imageOwner = make<kit::ui::ImageView>({6, 8, 44, 44});
    buttonOwner = make<kit::ui::Button>({6, 8, 44, 44});
    labelOwner = make<kit::ui::Label>({56, 6, width - 110, 22});
    imageDirection = make<kit::ui::ImageView>({56, 34, 16, 16});
    labelMessage = make<kit::ui::Label>({76, 32, width - 140, 20});
    imageVote = make<kit::ui::ImageView>({width - 90, 34, 16, 16});
    labelVote = make<kit::ui::Label>({width - 70, 32, 20, 20});
    imageOptions = make<kit::ui::ImageView>({width - kOptionsSize, 8, kOptionsSize, kOptionsSize});
    buttonOptions = make<kit::ui::Button>({width - kOptionsSize, 8, kOptionsSize, kOptionsSize});
    labelDebug = make<kit::ui::Label>({6, -150, width - 12, 150});
    labelOwner->font = kit::Font::boldSystemFont(14);
    labelMessage->font = kit::Font::systemFont(12);
    labelVote->font = kit::Font::boldSystemFont(12);
    labelDebug->font = kit::Font::systemFont(10);
    labelDebug->numberOfLines = 0;
    for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{
             imageOwner, buttonOwner, labelOwner, imageDirection, labelMessage, imageVote, labelVote, imageOptions,
             buttonOptions, labelDebug})
        viewDetails->addSubview(part);
    view_->addSubview(viewDetails);

    viewPremoderate = make<kit::ui::View>({0, height - kDetailsHeight - kPremoderateHeight - 1, width,
                                           kPremoderateHeight});
    buttonApprove = make<kit::ui::Button>({0, 2, 120, 36});
    buttonDecline = make<kit::ui::Button>({0, 2, 120, 36});
    viewPremoderate->addSubview(buttonApprove);
    viewPremoderate->addSubview(buttonDecline);
    view_->addSubview(viewPremoderate);

    viewModeratedBy = make<kit::ui::View>({width - 150, height - kDetailsHeight - kModeratedByHeight - 5, 145,
                                           kModeratedByHeight});
    imageModeratedBy = make<kit::ui::ImageView>({5, 3, kIconSize, kIconSize});
    labelModeratedBy = make<kit::ui::Label>({kIconSize + 10, 2, 110, 21});
    labelModeratedBy->font = kit::Font::systemFont(12);
    viewModeratedBy->addSubview(imageModeratedBy);
    viewModeratedBy->addSubview(labelModeratedBy);
    view_->addSubview(viewModeratedBy);
}

void MediaPageViewController::viewDidLoad() {
    const auto normal = kit::ui::ControlState::Normal;
    const double width = kit::Screen::bounds().width();
    imageOptions->image = ThemeSettings::imageNamed("nav_menu_w.png");
    imageVote->hidden = true;
    labelVote->hidden = true;
    view_->backgroundColor = kit::Color::clearColor();

    imageOwner->cornerRadius = 5;
    imageOwner->clipsToBounds = true;
    imageOwner->borderWidth = 0.8;
    imageOwner->borderColor = kit::Color::white(1, 0.9);
    imagePhoto->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    imagePhoto->clipsToBounds = true;

    viewDetails->backgroundColor = kit::Color::white(0, 0.3);
    labelOwner->textColor = kit::Color::whiteColor();
    labelMessage->textColor = kit::Color::whiteColor();
    labelVote->textColor = kit::Color::whiteColor();
    labelDebug->textColor = kit::Color::whiteColor();
    addGestureRecognizers();
    labelDebug->hidden = true;

    // Only the width of this frame is used later, by showHideVote, as the room the time line may
    // take. With the frames from loadView it is the screen width less 56 + 16 + 5 + 44 + 20 = 141,
    // so 179 on a screen 320 wide.
    frmLabelMessage_ = labelMessage->frame();
    frmLabelMessage_.size.width =
        width -
        (imageDirection->frame().x() + imageDirection->frame().width() + 5 + imageOptions->frame().width() + 20);
    // The owner's picture is not shown in this mode, so the texts and the direction icon move 48
    // to the left, from x 56 to 8 for the name, and the two labels grow by the same 48.
    if (Version::isMesh()) {
        buttonOwner->hidden = true;
        imageOwner->hidden = true;
        for (const auto& line : {labelMessage, labelOwner}) {
            auto frame = line->frame();
            frame.origin.x -= 48;
            frame.size.width += 48;
            line->setFrame(frame);
        }
        auto icon = imageDirection->frame();
        icon.origin.x -= 48;
        imageDirection->setFrame(icon);
    }

    buttonOptions->accessibilityLabel = SystemHelper::localize("label_image_options");
    buttonOptions->accessibilityIdentifier = "label_image_options";
    // Direction 0 is an item the user sent. The label then says "you", as it does for a received
    // item without a contact.
    const bool received = him_ && him_->direction() != 0;
    buttonOwner->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%",
                               received && contact_ ? contact_->displayName() : SystemHelper::localize("label_you"));

    viewPremoderate->backgroundColor = kit::Color::clearColor();
    const std::pair<std::shared_ptr<kit::ui::Button>, const char*> reviews[] = {
        {buttonApprove, "approve"}, {buttonDecline, "decline"}};
    for (const auto& [button, kind] : reviews) {
        button->backgroundColor = kit::Color::white(0, 0.3);
        button->borderColor = kit::Color::whiteColor();
        button->borderWidth = 1;
        button->cornerRadius = 5;
        button->setTitle(SystemHelper::localize(std::string("button_") + kind), normal);
        // White as the overlay's other texts: the tint's blue was lost on the dark panel.
        button->titleColors[normal] = kit::Color::whiteColor();
        auto icon = std::make_shared<kit::ui::ImageView>();
        icon->image = ThemeSettings::imageNamed(std::string(kind) + "_image.png");
        // The icon gets the same margin on its left, top and bottom: (36 - 20) / 2 = 8 for these
        // buttons. The title's left inset is then 8 + 20 = 28.
        const double inset = (button->frame().height() - kIconSize) / 2;
        icon->setFrame({inset, inset, kIconSize, kIconSize});
        button->addSubview(icon);
        // The title centred in the room beside the icon, clear of it.
        button->titleEdgeInsets.left = inset + kIconSize;
    }
    // The centres sit at one and three quarters of the width. On a screen 320 wide they are 80 and
    // 240, so the 120 wide buttons cover 20 to 140 and 180 to 300.
    buttonApprove->setCenter({width / 4, buttonApprove->center().y});
    buttonDecline->setCenter({width * 3 / 4, buttonDecline->center().y});

    viewModeratedBy->backgroundColor = kit::Color::white(0, 0.3);
    viewModeratedBy->clipsToBounds = true;
    viewModeratedBy->cornerRadius = 5;
    labelModeratedBy->textColor = kit::Color::whiteColor();
    labelModeratedBy->text = "-";
    imageModeratedBy->image = ThemeSettings::imageNamed("approve_image.png");
    // Kept as the base for setModeratedBySize, which changes the label's width for each text but
    // takes x, y and height from here.
    fmLabelModeratedBy_ = labelModeratedBy->frame();
    viewPremoderate->hidden = true;
    viewModeratedBy->hidden = true;

    // The page owns the buttons and the buttons own these callbacks. A strong pointer in them
    // would form a cycle and the page would never be destroyed.
    std::weak_ptr<MediaPageViewController> weak = self();
    auto call = [weak](auto action) {
        return [weak, action] {
            if (auto page = weak.lock()) action(*page);
        };
    };
    buttonOwner->addTarget(call([](auto& page) { page.ask(kMediaPageOwner); }), kit::ui::ControlEvent::TouchUpInside);
    buttonOptions->addTarget(call([](auto& page) { page.ask(kMediaPageOptions); }),
                             kit::ui::ControlEvent::TouchUpInside);
    buttonApprove->addTarget(call([](auto& page) { page.onButtonApprove(true); }),
                             kit::ui::ControlEvent::TouchUpInside);
    buttonDecline->addTarget(call([](auto& page) { page.onButtonApprove(false); }),
                             kit::ui::ControlEvent::TouchUpInside);
    setDetailsFrame();
}

// ---- Taps and zoom --------------------------------------------------------------------------

void MediaPageViewController::addGestureRecognizers() {
    imagePhoto->userInteractionEnabled = true;
    std::weak_ptr<MediaPageViewController> weak = self();
    const auto delegateSelf = std::static_pointer_cast<kit::ui::GestureRecognizerDelegate>(self());
    if (!tap_) {
        auto doubleTap = std::make_shared<kit::ui::TapGestureRecognizer>();
        doubleTap->numberOfTapsRequired = 2;
        doubleTap->addTarget([weak](kit::ui::GestureRecognizer&) {
            if (auto page = weak.lock()) page->handleDoubleTap();
        });
        tap_ = doubleTap;
    }
    if (!singleTap_) {
        singleTap_ = std::make_shared<kit::ui::TapGestureRecognizer>();
        singleTap_->addTarget([weak](kit::ui::GestureRecognizer&) {
            if (auto page = weak.lock()) page->handleSingleTap();
        });
    }
    if (!pinch_) {
        pinch_ = std::make_shared<kit::ui::PinchGestureRecognizer>();
        pinch_->addTarget([weak](kit::ui::GestureRecognizer& gesture) {
            const auto page = weak.lock();
            if (!page) return;
            const auto& pinch = static_cast<kit::ui::PinchGestureRecognizer&>(gesture);
            using State = kit::ui::GestureRecognizer::State;
            // The pinch reports its scale relative to where the gesture began, so the zoom at that
            // moment is kept and multiplied. Starting from a zoom of 2, a pinch scale of 1.5 gives
            // 3; multiplying the current zoom on each callback instead would compound the growth.
            if (pinch.state() == State::Began) page->pinchStartScale_ = page->scrollView->zoomScale();
            page->scrollView->setZoomScale(page->pinchStartScale_ * pinch.scale());
            if (pinch.state() == State::Ended) page->scrollViewDidEndZooming(page->scrollView->zoomScale());
        });
    }
    for (const auto& recognizer : {tap_, singleTap_, pinch_}) {
        recognizer->delegate = delegateSelf;
        recognizer->enabled = true;
        // Avoids attaching a recognizer twice when viewWillAppear follows viewDidLoad with the
        // same objects.
        if (recognizer->view() != imagePhoto) imagePhoto->addGestureRecognizer(recognizer);
    }
}

void MediaPageViewController::removeGestureRecognizers() {
    // The loop goes over the addresses of the members so that reset() empties the fields
    // themselves. With copies the fields would stay set, and addGestureRecognizers would not
    // create new recognizers.
    for (auto* recognizer : {&tap_, &singleTap_, &pinch_}) {
        if (!*recognizer) continue;
        imagePhoto->removeGestureRecognizer(*recognizer);
        (*recognizer)->delegate.reset();
        recognizer->reset();
    }
}

void MediaPageViewController::handleSingleTap() {
    if (viewDetails->hidden) {
        if (ask(kMediaPageShowDetails)) showViewDetails();
    } else if (ask(kMediaPageHideDetails)) {
        hideViewDetails();
    }
}

void MediaPageViewController::handleDoubleTap() {
    // Any zoom above the minimum counts as zoomed in, so a double tap after a slight pinch goes
    // back out instead of further in.
    if (scrollView->zoomScale() > scrollView->minimumZoomScale) {
        scrollView->setZoomScale(scrollView->minimumZoomScale, true);
        if (ask(kMediaPageShowDetails)) showViewDetails();
        scrollViewDidEndZooming(scrollView->zoomScale());
        return;
    }
    const auto image = shownImage();
    const kit::Size size = image ? image->size() : kit::Size{};
    // The larger factor of the two sides wins. A 640 by 480 picture gives max(2, 1) = 2, and a 160
    // by 120 one gives max(2, 4) = 4. Without a picture both factors are 1.
    const double scale = std::max(zoomFactor(size.width, 320), zoomFactor(size.height, 480));
    scrollView->setZoomScale(scale, true);
    if (ask(kMediaPageHideDetails)) hideViewDetails();
    scrollViewDidEndZooming(scrollView->zoomScale());
}

// Along each axis where the picture is smaller than the scroll view it is centred, otherwise it
// starts at 0. A picture 200 wide in a view 320 wide is placed at x = 60.
void MediaPageViewController::scrollViewDidZoom(kit::ui::ScrollView& scroll) {
    const Rect bounds = scroll.bounds();
    auto frame = imagePhoto->frame();
    frame.origin.x = frame.width() < bounds.width() ? (bounds.width() - frame.width()) / 2 : 0;
    frame.origin.y = frame.height() < bounds.height() ? (bounds.height() - frame.height()) / 2 : 0;
    imagePhoto->setFrame(frame);
}

// The common end of a pinch and of a double tap. It ties the overlays and scrolling to the zoom:
// at 1 or below the details may come back and scrolling is off, above 1 the details may go and
// scrolling is on. Scrolling changes even when the viewer refuses the change of details.
void MediaPageViewController::scrollViewDidEndZooming(double scale) {
    scrollView->setZoomScale(scale, false);
    if (scale <= 1) {
        if (ask(kMediaPageShowDetails)) showViewDetails();
        scrollView->scrollEnabled = false;
    } else {
        if (ask(kMediaPageHideDetails)) hideViewDetails();
        scrollView->scrollEnabled = true;
    }
}

// ---- The details overlay ----------------------------------------------------------------------

void MediaPageViewController::setDetailsFrame() {
    const Rect screen = kit::Screen::bounds();
    const double height = viewDetails->frame().height();
    // The shown frame ends at the bottom edge of the page's view, and the hidden one lies directly
    // below that edge. For a screen 568 high, a status bar of 20 and a panel of 60, the shown y is
    // 488 and the hidden y is 548.
    fmViewDetails_ = {0, screen.height() - (height + kit::ui::StatusBar::frame().height()), screen.width(), height};
    viewDetails->setFrame(fmViewDetails_);
    fmViewDetailsHidden_ = fmViewDetails_;
    fmViewDetailsHidden_.origin.y += height;
}

// The badge takes over only the y and height of the given frame. Its x and width belong to
// setModeratedBySize, which may have fitted them to a new text since placeCompanions stored the
// frames.
void MediaPageViewController::moveCompanions(const Rect& premoderate, const Rect& moderatedBy) {
    viewPremoderate->setFrame(premoderate);
    auto badge = viewModeratedBy->frame();
    badge.origin.y = moderatedBy.y();
    badge.size.height = moderatedBy.height();
    viewModeratedBy->setFrame(badge);
}

void MediaPageViewController::showViewDetails(bool force) {
    viewDetails->clipsToBounds = true;
    // The panel can lie below its hidden position when the frames were computed again for another
    // height. It is then put straight at its shown place, and force takes the call past the check
    // that follows.
    if (viewDetails->frame().y() > fmViewDetailsHidden_.y()) {
        viewDetails->setFrame(fmViewDetails_);
        force = true;
    }
    // The panel is already visible and away from its hidden position, so there is nothing to
    // animate unless the caller forces it.
    if (viewDetails->frame().y() != fmViewDetailsHidden_.y() && !force && !viewDetails->hidden) return;
    isShowingDetails_ = true;
    // The hide under way shows the details again when it ends.
    if (isHidingDetails_) return;
    std::weak_ptr<MediaPageViewController> weak = self();
    kit::ui::Animation::animateWithDuration(
        kDetailsSeconds, 0, kit::ui::Animation::CurveLinear,
        [this] {
            // Must be cleared before the frame moves, or the panel would slide in unseen.
            viewDetails->hidden = false;
            viewDetails->setFrame(fmViewDetails_);
            moveCompanions(fmViewPremoderate_, fmViewModeratedBy_);
        },
        [weak](bool) {
            const auto page = weak.lock();
            if (!page) return;
            page->viewDetails->hidden = false;
            // A show asked for during a hide that began meanwhile stays pending.
            if (!page->isHidingDetails_) page->isShowingDetails_ = false;
        });
}

// Slides the panel out and moves the review buttons and the badge down into the room it leaves.
// The panel is marked hidden only when the animation ends, so until then handleSingleTap still
// takes it for shown.
void MediaPageViewController::hideViewDetails() {
    viewDetails->clipsToBounds = true;
    if (viewDetails->frame().y() != fmViewDetails_.y() && viewDetails->hidden) return;
    isHidingDetails_ = true;
    std::weak_ptr<MediaPageViewController> weak = self();
    kit::ui::Animation::animateWithDuration(
        isShowingDetails_ ? kDetailsHideBeforeShowSeconds : kDetailsSeconds, 0, kit::ui::Animation::CurveLinear,
        [this] {
            viewDetails->setFrame(fmViewDetailsHidden_);
            moveCompanions(fmViewPremoderateBottom_, fmViewModeratedByBottom_);
        },
        [weak](bool) {
            const auto page = weak.lock();
            if (!page) return;
            page->viewDetails->hidden = true;
            // Has to be cleared before the pending show is started, because showViewDetails
            // returns without animating while a hide is marked as under way.
            page->isHidingDetails_ = false;
            if (page->isShowingDetails_) page->showViewDetails();
        });
}

// ---- Appearance and events --------------------------------------------------------------------

void MediaPageViewController::viewWillAppear(bool) {
    addGestureRecognizers();
    // The timer gets the page as an argument, so the callback need not capture it. An item may be
    // absent, and both functions called here read him_ without checking.
    relativeTimes_.start<MediaPageViewController>(self(), [](MediaPageViewController& page) {
        if (!page.him_) return;
        page.showTimeLine();
        // The score gives way to the time line by the line's width.
        page.showHideVote();
    });
    if (hasViewWillAppear_) return;
    hasViewWillAppear_ = true;
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    listening_ = true;
    setDetailsFrame();
}

void MediaPageViewController::viewDidAppear(bool) {
    // The frames are computed on the first appearance only. setDetailsFrame has to come before
    // placeCompanions, which derives its positions from fmViewDetails_.
    if (hasViewDidAppear_) return;
    hasViewDidAppear_ = true;
    Tovik::setVisibleScreen(kVisibleScreenCode);
    if (!firstTime_) return;
    firstTime_ = false;
    setDetailsFrame();
    placeCompanions();
    showHidePremoderateViews();
}

// Stores two places for each companion: above the details panel, and at the bottom for when the
// panel is hidden. With details at y 488 and 60 high, the 40 high buttons panel gets 447 and 508,
// and the 26 high badge gets 457 and 517. The two may overlap, as showHidePremoderateViews shows
// at most one of them.
void MediaPageViewController::placeCompanions() {
    const Rect details = fmViewDetails_;
    auto panel = viewPremoderate->frame();
    panel.origin.y = details.y() - (panel.height() + 1);
    viewPremoderate->setFrame(panel);
    fmViewPremoderate_ = panel;
    fmViewPremoderateBottom_ = panel;
    fmViewPremoderateBottom_.origin.y = details.y() + details.height() - panel.height();
    auto badge = viewModeratedBy->frame();
    badge.origin.y = details.y() - (badge.height() + 5);
    viewModeratedBy->setFrame(badge);
    fmViewModeratedBy_ = badge;
    fmViewModeratedByBottom_ = badge;
    fmViewModeratedByBottom_.origin.y = details.y() + details.height() - (badge.height() + 5);
}

void MediaPageViewController::viewWillDisappear(bool) {
    removeGestureRecognizers();
    relativeTimes_.stop();
    // Checked so that the listener is removed only after it was added, even if the page disappears
    // more than once.
    if (listening_) Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    listening_ = false;
}

void MediaPageViewController::viewDidDisappear(bool) {
    if (const auto message = him_ ? him_->im() : nullptr) message->clearImageCache();
}

void MediaPageViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_APP_VISIBILITY_CHANGED:
        case EVENT_HISTORY_STATE_CHANGED:
        case EVENT_CHANNEL_UPDATED:
        case EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED:
        case EVENT_PROFILELIST_UPATED:
        case EVENT_IMAGE_MESSAGE:
        case EVENT_VOTE:
            // refresh() asks for the view, which would load it for a page that has not been
            // displayed yet. Events are not matched against this item: any of the listed kinds
            // causes a full refresh.
            if (isViewLoaded()) refresh();
            break;
        default:
            break;
    }
}

// ---- Content ------------------------------------------------------------------------------------

std::shared_ptr<const kit::Image> MediaPageViewController::shownImage() const { return imagePhoto->image; }

// The order matters. The picture is set before the debug summary, which prints its size. The
// review state is worked out before wasDeclined_ is read, which replaces a declined picture by its
// thumbnail. The score comes last because it measures the time line.
void MediaPageViewController::refresh() {
    if (!him_) return;
    view();
    showTimeLine();
    setTheImage();
    labelOwner->text = him_->generateTitle();
    const std::string own = stateImageforImageMessage(*him_);
    imageDirection->image = ThemeSettings::imageNamed(own.empty() ? him_->stateImage() : own);
    showSenderPicture();
    showDebugSummary();
    showHidePremoderateViews();
    if (wasDeclined_) imagePhoto->image = him_->getThumbnailImage();
    showHideVote();
}

void MediaPageViewController::showTimeLine() {
    labelMessage->text =
        fmt::format("{} {}", SystemHelper::timeDifference(him_->dateFix()),
                    SystemHelper::localize("image_from", "%mediasource%", him_->mediaSource()));
}

void MediaPageViewController::setTheImage() {
    auto image = him_->getImage();
    // The thumbnail fills in as long as the full picture is not available; a later refresh swaps
    // in the full one.
    imagePhoto->image = image ? image : him_->getThumbnailImage();
    // The content size is that of the image view, not of the picture, because the picture is
    // scaled to fit inside the view.
    scrollView->contentSize = imagePhoto->frame().size;
    scrollView->delegate = std::static_pointer_cast<kit::ui::ScrollViewDelegate>(self());
    scrollView->minimumZoomScale = kMinimumZoom;
    scrollView->maximumZoomScale = kMaximumZoom;
}

void MediaPageViewController::showSenderPicture() {
    const auto profiles = Tovik::getProfileList();
    std::shared_ptr<UserProfile> profile;
    // For a received item the picture is that of the channel message's author or of the contact;
    // for a sent one it is the signed-in user's own.
    if (him_->direction() != 0) {
        const auto author = him_->author();
        const std::string sender = him_->isChannel() ? (author ? author->name() : std::string())
                                                     : him_->contactName().value_or("");
        profile = profiles ? profiles->getUserProfile(sender) : nullptr;
        // refresh() runs on many events, so the profile is asked for only if it was not requested
        // before, and only when the setting allows all pictures. The placeholder stands until a
        // later refresh finds a profile with a thumbnail URL.
        if (!profile && profiles && !sender.empty() && TovikConfig::get()->showAllPictures() &&
            !profiles->profileWasRequested(sender, 0))
            Tovik::getClient()->getUserProfileMetaData(sender);
    } else if (profiles) {
        profile = profiles->getUserProfile(signedInName());
    }
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    if (profile && !Version::isMesh() && !profile->pictureThumbnailUrl().empty()) {
        kit::ui::ImageLoading::setImageWithURL(imageOwner, profile->pictureThumbnailUrl(), placeholder);
    } else {
        imageOwner->image = placeholder;
    }
}

void MediaPageViewController::showDebugSummary() {
    const std::time_t acquired = him_->timeAquired();
    std::tm local{};
    localtime_r(&acquired, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%m-%d-%Y", &local);
    const auto image = shownImage();
    const kit::Size size = image ? image->size() : kit::Size{};
    const auto author = him_->author();
    std::string flags;
    if (const auto message = him_->im()) {
        flags = message->flagsDescription();
    } else {
        // Without a message object, a temporary one is built from the item's id and flags, just to
        // have the flags put into words.
        ImageMessage stand(him_->mediaGuid());
        stand.setFlags(him_->flags());
        flags = stand.flagsDescription();
    }
    // The size is written height first: a picture 640 wide and 480 high reads 480x640.
    labelDebug->text =
        fmt::format("CT:{} \nAquired: {} \nRetries: {} \nSource: {}\nid: {} \nauthor: {}\nFlags: {:x}\nSize:{}x{}\n{}",
                    him_->contentType(), date, him_->retries(), him_->mediaSource(), him_->mediaGuid(),
                    author ? author->name() : "(null)", him_->flags(),
                    static_cast<long>(size.height), static_cast<long>(size.width), flags);
}

// Several flags can be set at once, so the order of the tests decides and the first match wins. An
// item both uploaded and notified shows as sent, since IF_CLIENT_NOTIFIED is tested before the
// upload flags. An empty result makes refresh() use the item's own stateImage().
std::string MediaPageViewController::stateImageforImageMessage(const HistoryItemMedia& him) {
    const bool received = him.direction() != 0;
    // Without the history the flags are not consulted, and the direction alone picks the icon.
    if (!Tovik::getClient()->isHistoryAvailable()) return received ? "message_in_w.png" : "message_out_sent_w.png";
    const int32_t f = him.flags();
    const auto has = [f](int32_t flag) { return (f & flag) != 0; };
    // A failure counts as final only from the tenth retry. At 9 retries the item falls through to
    // the tests below, which may still show it as being sent.
    if ((ImageMessage::hasFailed(f) && him.retries() >= 10) || has(IF_NOT_AUTHORIZED)) return "message_error.png";
    if (has(IF_CLIENT_NOTIFY_FAILED)) return "message_out_sending_w.png";
    if (has(IF_CLIENT_DOWNLOADED)) return "message_out_w.png";
    if (has(IF_THUMBNAIL_UPLOAD_FAILED) || has(IF_IMAGE_UPLOAD_FAILED)) return "message_out_sending_w.png";
    if (has(IF_CLIENT_NOTIFIED)) return "message_out_sent_w.png";
    if (has(IF_THUMBNAIL_UPLOADED) || has(IF_IMAGE_UPLOADED)) return "message_out_sending_w.png";
    if (has(IF_RECEIPT_SENT)) return "message_in_w.png";
    if (has(IF_THUMBNAIL_DOWNLOADED) || has(IF_IMAGE_DOWNLOADED) || has(IF_CLIENT_NOTIFICATION))
        return "message_out_sending_w.png";
    if (f == IF_NONE) return "message_out_sending_w.png";
    return {};
}

// ---- Review and score -------------------------------------------------------------------------------

void MediaPageViewController::showModeratedBy(const std::string& icon, const std::string& text) {
    imageModeratedBy->image = ThemeSettings::imageNamed(icon);
    labelModeratedBy->text = text;
    viewModeratedBy->hidden = false;
}

// Both overlays start hidden, so each branch only has to show what applies. A channel moderator
// gets the buttons while a review is due, or the badge once there is a reviewer. Other users see
// the badge only on their own pictures, with the reviewer or a waiting note. Items outside
// channels show neither. him_ must be set.
void MediaPageViewController::showHidePremoderateViews() {
    viewPremoderate->hidden = true;
    viewModeratedBy->hidden = true;
    if (!him_->isChannel()) return;
    const std::string me = signedInName();
    const std::string reviewer = him_->reviewedBy();
    // The badge names the signed-in reviewer as "you"; the entry keeps the name, so
    // that what is stored and shown elsewhere stays the reviewer's.
    const std::string shownReviewer =
        !reviewer.empty() && sameName(reviewer, me) ? SystemHelper::localize("label_you") : reviewer;
    const auto contacts = Tovik::getContactList();
    const auto channel = contacts ? contacts->getChannel(him_->contactName().value_or("")) : nullptr;
    const int32_t flags = him_->flags();
    const auto showReview = [&] {
        // With a reviewer present, a missing approval bit is read as declined.
        const bool approved = (flags & IF_IMAGE_APPROVED) != 0;
        showModeratedBy(approved ? "approve_image.png" : "decline_image.png",
                        SystemHelper::localize(approved ? "image_approved_by" : "image_declined_by", "%username%",
                                               shownReviewer));
        wasDeclined_ = !approved;
    };
    const auto author = him_->author();
    if (channel && channel->canModerate()) {
        if ((flags & IF_NEEDS_REVIEW) && reviewer.empty()) {
            // Once reviewed here the buttons stay away until the review comes back.
            viewPremoderate->hidden = reviewSent_;
        } else if (!reviewer.empty()) {
            showReview();
        }
    } else if (author && sameName(author->name(), me)) {
        if (reviewer.empty()) {
            if ((flags & IF_NEEDS_REVIEW) && !(flags & IF_IMAGE_APPROVED)) {
                showModeratedBy("away.png", SystemHelper::localize("waiting_review"));
                wasDeclined_ = false;
            }
        } else {
            showReview();
        }
    }
    // Sizing waits until the text is final, as the badge's width is measured from it.
    if (!viewModeratedBy->hidden) setModeratedBySize();
}

void MediaPageViewController::setModeratedBySize() {
    const double appWidth = kit::Screen::bounds().width();
    const double iconWidth = imageModeratedBy->frame().width();
    const kit::Size text =
        SystemHelper::sizeWithFont(labelModeratedBy->text, labelModeratedBy->font, {appWidth - (iconWidth + 20), 21});
    labelModeratedBy->setFrame(
        {fmLabelModeratedBy_.x(), fmLabelModeratedBy_.y(), text.width + 5, fmLabelModeratedBy_.height()});
    auto badge = viewModeratedBy->frame();
    // The badge is fitted to its text and kept 5 from the right edge. A text 100 wide gives a
    // label of 105 and a badge of 105 + 20 + 20 = 145, which on a screen 320 wide starts at x =
    // 170.
    badge.size.width = labelModeratedBy->frame().width() + iconWidth + 20;
    badge.origin.x = appWidth - (badge.width() + 5);
    viewModeratedBy->setFrame(badge);
}

void MediaPageViewController::onButtonApprove(bool approved) {
    if (him_) Tovik::getClient()->imageMessageReview(him_->mediaGuid(), approved);
    // Until the result comes back, the item still asks for a review and has no reviewer. Without
    // this flag, the next refresh would bring the buttons up again.
    reviewSent_ = true;
    viewPremoderate->hidden = true;
}

void MediaPageViewController::showHideVote() {
    imageVote->hidden = true;
    labelVote->hidden = true;
    labelVote->text.clear();
    const auto vid = him_->vid();
    if (!vid || vid->empty()) return;
    // Only the balance is shown: 5 likes and 2 dislikes give a green 3 with an up arrow, the
    // reverse a red 3 with a down arrow. A balance of 0 shows nothing, just like an item without
    // votes.
    const int d = him_->voteLikes() - him_->voteUnlikes();
    if (d == 0) return;
    labelVote->text = std::to_string(std::abs(d));
    labelVote->textColor = d > 0 ? kit::Color::rgb255(130, 190, 55) : kit::Color::rgb255(255, 85, 85);
    imageVote->image = ThemeSettings::imageNamed(d > 0 ? "up_arrow.png" : "down_arrow.png");
    imageVote->hidden = false;
    labelVote->hidden = false;
    // The 12 is the font size loadView gives both labels; a change there has to be made here too,
    // or the widths no longer fit.
    const double t = SystemHelper::getLabelWidth(labelMessage->text, 12);
    const double s = SystemHelper::getLabelWidth(labelVote->text, 12);
    const double icon = imageVote->frame().width();
    auto message = labelMessage->frame();
    // If the line and the score do not fit side by side, the line is cut to what the score leaves.
    // With 179 of room, a line of 170, a score of 14 and an icon of 16, 205 is needed, so the line
    // gets 179 - 35 = 144. A line of 100 fits and keeps its 100.
    message.size.width = frmLabelMessage_.width() < t + s + icon + 5 ? frmLabelMessage_.width() - (s + icon + 5)
                                                                     : std::min(frmLabelMessage_.width(), t);
    labelMessage->setFrame(message);
    auto iconFrame = imageVote->frame();
    // Placed from the right so that the score ends 5 before the options button. With the button at
    // 276, a score of 14 and an icon of 16, the icon starts at 236 and the score runs from 257 to
    // 271.
    iconFrame.origin.x = buttonOptions->frame().x() - (s + icon + 10);
    imageVote->setFrame(iconFrame);
    auto score = labelVote->frame();
    score.origin.x = iconFrame.x() + icon + 5;
    score.size.width = s;
    labelVote->setFrame(score);
}

}  // namespace tovik
