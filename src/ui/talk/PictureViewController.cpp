/*
 * Shows one picture full screen, either to look at and save or, with lockSize set, to confirm
 * before it is sent, with an optional caption that is drawn into the picture. The caption lies
 * beside the scroll view, not inside it, so dragging, keyboard handling and the final merge all go
 * through pictureOnScreen to relate the two. The picture is positioned through placePicture, whose
 * remembered origin lets a zoom be corrected afterwards. Results go to a weakly held delegate
 * through answer, and returningToDelegate_ marks that the screen has already finished, so that a
 * late tap or volume key does nothing more.
 */
#include "ui/talk/PictureViewController.h"

#include <algorithm>
#include <cmath>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Contact.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/log/Log.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/VolumeButtons.h"
#include "kit/ui/render/Renderer.h"
#include "media/ImageMessage.h"

namespace tovik {

namespace {
constexpr double kBarHeight = 44;
constexpr double kStatusBarHeight = 20;

kit::Rect withY(kit::Rect frame, double y) { return {frame.x(), y, frame.width(), frame.height()}; }
}  // namespace

// A null message is accepted: the picture is then null and the title has an empty name and source.
// theImage_ starts as the message's picture and is replaced by the captioned one in useImage.
PictureViewController::PictureViewController(std::shared_ptr<ImageMessage> message) : im_(std::move(message)) {
    theImage_ = im_ ? im_->image() : nullptr;
    const auto contact = im_ ? im_->contact() : nullptr;
    title = (contact ? contact->displayName() : std::string()) + " " +
            SystemHelper::localize("image_from", "%mediasource%", im_ ? im_->imageSource() : std::string());
}

PictureViewController::~PictureViewController() {
    // Covers a screen destroyed while its observers are still registered; normally
    // viewWillDisappear has already removed them.
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    for (auto id : observers_) centre.removeObserver(id);
}

std::shared_ptr<PictureViewController> PictureViewController::initWithImageMessage(
    const std::shared_ptr<ImageMessage>& message) {
    return std::make_shared<PictureViewController>(message);
}

std::shared_ptr<PictureViewController> PictureViewController::self() {
    // Works only once a shared_ptr owns the screen, so it must not be called from the constructor
    // or destructor.
    return std::static_pointer_cast<PictureViewController>(shared_from_this());
}

PictureViewLayout PictureViewController::makeLayout() {
    const kit::Rect screen = kit::Screen::bounds();
    const double width = screen.width();
    PictureViewLayout l;
    // Creates the view type that the slot points to, so each line below needs only the slot and
    // its frame. Frames are in the parent's coordinates: those of the bar parts are relative to
    // viewTop or viewBottom, not to the screen.
    auto make = [](auto& slot, kit::Rect frame) {
        slot = std::make_shared<typename std::remove_reference_t<decltype(slot)>::element_type>();
        slot->setFrame(frame);
    };
    make(l.root, {0, 0, width, screen.height()});
    make(l.scrollView, {0, 0, width, screen.height()});
    make(l.imagePhoto, {0, 0, width, width});
    make(l.viewTop, {0, 0, width, kBarHeight + kStatusBarHeight});
    make(l.viewBottom, {0, screen.height() - 70, width, 70});
    make(l.imageBack, {10, 27, 30, 30});
    make(l.buttonBack, {0, 20, 60, kBarHeight});
    make(l.imageBrowse, {width - 40, 27, 30, 30});
    make(l.buttonBrowse, {width - 60, 20, 60, kBarHeight});
    make(l.labelTitle, {60, 20, width - 120, kBarHeight});
    make(l.buttonRetake, {10, 15, 80, 40});
    make(l.buttonConfirm, {(width - 80) / 2, 10, 80, 50});
    make(l.buttonText, {width - 90, 15, 80, 40});
    make(l.textViewPhoto, {0, screen.height() / 2, width, 40});
    l.labelTitle->textAlignment = kit::ui::TextAlignment::Center;
    l.buttonRetake->setTitle(SystemHelper::localize("button_retake"), kit::ui::ControlState::Normal);
    l.buttonConfirm->setTitle(SystemHelper::localize("button_use"), kit::ui::ControlState::Normal);
    l.buttonText->setTitle(SystemHelper::localize("button_caption"), kit::ui::ControlState::Normal);
    // Later subviews lie over earlier ones: the caption covers the picture, and the two bars,
    // added last, cover both.
    l.scrollView->addSubview(l.imagePhoto);
    l.root->addSubview(l.scrollView);
    l.root->addSubview(l.textViewPhoto);
    for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{l.imageBack, l.buttonBack, l.imageBrowse,
                                                                         l.buttonBrowse, l.labelTitle}) {
        l.viewTop->addSubview(part);
    }
    for (const auto& part : {l.buttonRetake, l.buttonConfirm, l.buttonText}) l.viewBottom->addSubview(part);
    l.root->addSubview(l.viewTop);
    l.root->addSubview(l.viewBottom);
    return l;
}

void PictureViewController::loadView() {
    layout_ = makeLayout();
    view_ = layout_.root;
}

void PictureViewController::viewDidLoad() {
    auto& l = layout_;
    for (auto* part : std::initializer_list<kit::ui::View*>{l.root.get(), l.scrollView.get(), l.imagePhoto.get(),
                                                            l.textViewPhoto.get()}) {
        SystemHelper::adjustWidth(part);
    }
    SystemHelper::centerView(l.buttonConfirm.get());
    l.textViewPhoto->hidden = true;
    keyboardShowing_ = false;
    fmKeyboard_ = {};

    const std::string source = im_ ? im_->imageSource() : std::string();
    l.imagePhoto->image = theImage_;
    usingCenterPoint_ = false;
    const kit::Size picture = theImage_ ? theImage_->size() : kit::Size{};
    // The picture keeps its full size as its frame and is shrunk by the zoom alone. zoomedFrame
    // relies on this when it multiplies the frame by the zoom scale.
    l.imagePhoto->setFrame({0, 0, picture.width, picture.height});
    l.scrollView->contentSize = picture;
    l.scrollView->delegate = self();

    // The smallest zoom fits the picture to the screen's width: 1280 points on a 320-point screen
    // give 0.25. A missing or zero-width picture gets 1, which avoids a division by zero. With
    // lockSize both limits are equal, which leaves no range to zoom in.
    l.scrollView->minimumZoomScale = picture.width > 0 ? kit::Screen::bounds().width() / picture.width : 1.0;
    l.scrollView->maximumZoomScale = lockSize ? l.scrollView->minimumZoomScale : kMaximumZoom;

    // The actions built here are stored by views and recognizers that the screen itself owns; a
    // strong pointer in them would form a cycle and keep the screen alive for good.
    std::weak_ptr<PictureViewController> weak = self();
    auto call = [weak](void (PictureViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    // The two strings choose the bar items: an empty stringCancel gives a back arrow, and an empty
    // stringUse gives a button that saves to the photo album instead of one that sends. They are
    // read here, so they must be set before the view loads.
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems(
        {stringCancel.empty()
             ? UINavigationBarTovik::createButtonItem("back_arrow.png", call(&PictureViewController::onBackPressed))
             : UINavigationBarTovik::createNavButton(stringCancel, kit::ui::BarButtonItem::Style::Plain,
                                                     call(&PictureViewController::onBackPressed))});
    navigationItem()->setRightBarButtonItems(
        {stringUse.empty()
             ? UINavigationBarTovik::createNavButton(SystemHelper::localize("button_save"),
                                                     kit::ui::BarButtonItem::Style::Done,
                                                     call(&PictureViewController::saveToPhotoAlbum))
             : UINavigationBarTovik::createNavButton(stringUse, kit::ui::BarButtonItem::Style::Done,
                                                     call(&PictureViewController::useImage))});

    l.root->backgroundColor = kit::Color::blackColor();
    l.scrollView->backgroundColor = kit::Color::blackColor();
    l.scrollView->scrollEnabled = false;
    l.buttonBrowse->hidden = true;
    l.imageBrowse->hidden = true;
    // The screen's own bars belong to the confirm mode; without lockSize the navigation items
    // above serve instead.
    if (!lockSize) {
        l.viewTop->hidden = true;
        l.viewBottom->hidden = true;
    }
    // A picture chosen from the library offers no retake. The source is compared without regard to
    // case, and an empty one leaves the button visible.
    if (!source.empty() && text::equalsIgnoreCase(source, kLibrarySource)) l.buttonRetake->hidden = true;
    l.viewTop->autoresizingMask = kit::ui::AutoresizingNone;
    // The bars are the screen's black: their white titles read, and the buttons never
    // lie on a picture that reaches under them.
    l.viewTop->backgroundColor = kit::Color::blackColor();
    l.viewBottom->backgroundColor = kit::Color::blackColor();
    for (const auto& button : {l.buttonRetake, l.buttonConfirm, l.buttonText})
        button->titleColors[kit::ui::ControlState::Normal] = kit::Color::whiteColor();
    l.imageBack->image = ThemeSettings::imageNamed("back_arrow_w.png");
    l.labelTitle->textColor = kit::Color::whiteColor();
    const auto contact = im_ ? im_->contact() : nullptr;
    l.labelTitle->text = contact ? contact->displayName() : std::string();

    const std::pair<std::shared_ptr<kit::ui::Button>, void (PictureViewController::*)()> buttons[] = {
        {l.buttonBack, &PictureViewController::onButtonBack},
        {l.buttonRetake, &PictureViewController::onButtonRetake},
        {l.buttonConfirm, &PictureViewController::onButtonConfirm},
        {l.buttonBrowse, &PictureViewController::onButtonBrowse},
        {l.buttonText, &PictureViewController::onButtonText},
    };
    for (const auto& [button, action] : buttons) button->addTarget(call(action), kit::ui::ControlEvent::TouchUpInside);

    l.imagePhoto->userInteractionEnabled = true;
    tap_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    tap_->numberOfTapsRequired = 2;
    tap_->addTarget([weak](kit::ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->handleDoubleTap();
    });
    l.imagePhoto->addGestureRecognizer(tap_);
    tapAnywhere_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    tapAnywhere_->addTarget([weak](kit::ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->handleSingleTap();
    });
    l.imagePhoto->addGestureRecognizer(tapAnywhere_);
    pan_ = std::make_shared<kit::ui::PanGestureRecognizer>();
    pan_->addTarget([weak](kit::ui::GestureRecognizer& pan) {
        if (auto screen = weak.lock()) screen->move(pan);
    });
    l.textViewPhoto->addGestureRecognizer(pan_);
    l.textViewPhoto->delegate = self();
    // Runs last because it may give the caption the focus, and by now its delegate and recognizers
    // are in place.
    configureTextMode();
}

void PictureViewController::viewWillAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/PictureViewer");
    auto& l = layout_;
    // Viewer pictures, and confirm pictures short enough to leave room on the screen, are centred.
    // A taller one in confirm mode starts 20 points above the content's top, which matches the
    // height added to the scroll view below.
    if (!lockSize || shouldCenter()) {
        const kit::Rect b = l.scrollView->bounds();
        setCenter(*l.imagePhoto, {b.x() + b.width() / 2, b.y() + b.height() / 2});
    } else {
        placePicture({zoomedFrame().x(), -kStatusBarHeight});
    }
    auto scroll = l.scrollView->frame();
    scroll.size.height += kStatusBarHeight;
    l.scrollView->setFrame(scroll);
    l.scrollView->setZoomScale(l.scrollView->minimumZoomScale, false);
    // Must follow setZoomScale: zoomedFrame depends on the zoom, and scrollViewDidZoom can place
    // the picture itself and would override an earlier position.
    if (viewerOnly) placePicture({zoomedFrame().x(), std::trunc(offsetForSceenSize())});
}

void PictureViewController::viewDidAppear(bool) {
    TLOG_INFO("[PVC] hookVb: PTT Control ON");
    // Interception lasts only while the screen is visible, and viewWillDisappear must undo it;
    // otherwise the volume keys would stay captured after the screen has gone.
    kit::ui::VolumeButtons::setIntercepting(true);
    observe(true);
}

void PictureViewController::viewWillDisappear(bool) {
    TLOG_INFO("[PVC] unhookVb: PTT Control OFF");
    kit::ui::VolumeButtons::setIntercepting(false);
    observe(false);
}

void PictureViewController::observe(bool on) {
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    // Old observers go first in either case, so calling this twice with true does not make one key
    // press or keyboard change arrive twice.
    for (auto id : observers_) centre.removeObserver(id);
    observers_.clear();
    if (!on) return;
    std::weak_ptr<PictureViewController> weak = self();
    // The key is reported on the thread that saw it.
    observers_.push_back(centre.addObserver(kit::ui::VolumeButtons::kUpPressedNotification, [weak](auto&) {
        kit::DispatchQueue::main()->async([weak] {
            if (auto screen = weak.lock()) screen->onVolumeUpButtonPressed();
        });
    }));
    observers_.push_back(centre.addObserver(kit::ui::Keyboard::kWillShowNotification, [weak](auto&) {
        if (auto screen = weak.lock()) screen->keyboardWillShow();
    }));
    observers_.push_back(centre.addObserver(kit::ui::Keyboard::kWillHideNotification, [weak](auto&) {
        if (auto screen = weak.lock()) screen->keyboardWillHide();
    }));
}

// ---- Placement and zoom --------------------------------------------------------------------

bool PictureViewController::shouldCenter() const {
    // Compares the picture's height at the smallest zoom with the screen's: 1280 x 960 on a
    // 320-point-wide screen is scaled by 0.25 and counts as 240 points high. A missing picture
    // counts as 0.
    const double screenHeight = kit::Screen::bounds().height();
    const double scaled = layout_.scrollView->minimumZoomScale * (theImage_ ? theImage_->size().height : 0);
    TLOG_DEBUG("[PicVC] shouldCenter screenHeight: {} scaled Height: {}", screenHeight, scaled);
    return scaled < screenHeight - kCentringMargin;
}

double PictureViewController::offsetForSceenSize() {
    // The height is cut to whole points and must match exactly. Every other screen gets -20, which
    // puts the picture's top above the content's origin.
    const int height = static_cast<int>(kit::Screen::bounds().height());
    if (height == 568 || height == 667) return 20;
    if (height == 736) return 32;
    return -20;
}

void PictureViewController::setCenter(kit::ui::View& view, kit::Point center) {
    double x = center.x - view.frame().width() / 2;
    double y = center.y - view.frame().height() / 2;
    // A view larger than the space around the centre would start at a negative origin. It is put
    // at 0 and the scroll offset takes up the difference: width 1280 centred on x = 160 gives
    // -480, so the view starts at 0 and the offset becomes 480.
    kit::Point offset = layout_.scrollView->contentOffset();
    if (x < 0) {
        offset.x = -x;
        x = 0;
    }
    if (y < 0) {
        offset.y = -y;
        y = 0;
    }
    // The picture must go through placePicture so that its origin is remembered; a frame set
    // directly would be lost at the next zoom.
    if (&view == layout_.imagePhoto.get()) {
        placePicture({x, y});
    } else {
        view.setFrame({x, y, view.frame().width(), view.frame().height()});
    }
    layout_.scrollView->setContentOffset(offset);
    // Lets scrollViewDidZoom centre the picture even when lockSize is set.
    usingCenterPoint_ = true;
}

// The zoom scales the picture about its centre: its shown size is the frame's times the zoom.
kit::Rect PictureViewController::zoomedFrame() const {
    // For example, a 1280 x 960 frame centred on (640, 480) at zoom 0.25 shows as 320 x 240 with
    // its corner at (480, 360).
    const auto& picture = *layout_.imagePhoto;
    const double s = layout_.scrollView->zoomScale();
    const double w = picture.frame().width() * s;
    const double h = picture.frame().height() * s;
    return {picture.center().x - w / 2, picture.center().y - h / 2, w, h};
}

kit::Rect PictureViewController::pictureOnScreen() const {
    // Converts from the scroll view's content to the root view: subtract how far the content is
    // scrolled, then add where the scroll view lies. The caption is a child of the root too, so
    // its frame can be compared with this result directly.
    const kit::Rect f = zoomedFrame();
    const kit::Point offset = layout_.scrollView->contentOffset();
    const kit::Rect scroll = layout_.scrollView->frame();
    return {f.x() - offset.x + scroll.x(), f.y() - offset.y + scroll.y(), f.width(), f.height()};
}

// The zoom scales the picture about its centre; where it shows starts where it did.
void PictureViewController::placePicture(kit::Point origin) {
    // The origin is kept because scrollViewDidZoom applies it again after each change of scale.
    // The view is moved by its centre, computed from the shown size: origin (0, 0) with a shown
    // size of 320 x 240 puts the centre at (160, 120).
    pictureOrigin_ = origin;
    const kit::Rect f = zoomedFrame();
    layout_.imagePhoto->setCenter({origin.x + f.width() / 2, origin.y + f.height() / 2});
}

void PictureViewController::scrollViewDidZoom(kit::ui::ScrollView& scrollView) {
    // A new scale leaves the centre in place and so shifts the shown corner; this puts the corner
    // back before anything else is decided. A locked picture that was not centred by setCenter
    // stays there.
    placePicture(pictureOrigin_);
    if (lockSize && !usingCenterPoint_) return;
    auto zoomed = viewForZoomingInScrollView(scrollView);
    if (!zoomed) return;
    const kit::Rect f = zoomedFrame();
    const kit::Rect b = scrollView.bounds();
    // Along each axis a picture smaller than the view is centred and a larger one starts at 0. For
    // a shown height of 240 in bounds 568 high, y is 164; with lockSize it is raised by the bar
    // height to 120.
    const double x = f.width() < b.width() ? (b.width() - f.width()) / 2 : 0;
    double y = f.height() < b.height() ? (b.height() - f.height()) / 2 : 0;
    if (lockSize) y -= kBarHeight;
    placePicture({x, y});
}

void PictureViewController::handleDoubleTap() {
    auto& scroll = *layout_.scrollView;
    // Any zoom above the smallest goes back to the smallest, so double taps alternate between out
    // and in.
    if (scroll.zoomScale() > scroll.minimumZoomScale) {
        scroll.setZoomScale(scroll.minimumZoomScale, true);
        return;
    }
    const kit::Size picture = theImage_ ? theImage_->size() : kit::Size{};
    const double wide = picture.width > 0 ? 320 / picture.width : 1;
    const double high = picture.height > 0 ? 480 / picture.height : 1;
    // The larger ratio makes the picture cover a 320 x 480 area in both directions: 1280 x 960
    // gives 0.25 and 0.5, so the zoom becomes 0.5.
    scroll.setZoomScale(std::max(wide, high), true);
}

// ---- Answers -------------------------------------------------------------------------------

void PictureViewController::answer(int result) {
    // Does nothing if the delegate is gone. It neither reads nor sets returningToDelegate_; the
    // callers check it first. After a captioned send, theImage_ is the merged picture.
    if (auto opener = delegate.lock()) opener->pictureViewController(*this, theImage_, result);
}

void PictureViewController::onButtonRetake() {
    if (!returningToDelegate_) answer(PictureViewResultRetake);
}

void PictureViewController::onButtonBack() {
    if (!returningToDelegate_) answer(PictureViewResultCancelled);
}

void PictureViewController::onBackPressed() {
    if (returningToDelegate_) return;
    // Set before the delegate is called, so a call that comes back into this screen from there is
    // ignored. Without a delegate the screen pops itself from its navigation stack.
    returningToDelegate_ = true;
    if (delegate.lock()) {
        answer(PictureViewResultCancelled);
    } else if (auto stack = navigationController()) {
        stack->popViewControllerAnimated(!lockSize);
    }
}

void PictureViewController::onButtonConfirm() {
    // Nothing is sent while the client is in the background; this matters for the volume key,
    // which comes through here as well. The button is disabled before the send so that a second
    // tap cannot start another.
    if (Tovik::getClient()->background()) return;
    layout_.buttonConfirm->enabled = false;
    useImage();
}

void PictureViewController::onVolumeUpButtonPressed() {
    TLOG_INFO("[PVC] onVolumeUpButtonPressed");
    onButtonConfirm();
}

void PictureViewController::useImage() {
    if (returningToDelegate_ || !im_) return;
    auto& caption = *layout_.textViewPhoto;
    if (!caption.text.empty()) {
        // Editing ends before the merge, because combineImageAndText uses the caption's frame and
        // keyboardWillHide may move it back to where it was before the keyboard came up.
        caption.resignFirstResponder();
        caption.textAlignment = kit::ui::TextAlignment::Center;
        theImage_ = combineImageAndText();
        // The message must receive the merged picture before generateImageData and the send below,
        // or it would go out without the caption.
        im_->setup(theImage_);
    }
    im_->generateImageData();
    TLOG_DEBUG("[PVC] image size {}x{}", theImage_ ? theImage_->size().width : 0,
               theImage_ ? theImage_->size().height : 0);
    Tovik::getClient()->sendImageMessage(im_);
    imageMessageComplete();
}

void PictureViewController::imageMessageComplete() {
    TLOG_DEBUG("[PVC] returning to delegate");
    if (returningToDelegate_) return;
    // Set before answer, so the delegate cannot trigger a second send or a cancel while it handles
    // this result.
    returningToDelegate_ = true;
    answer(PictureViewResultUsed);
}

void PictureViewController::saveToPhotoAlbum() {
    std::weak_ptr<PictureViewController> weak = self();
    kit::PhotoLibrary::saveImage(theImage_, [weak](const std::string& error) {
        // The result is handled on the main queue, since it leads to view changes, and the weak
        // pointer covers a screen closed while the save was running.
        kit::DispatchQueue::main()->async([weak, error] {
            const auto screen = weak.lock();
            if (!screen) return;
            if (error.empty()) {
                // An empty error means success. The screen then leaves as if back had been
                // pressed, so a delegate hears PictureViewResultCancelled after a successful save
                // too.
                screen->onBackPressed();
                return;
            }
            kit::ui::AlertView::make(SystemHelper::localize("alert_error"), error, {},
                                     SystemHelper::localize("button_ok"), {})
                ->show();
        });
    });
}

// ---- Caption -------------------------------------------------------------------------------

double PictureViewController::captionLineHeight() const {
    // "Ag" has both a tall letter and one that reaches below the baseline, so the result covers a
    // full line of the caption's font.
    return kit::TextLayout::measure("Ag", layout_.textViewPhoto->font, 1000, kit::TextLayout::Lines::Single).height;
}

void PictureViewController::onButtonText() {
    layout_.textViewPhoto->hidden = false;
    // Mode 0 hides the caption and mode 1 shows it across the screen from the left edge.
    // configureTextMode has the last word on visibility and alignment, so the values set around
    // this line are only provisional.
    textMode_ = textMode_ > 0 ? 0 : 1;
    layout_.textViewPhoto->textAlignment = kit::ui::TextAlignment::Left;
    configureTextMode();
}

void PictureViewController::configureTextMode() {
    auto& caption = *layout_.textViewPhoto;
    caption.hidden = textMode_ == 0;
    caption.font = kit::Font::boldSystemFont(kCaptionFontSize);
    caption.backgroundColor = kit::Color::white(0, kCaptionAlpha);
    caption.textColor = kit::Color::whiteColor();
    setTextViewHeight();
    // Showing an empty caption starts editing at once. A hidden one is left alone, which keeps
    // textViewDidEndEditing from focusing the caption again when it switches to mode 0. The
    // alignment is chosen afterwards because isEditing may have changed here.
    if (!caption.hidden && caption.text.empty() && !caption.isEditing()) caption.becomeFirstResponder();
    caption.textAlignment = caption.isEditing() && textMode_ == 1 ? kit::ui::TextAlignment::Left
                                                                   : kit::ui::TextAlignment::Center;
}

void PictureViewController::setTextViewHeight() {
    auto& caption = *layout_.textViewPhoto;
    const double lh = captionLineHeight();
    const double content = caption.textHeight() - 2 * kit::ui::TextView::kTextInset;
    // Whole lines of text, at least one, even when the text height is no more than the insets. In
    // mode 1 with a line height of 20, one line gives 20 + 15 = 35 points and three lines give 3 *
    // 32 = 96.
    const double lines = content / lh > 0 ? std::max(1.0, std::floor(content / lh)) : 1;
    const double k = textMode_ == 1 ? 1 : 2;
    const double height = lines <= 1 ? (lh + 15) * k : lines * k * 32;
    const double x = textMode_ == 1 ? 0 : caption.frame().x();
    const double screenHeight = kit::Screen::bounds().height();
    const double status = kit::ui::StatusBar::frame().height();
    double y = caption.frame().y();
    // The cases are tried in order: keep below the status bar; with the keyboard up, rise only if
    // the caption would reach into its space; well above the bottom bar, keep y but not above the
    // picture; otherwise rest on the bottom bar. In the last case a 35-point caption on a
    // 568-point screen with a 70-point bar gets y = 463 and ends at 498, where the bar begins.
    if (y <= status) {
        y = status;
    } else if (keyboardShowing_) {
        if (y + height > screenHeight - (fmKeyboard_.height() + kAboveKeyboard)) {
            y = screenHeight - (height + fmKeyboard_.height() + kAboveKeyboard);
        }
    } else if (y <= screenHeight - (layout_.viewBottom->frame().height() + 2 * lh)) {
        y = std::max(y, pictureOnScreen().y());
    } else {
        y = screenHeight - (layout_.viewBottom->frame().height() + height);
    }
    caption.setFrame({x, y, caption.frame().width(), height});
    // Scrolls to the end of text that is taller than the caption, so the last lines stay visible;
    // text that fits stays at 0.
    caption.setContentOffset({0, std::max(0.0, caption.contentSize.height - height)});
}

void PictureViewController::keyboardWillShow() {
    auto& caption = *layout_.textViewPhoto;
    const kit::Rect keyboard = kit::ui::Keyboard::frame();
    fmKeyboard_ = {view_->convertPointFromView(keyboard.origin, nullptr), keyboard.size};
    // Saved before the caption is lifted, because keyboardWillHide uses it to go back. The lift
    // below happens only if the caption would reach into the keyboard's space.
    fmtextViewSaved_ = caption.frame();
    const double screenHeight = kit::Screen::bounds().height();
    const kit::Rect frame = caption.frame();
    if (frame.y() + frame.height() > screenHeight - (fmKeyboard_.height() + kAboveKeyboard)) {
        caption.setFrame(withY(frame, screenHeight - (frame.height() + fmKeyboard_.height() + kAboveKeyboard)));
    }
    keyboardShowing_ = true;
}

// The caption's bottom edge goes back to where it was before the keyboard came up.
void PictureViewController::keyboardWillHide() {
    if (!keyboardShowing_) return;
    keyboardShowing_ = false;
    auto& caption = *layout_.textViewPhoto;
    // An unchanged y means the caption was not lifted, so its frame stays. Otherwise the saved
    // bottom edge is kept and added height grows upwards: saved y 284 and height 35 with a present
    // height of 64 give y = 255.
    if (caption.frame().y() == fmtextViewSaved_.y()) return;
    const double height = caption.frame().height();
    caption.setFrame({fmtextViewSaved_.x(), fmtextViewSaved_.y() + fmtextViewSaved_.height() - height,
                      fmtextViewSaved_.width(), height});
}

void PictureViewController::handleSingleTap() {
    auto& caption = *layout_.textViewPhoto;
    TLOG_DEBUG("[PVC] handleSingleTap: x:{} y:{}", tapAnywhere_->locationInView(view_.get()).x,
               tapAnywhere_->locationInView(view_.get()).y);
    if (caption.isEditing()) caption.resignFirstResponder();
}

void PictureViewController::move(kit::ui::GestureRecognizer& pan) {
    // While the keyboard is up, its handlers decide where the caption lies, so drags are ignored.
    if (keyboardShowing_) return;
    auto& caption = *layout_.textViewPhoto;
    const auto parent = caption.superview();
    const kit::Point p = pan.locationInView(parent.get());
    if (pan.state() == kit::ui::GestureRecognizer::State::Began) {
        // Stores the offset from the finger to the caption's corner, so the caption does not jump
        // under the finger. With the corner at y = 300 and the finger at 310 the offset is -10;
        // moving the finger to 350 puts the caption at 340.
        pointStart_ = {caption.frame().x() - p.x, caption.frame().y() - p.y};
        return;
    }
    double y = p.y + pointStart_.y;
    const double x = textMode_ == 1 ? 0 : p.x + pointStart_.x;
    const kit::Rect picture = pictureOnScreen();
    const double height = caption.frame().height();
    // Keeps the caption on the shown picture, since combineImageAndText draws it relative to the
    // picture's top. In mode 1 only the vertical position follows the finger.
    if (y + height > picture.y() + picture.height()) {
        y = picture.y() + picture.height() - height;
    } else if (y < picture.y()) {
        y = picture.y();
    }
    caption.setFrame({x, y, caption.frame().width(), height});
}

bool PictureViewController::textViewShouldBeginEditing(kit::ui::TextView&) { return true; }

void PictureViewController::textViewDidBeginEditing(kit::ui::TextView& view) {
    view.textAlignment = kit::ui::TextAlignment::Left;
}

bool PictureViewController::shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                                    const std::string& replacement) {
    // The return key ends editing and is not inserted. Only a replacement that is exactly one
    // newline counts; pasted text that contains newlines goes on to the length check.
    if (replacement == "\n") {
        view.resignFirstResponder();
        view.textAlignment = kit::ui::TextAlignment::Center;
        return false;
    }
    // The length the text would have after the change, in UTF-16 units: 10 units with 3 replaced
    // by 5 make 12. Too long a change is refused whole, not cut short.
    const int64_t length = text::utf16Length(view.text) - range.length + text::utf16Length(replacement);
    return length <= Constants::maxCaptionLength();
}

bool PictureViewController::textViewShouldEndEditing(kit::ui::TextView& view) {
    view.textAlignment = kit::ui::TextAlignment::Center;
    return true;
}

void PictureViewController::textViewDidEndEditing(kit::ui::TextView& view) {
    view.contentInset = {};
    // A caption left empty is switched off, so no blank box stays over the picture.
    if (view.text.empty()) {
        textMode_ = 0;
        configureTextMode();
    }
}

// The caption drawn at the picture's resolution over the picture.
std::shared_ptr<const kit::Image> PictureViewController::combineImageAndText() {
    if (!theImage_) return theImage_;
    const kit::Rect shown = pictureOnScreen();
    std::shared_ptr<const kit::Image> base = theImage_;
    // A picture narrower than it is shown is first redrawn at its shown size, which gives the
    // caption enough resolution to be drawn on.
    if (theImage_->size().width < shown.width()) {
        kit::ImageContext redraw({shown.width(), shown.height()});
        redraw.drawImage(*theImage_, {0, 0, shown.width(), shown.height()});
        base = redraw.image();
    }
    const kit::Size size = base->size();
    // Picture units per shown point, taken from the heights: a 1280 x 960 picture shown 320 x 240
    // gives 4. A caption at y = 304 over a picture whose top shows at 164 then lands at 4 * 140 =
    // 560. A shown height of zero gives 1, which avoids a division by zero.
    const double s = shown.height() > 0 ? size.height / shown.height() : 1;
    // The caption rendered at the picture's resolution, where it shows over the picture.
    auto& caption = *layout_.textViewPhoto;
    const kit::Rect at = caption.frame();
    // Rendered at the screen's scale times s, so the text is drawn at the size it will have in the
    // picture instead of being enlarged afterwards.
    const auto captionPicture = kit::ui::Renderer::render(caption, kit::Screen::scale() * s);
    const kit::Rect placed{at.x(), s * (at.y() - shown.y()), s * at.width(), s * at.height()};

    kit::ImageContext combined(size, false, kit::Screen::scale());
    combined.drawImage(*base, {0, 0, size.width, size.height});
    // Drawn after the picture so that it lies on top; if the caption could not be rendered, the
    // result is the picture alone.
    if (captionPicture) combined.drawImage(*captionPicture, placed);
    return combined.image();
}

}  // namespace tovik
