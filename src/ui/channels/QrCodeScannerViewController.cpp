/*
 * Runs the camera behind a scan window and passes the name and kind found in a QR code to the
 * delegate. viewWillAppear creates a reader and starts it, and viewWillDisappear stops and
 * releases it, so capture_ is null between appearances. A valid code stops the reader and reports
 * after a short delay. Any other code freezes the last picture with a message until the back
 * button resumes scanning. Whether imageViewScreen_ is visible tells these two states apart.
 */
#include "ui/channels/QrCodeScannerViewController.h"

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/audio/SystemSound.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "ui/channels/QrCodeLink.h"
#include "ui/common/UIViewClearWindow.h"

namespace tovik {

QrCodeScannerViewController::~QrCodeScannerViewController() {
    if (capture_) capture_->delegate.reset();
}

std::shared_ptr<QrCodeScannerViewController> QrCodeScannerViewController::self() {
    return std::dynamic_pointer_cast<QrCodeScannerViewController>(shared_from_this());
}

void QrCodeScannerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double width = kit::Screen::bounds().width();
    viewScanRect_ = std::make_shared<kit::ui::View>();
    // Centres a 240-wide square: on a screen 320 wide, x is (320 - 240) / 2 = 40.
    viewScanRect_->setFrame({(width - 240) / 2, 60, 240, 240});
    labelDecoded_ = std::make_shared<kit::ui::Label>();
    labelDecoded_->setFrame({20, 320, width - 40, 60});
    labelDecoded_->numberOfLines = 0;
    labelDecoded_->textAlignment = kit::ui::TextAlignment::Center;
    labelDecoded_->textColor = kit::Color::white(1);
    imageViewScreen_ = std::make_shared<kit::ui::ImageView>();
    imageViewScreen_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    viewClearWindow_ = std::make_shared<UIViewClearWindow>();
    viewClearWindow_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    for (const auto& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{labelDecoded_, viewScanRect_,
                                                                                 imageViewScreen_, viewClearWindow_})
        view()->addSubview(part);
}

void QrCodeScannerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    title = SystemHelper::localize("scan_qrcode");
    navigationItem()->title = title;
    navigationItem()->hidesBackButton = true;
    const std::weak_ptr<QrCodeScannerViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    const kit::Rect screen = kit::Screen::bounds();
    const kit::Rect frame = view()->frame();
    // Takes the full screen less the status and navigation bars. It must come before the overlays,
    // the preview and the scan rectangle, which are all sized from this view's bounds.
    view()->setFrame(
        {frame.x(), frame.y(), screen.width(), screen.height() - kit::ui::Window::kStatusBarHeight - kNavigationBarHeight});
    view()->backgroundColor = ThemeSettings::getBackgroundColor();

    capture_ = kit::QrCodeReader::make(kit::CaptureDevice::Position::Back);
    // Cleared so that the back button works again when the same screen is shown a second time.
    returningToDelegate_ = false;
    imageViewScreen_->hidden = true;
    imageViewScreen_->setFrame(view()->bounds());
    viewClearWindow_->setFrame(view()->bounds());
    capture_->preview()->setFrame(view()->bounds());
    // A newly added subview lies on top, so the overlays must be raised after this or the preview
    // would cover them.
    view()->addSubview(capture_->preview());
    bringOverlaysToFront();
    view()->bringSubviewToFront(imageViewScreen_);
    view()->bringSubviewToFront(viewClearWindow_);
    viewScanRect_->hidden = true;
    capture_->delegate = std::static_pointer_cast<kit::QrCodeReaderDelegate>(self());
    const kit::Rect scan = viewScanRect_->frame();
    const kit::Size size = view()->bounds().size;
    // Converts view coordinates to the reader's reference size. In a view 320 wide, a window at x
    // = 40 and 240 wide starts at 1/8 of the reference width and spans 3/4 of it. The mask below
    // takes the unscaled rectangle, because its overlay fills this view.
    const double across = kit::QrCodeReader::kScanReference.width / size.width;
    const double down = kit::QrCodeReader::kScanReference.height / size.height;
    capture_->scanRect = {scan.x() * across, scan.y() * down, scan.width() * across, scan.height() * down};
    viewClearWindow_->setMaskRect(scan);
    capture_->start();
    Tovik::setVisibleScreen(kScreenCode);
}

void QrCodeScannerViewController::bringOverlaysToFront() {
    view()->bringSubviewToFront(labelDecoded_);
    view()->bringSubviewToFront(viewScanRect_);
    view()->bringSubviewToFront(viewClearWindow_);
}

void QrCodeScannerViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    stopCapture();
    capture_.reset();
}

// Ends scanning for good by also clearing the delegate, unlike notValid, which keeps it so that
// scanning can resume. It may run twice, for example on a valid result and again when the screen
// disappears.
void QrCodeScannerViewController::stopCapture() {
    if (!capture_) return;
    capture_->stop();
    capture_->delegate.reset();
}

void QrCodeScannerViewController::captureResult(kit::QrCodeReader&, const std::string& text) {
    TLOG_INFO("[QRVC] Scan result {}", text);
    // Stored before the name is checked. A text that matches neither base link keeps the kind from
    // the scan before it.
    contactType_ = QrCodeLink::contactTypeOf(text, contactType_);
    const auto name = QrCodeLink::getName(text);
    if (!name) {
        labelDecoded_->text = SystemHelper::localize("not_tovik_qrcode");
        notValid();
        return;
    }
    kit::audio::SystemSound::vibrate();
    // Stopped before the delay, so the same code cannot be reported again while the delegate call
    // is pending.
    stopCapture();
    const std::weak_ptr<QrCodeScannerViewController> weak = self();
    // The name and kind are copied into the task. The weak pointer lets the screen be destroyed
    // during the delay, and then no call is made.
    kit::DispatchQueue::main()->after(kDelegateDelaySeconds, [weak, found = *name, type = contactType_] {
        if (auto screen = weak.lock()) screen->callDelegate(found, type);
    });
}

void QrCodeScannerViewController::callDelegate(const std::string& name, int type) {
    if (const auto listener = delegate.lock()) listener->qrCodeScannerViewController(*this, name, type);
}

// Swaps the live preview for the last scanned image, dimmed against a black background. The reader
// stays in capture_ with its delegate set, ready for onBackPressed to restart it.
void QrCodeScannerViewController::notValid() {
    viewScanRect_->hidden = true;
    viewClearWindow_->hidden = true;
    if (capture_) {
        capture_->stop();
        capture_->preview()->removeFromSuperview();
        imageViewScreen_->image = capture_->lastScannedImage();
    }
    imageViewScreen_->alpha = kFrozenAlpha;
    imageViewScreen_->hidden = false;
    view()->bringSubviewToFront(imageViewScreen_);
    // Raised after the image, which would otherwise hide the message.
    view()->bringSubviewToFront(labelDecoded_);
    view()->backgroundColor = kit::Color::blackColor();
}

void QrCodeScannerViewController::onBackPressed() {
    // A visible frozen image means the last code was rejected, so this press only returns to
    // scanning. The next press, with the image hidden, leaves the screen.
    if (!imageViewScreen_->hidden) {
        imageViewScreen_->hidden = true;
        viewClearWindow_->hidden = false;
        if (capture_) {
            capture_->start();
            // notValid removed the preview from the view. Adding it back puts it on top, so the
            // overlays are raised again below.
            view()->addSubview(capture_->preview());
        }
        bringOverlaysToFront();
        labelDecoded_->text.clear();
        view()->backgroundColor = kit::Color::clearColor();
        return;
    }
    // Ignores further presses while the screen is already being popped.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    stopCapture();
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
