/*
 * Runs a camera screen that takes a picture, or picks one from the photo library, and hands it to
 * a preview as an ImageMessage for one contact. The first appearance checks camera access and
 * queues the capture session, which then lives until the destructor, while gestures and observers
 * come and go with each appearance. A shot travels from the shutter through the still output to
 * captureFinished() and on to the preview, whose answer decides how far the navigation stack is
 * unwound. processingImage_ bars a second shot until that round ends, and effectiveScale_ carries
 * the zoom from the pinch to the capture.
 */
#include "ui/common/CameraViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/SelectedContact.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/camera/CapturePreviewView.h"
#include "kit/camera/CaptureSession.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/DeviceOrientation.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/PinchGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/VolumeButtons.h"
#include "media/ImageMessage.h"
#include "ptt/PTTController.h"
#include "ui/common/ImagePickers.h"
#include "ui/common/InformationAlert.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {
constexpr const char* kSettingsUrl = "app-settings:";
// TovikConfig stores the chosen camera as one of these numbers, so changing them would change the
// meaning of a saved choice.
constexpr int kBack = 1;
constexpr int kFront = 2;

// Any value other than kFront, 0 for example, selects the back camera.
kit::CaptureDevice::Position positionOf(int position) {
    return position == kFront ? kit::CaptureDevice::Position::Front : kit::CaptureDevice::Position::Back;
}
}  // namespace

CameraViewController::CameraViewController(std::shared_ptr<Contact> contact) : contactTo_(std::move(contact)) {}

CameraViewController::~CameraViewController() {
    // teardownAVCapture() dereferences session_, so it may run only when a session was set up.
    // Nothing called from this destructor may use self(), because the shared owner is already
    // gone.
    if (session_) teardownAVCapture();
    closeCurrentAlertView();
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    // viewWillDisappear() removes both observers and resets the handles; this covers a screen
    // destroyed while they are still registered.
    if (orientationObserver_) centre.removeObserver(*orientationObserver_);
    if (volumeObserver_) centre.removeObserver(*volumeObserver_);
}

std::shared_ptr<CameraViewController> CameraViewController::initWithContact(const std::shared_ptr<Contact>& contact) {
    return std::make_shared<CameraViewController>(contact);
}

// Needs a shared_ptr owner, so it cannot be used from the constructor; initWithContact() creates
// the screen with such an owner.
std::shared_ptr<CameraViewController> CameraViewController::self() {
    return std::static_pointer_cast<CameraViewController>(shared_from_this());
}

CameraViewLayout CameraViewController::makeLayout() {
    const kit::Rect screen = kit::Screen::bounds();
    const double width = screen.width();
    CameraViewLayout l;
    // The pointer type of the slot decides which view class is created, so a part added to the
    // layout needs just its frame here.
    auto make = [](auto& slot, kit::Rect frame) {
        slot = std::make_shared<typename std::remove_reference_t<decltype(slot)>::element_type>();
        slot->setFrame(frame);
    };
    const double bottomHeight = screen.height() * (1 - kPreviewHeightShare);
    make(l.root, {0, 0, width, screen.height()});
    make(l.viewPreview, {0, 0, width, screen.height() * kPreviewHeightShare});
    make(l.viewTools, {0, 0, width, 64});
    make(l.viewBottom, {0, screen.height() - bottomHeight, width, bottomHeight});
    make(l.buttonBack, {0, 20, 44, 44});
    // The title fills the gap between the back and flash buttons: on a screen 320 points wide it
    // spans 50 to 220, the flash button 220 to 264 and the flip button 270 to 314.
    make(l.labelTitle, {50, 20, width - 150, 44});
    make(l.buttonFlash, {width - 100, 20, 44, 44});
    make(l.buttonSwitchCamera, {width - 50, 20, 44, 44});
    // The x of 0 is provisional; viewDidLoad() centres the shutter.
    make(l.buttonTakePicture, {0, (bottomHeight - 56) / 2, 56, 56});
    make(l.buttonBrowsePictures, {10, (bottomHeight - 44) / 2, 44, 44});
    make(l.imageBrowsePictures, {10, (bottomHeight - 44) / 2, 44, 44});
    // Gets no parent here: handleTap() adds it to the preview, and a missing superview is how that
    // method knows that no focus mark is showing.
    make(l.imageTouchPoint, {0, 0, 60, 60});
    l.labelTitle->textAlignment = kit::ui::TextAlignment::Center;
    l.imageTouchPoint->image = ThemeSettings::imageNamed("camera_focus.png");
    for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{l.buttonBack, l.labelTitle, l.buttonFlash,
                                                                         l.buttonSwitchCamera}) {
        l.viewTools->addSubview(part);
    }
    // The image goes in before the button that shares its frame, so the button lies on top and
    // takes the touches.
    for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{l.imageBrowsePictures, l.buttonBrowsePictures,
                                                                         l.buttonTakePicture}) {
        l.viewBottom->addSubview(part);
    }
    // Order is depth: the preview starts at the top edge, so the tools must be added after it to
    // stay visible and reachable.
    l.root->addSubview(l.viewPreview);
    l.root->addSubview(l.viewTools);
    l.root->addSubview(l.viewBottom);
    return l;
}

void CameraViewController::loadView() {
    layout_ = makeLayout();
    view_ = layout_.root;
}

void CameraViewController::viewDidLoad() {
    auto& l = layout_;
    title = SystemHelper::localize("title_take_picture");
    beginGestureScale_ = 1;
    firstTime_ = true;
    cameraAuthorized_ = true;
    returningToDelegate_ = false;
    // captureOrientation() falls back on this value until the device has reported a change.
    lastOrientation_ = 1;
    flashIndex_ = 0;
    cameraPosition_ = TovikConfig::get()->cameraPosition();

    l.root->backgroundColor = kit::Color::blackColor();
    l.viewPreview->backgroundColor = kit::Color::blackColor();
    navigationItem()->hidesBackButton = true;
    std::weak_ptr<CameraViewController> weak = self();
    // Turns a method into a button action that holds the screen weakly. A strong capture would let
    // the screen's own buttons keep it alive; with this one, a press after the screen is gone does
    // nothing.
    auto call = [weak](void (CameraViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    navigationItem()->setLeftBarButtonItems(
        {UINavigationBarTovik::createButtonItem("back_arrow.png", call(&CameraViewController::onBackPressed))});

    const auto normal = kit::ui::ControlState::Normal;
    l.buttonBrowsePictures->setImage(ThemeSettings::imageNamed("camera_browse.png"), normal);
    l.buttonBrowsePictures->hidden = false;
    l.buttonFlash->setImage(ThemeSettings::imageNamed(kFlashRows[flashIndex_].image), normal);
    l.buttonSwitchCamera->setImage(ThemeSettings::imageNamed("camera_flip.png"), normal);
    l.buttonTakePicture->setImage(ThemeSettings::imageNamed("camera_take.png"), normal);
    // The screen's own back button lies on black: the bar's grey arrow would not show there.
    l.buttonBack->setImage(ThemeSettings::imageNamed("back_arrow_w.png"), normal);
    auto shutter = l.buttonTakePicture->frame();
    shutter.origin.x = kit::Screen::bounds().width() / 2 - shutter.width() / 2;
    l.buttonTakePicture->setFrame(shutter);
    l.labelTitle->textColor = kit::Color::whiteColor();
    l.labelTitle->text = contactTo_ ? contactTo_->displayName() : std::string();

    using Picker = kit::ui::ImagePickerController;
    // The two positions are asked for separately from the camera source: they decide whether
    // flipping makes sense, while hasCamera_ decides whether a shot can be taken at all.
    cameraFrontAvailable_ = Picker::isCameraDeviceAvailable(Picker::CameraDevice::Front);
    cameraRearAvailable_ = Picker::isCameraDeviceAvailable(Picker::CameraDevice::Rear);
    hasCamera_ = Picker::isSourceTypeAvailable(Picker::SourceType::Camera);
    if (!hasCamera_) l.buttonTakePicture->enabled = false;

    const std::pair<std::shared_ptr<kit::ui::Button>, void (CameraViewController::*)()> buttons[] = {
        {l.buttonSwitchCamera, &CameraViewController::onButtonswitchCameras},
        {l.buttonTakePicture, &CameraViewController::onButtonTakePicture},
        {l.buttonBrowsePictures, &CameraViewController::onButtonPhotos},
        {l.buttonFlash, &CameraViewController::onButtonFlash},
        {l.buttonBack, &CameraViewController::onBackPressed},
    };
    for (const auto& [button, action] : buttons) button->addTarget(call(action), kit::ui::ControlEvent::TouchUpInside);
}

void CameraViewController::viewWillAppear(bool) {
    auto& l = layout_;
    // Hidden here rather than at load: hiding it re-lays the stack, which would show
    // the screen before its load has finished.
    if (auto stack = navigationController()) stack->setNavigationBarHidden(true, false);
    std::weak_ptr<CameraViewController> weak = self();
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    // The handle is empty on the first appearance and again after viewWillDisappear(), so the
    // check keeps a single observer registered.
    if (!orientationObserver_) {
        orientationObserver_ = centre.addObserver(kit::ui::DeviceOrientation::kDidChangeNotification, [weak](auto&) {
            if (auto screen = weak.lock()) screen->orientationChanged();
        });
    }
    // New recognizers are made for each appearance, because viewWillDisappear() takes the old ones
    // off the view.
    tap_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    tap_->delegate = std::static_pointer_cast<kit::ui::GestureRecognizerDelegate>(self());
    tap_->addTarget([weak](kit::ui::GestureRecognizer& tap) {
        if (auto screen = weak.lock()) screen->handleTap(tap);
    });
    pinchGesture_ = std::make_shared<kit::ui::PinchGestureRecognizer>();
    pinchGesture_->delegate = std::static_pointer_cast<kit::ui::GestureRecognizerDelegate>(self());
    pinchGesture_->addTarget([weak](kit::ui::GestureRecognizer& pinch) {
        if (auto screen = weak.lock()) screen->handlePinchGesture(static_cast<kit::ui::PinchGestureRecognizer&>(pinch));
    });
    view_->addGestureRecognizer(tap_);
    view_->addGestureRecognizer(pinchGesture_);

    // The access check and the session set-up run once per screen; coming back from the preview
    // finds an existing session still in place.
    if (firstTime_) {
        effectiveScale_ = 1;
        firstTime_ = false;
        const auto status = isCameraAuthorized();
        if (status == kit::Permissions::Status::Authorized && hasCamera_) {
            // Queued, so it runs after the rest of this method has settled cameraPosition_, from
            // which setupAVCapture() picks the input.
            kit::DispatchQueue::main()->async([weak] {
                if (auto screen = weak.lock()) {
                    screen->setupAVCapture();
                    screen->updateFlash();
                }
            });
        } else {
            enableControls(false);
            // While access is undetermined the system's own question is being asked, so no alert
            // is added; a grant leads to refreshCameraAuthorized(), which turns the controls back
            // on. Without a camera, a text about permission would not help.
            if (status != kit::Permissions::Status::NotDetermined && hasCamera_) {
                // The way to the settings is offered from major version 8 on, with a text of its
                // own; clickedButtonAtIndex() applies the same limit.
                const int major = Tovik::iOsMajorVersion();
                alertMessage(SystemHelper::localize(major < 8 ? "camera_permission" : "camera_permission_new"),
                             major > 7);
            }
        }
    }
    l.root->backgroundColor = kit::Color::blackColor();
    // With no session yet this hides the flash button and selects row 0; the queued set-up calls
    // it again once an input can be asked.
    updateFlash();
    const kit::Rect screen = kit::Screen::bounds();
    const kit::Rect preview = l.viewPreview->frame();
    l.viewPreview->setFrame({preview.x(), preview.y(), screen.width(), screen.height() * kPreviewHeightShare});
    cameraPosition_ = TovikConfig::get()->cameraPosition();
    // This choice holds for the screen and is not written to TovikConfig. When either camera is
    // missing there is nothing to flip to, so the button is hidden.
    if (!cameraFrontAvailable_) {
        l.buttonSwitchCamera->hidden = true;
        cameraPosition_ = kBack;
    }
    if (!cameraRearAvailable_) l.buttonSwitchCamera->hidden = true;
    setAccessibiltyLabels();
}

void CameraViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Camera");
    // A successful shot leaves the shutter disabled and processingImage_ set. Both are released
    // here, when the preview has closed and the screen shows again.
    if (hasCamera_ && cameraAuthorized_) layout_.buttonTakePicture->enabled = true;
    processingImage_ = false;
    TLOG_INFO("[CAMERA]HookVb: PTT Control ON");
    // Paired with the call in viewWillDisappear(); without that one the volume buttons would stay
    // intercepted on other screens.
    kit::ui::VolumeButtons::setIntercepting(true);
    std::weak_ptr<CameraViewController> weak = self();
    if (!volumeObserver_) {
        // The key is reported on the thread that saw it.
        volumeObserver_ = kit::ui::NotificationCenter::defaultCenter().addObserver(
            kit::ui::VolumeButtons::kUpPressedNotification, [weak](auto&) {
                kit::DispatchQueue::main()->async([weak] {
                    if (auto screen = weak.lock()) screen->onVolumeUpButtonPressed();
                });
            });
    }
    // Starts transparent and without a parent: capturingStillImage() adds it and fades it in,
    // unfreezePreview() fades it out and removes it.
    flashView_ = std::make_shared<kit::ui::View>();
    flashView_->setFrame(view_->frame());
    flashView_->backgroundColor = kit::Color::blackColor();
    flashView_->alpha = 0;
}

// Undoes what the two appearance methods hooked up. The capture session is left alone, because the
// preview pushed over this screen may lead back to it and the set-up is not repeated.
void CameraViewController::viewWillDisappear(bool) {
    TLOG_INFO("[CAMERA]UnhookVb: PTT Control OFF");
    kit::ui::VolumeButtons::setIntercepting(false);
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    if (volumeObserver_) centre.removeObserver(*volumeObserver_);
    // The reset matters as much as the removal: viewDidAppear() registers again only when the
    // handle is empty.
    volumeObserver_.reset();
    if (orientationObserver_) centre.removeObserver(*orientationObserver_);
    orientationObserver_.reset();
    for (const auto& recognizer : std::vector<std::shared_ptr<kit::ui::GestureRecognizer>>{tap_, pinchGesture_}) {
        if (!recognizer) continue;
        // Without its delegate, a recognizer that something else still holds no longer asks this
        // screen about touches.
        recognizer->delegate.reset();
        view_->removeGestureRecognizer(recognizer);
    }
}

// ---- Access and the session ----------------------------------------------------------------

kit::Permissions::Status CameraViewController::isCameraAuthorized() {
    // More than a query: it sets cameraAuthorized_ and, when access is undetermined, starts the
    // system's request. The returned status was read before the answer, so the caller sees
    // NotDetermined and the outcome arrives through the callback.
    cameraAuthorized_ = true;
    const auto status = kit::Permissions::status(kit::Permissions::Kind::Camera);
    switch (status) {
        case kit::Permissions::Status::NotDetermined: {
            cameraAuthorized_ = false;
            std::weak_ptr<CameraViewController> weak = self();
            kit::Permissions::request(kit::Permissions::Kind::Camera, [weak](bool granted) {
                // The answer is carried to the main queue before the screen's state or controls
                // are touched.
                kit::DispatchQueue::main()->async([weak, granted] {
                    const auto screen = weak.lock();
                    if (!screen) return;
                    screen->cameraAuthorized_ = granted;
                    if (granted) {
                        TLOG_INFO("Granted access to video");
                    } else {
                        TLOG_INFO("Not granted access to video");
                    }
                    if (granted) screen->refreshCameraAuthorized();
                });
            });
            break;
        }
        case kit::Permissions::Status::Authorized: break;
        // Every remaining status, a denial among them, counts as no access.
        default: cameraAuthorized_ = false; break;
    }
    return status;
}

// Access can be granted on a device that has no camera, so both conditions are checked; in that
// case no session is built and the controls stay dimmed.
void CameraViewController::refreshCameraAuthorized() {
    const bool usable = hasCamera_ && cameraAuthorized_;
    if (usable) {
        std::weak_ptr<CameraViewController> weak = self();
        kit::DispatchQueue::main()->async([weak] {
            if (auto screen = weak.lock()) {
                screen->setupAVCapture();
                screen->updateFlash();
            }
        });
    }
    enableControls(usable);
}

void CameraViewController::enableControls(bool enable) {
    // Browsing the library does not depend on the camera, so its button is left as it is.
    for (const auto& button : {layout_.buttonTakePicture, layout_.buttonSwitchCamera}) {
        button->enabled = enable;
        button->alpha = enable ? 1.0 : kDimmedAlpha;
    }
}

void CameraViewController::setupAVCapture() {
    // A repeated call finds the session and leaves, which keeps it to one session per screen.
    if (session_) return;
    session_ = std::make_shared<kit::CaptureSession>();
    session_->sessionPreset = kit::CaptureSession::kPresetPhoto;
    // Returns at once when session_ is null, so it must come after the session is created; running
    // it before startRunning() lets the session start with its camera attached.
    updateCameraSelection();
    layout_.viewPreview->clipsToBounds = true;
    layout_.viewPreview->setSession(session_);
    auto output = std::make_shared<kit::StillImageOutput>();
    // If the session refuses the output, stillImageOutput_ stays null and onButtonTakePicture()
    // logs and returns instead of capturing.
    if (session_->canAddOutput(output)) {
        session_->addOutput(output);
        stillImageOutput_ = output;
        std::weak_ptr<CameraViewController> weak = self();
        output->capturingStillImageChanged = [weak](bool capturing) {
            if (auto screen = weak.lock()) screen->capturingStillImage(capturing);
        };
    }
    session_->startRunning();
}

// Requires session_ to be set. The capture callback is cleared before the output is removed, and
// the preview lets go of the session before the reference held here is dropped.
void CameraViewController::teardownAVCapture() {
    session_->stopRunning();
    if (stillImageOutput_) {
        stillImageOutput_->capturingStillImageChanged = nullptr;
        session_->removeOutput(stillImageOutput_);
    }
    stillImageOutput_ = nullptr;
    if (layout_.viewPreview) layout_.viewPreview->setSession(nullptr);
    session_ = nullptr;
}

// Null without a session or an input. updateCameraSelection() leaves at most one input in the
// session, so the first one is the camera in use.
std::shared_ptr<kit::CaptureDevice> CameraViewController::device() const {
    return session_ && !session_->inputs().empty() ? session_->inputs().front() : nullptr;
}

void CameraViewController::updateCameraSelection() {
    if (!session_) return;
    // A copy of the list, because the loop below removes from the session while walking it and the
    // fallback at the end needs the old inputs again.
    const auto previous = session_->inputs();
    for (const auto& input : previous) session_->removeInput(input);
    std::shared_ptr<kit::CaptureDevice> picked;
    // The first device at the wanted position that the session accepts wins. The old inputs are
    // already out by then, so they cannot be the reason for a refusal.
    for (const auto& candidate : kit::CaptureDevice::devices()) {
        if (candidate->position() != positionOf(cameraPosition_)) continue;
        if (session_->canAddInput(candidate)) {
            picked = candidate;
            break;
        }
    }
    if (picked) {
        session_->addInput(picked);
    } else {
        displayErrorOnMainQueue("", "No camera found");
        setAccessibiltyLabels();
        // Puts the former input back, so a failed change does not leave the session without the
        // camera it had.
        for (const auto& input : previous) session_->addInput(input);
    }
}

// ---- Flash and flip ------------------------------------------------------------------------

bool CameraViewController::hasFlash() const {
    const auto camera = device();
    return camera && camera->hasFlash();
}

int CameraViewController::getFlashMode() const {
    const auto camera = device();
    // Answers 0 without a camera, without a flash or when the device cannot be locked, so a caller
    // cannot tell these cases from a real mode 0.
    if (!camera || !camera->hasFlash() || !camera->lockForConfiguration()) return 0;
    const int mode = static_cast<int>(camera->flashMode());
    camera->unlockForConfiguration();
    return mode;
}

void CameraViewController::setFlash(kit::CaptureDevice::FlashMode mode) {
    const auto camera = device();
    if (!camera || !camera->hasFlash() || !camera->lockForConfiguration()) return;
    camera->setFlashMode(mode);
    camera->unlockForConfiguration();
}

void CameraViewController::updateFlash() {
    layout_.buttonFlash->hidden = !hasFlash();
    // The number of the mode doubles as the row in kFlashRows, so it is held to the rows 0 to 2: a
    // 3 would become 2 and a -1 would become 0.
    flashIndex_ = std::clamp(getFlashMode(), 0, 2);
    layout_.buttonFlash->setImage(ThemeSettings::imageNamed(kFlashRows[flashIndex_].image),
                                  kit::ui::ControlState::Normal);
}

void CameraViewController::onButtonFlash() {
    // Steps through the rows 0, 1, 2 and back to 0.
    flashIndex_ = flashIndex_ >= 2 ? 0 : flashIndex_ + 1;
    layout_.buttonFlash->setImage(ThemeSettings::imageNamed(kFlashRows[flashIndex_].image),
                                  kit::ui::ControlState::Normal);
    setFlash(kFlashRows[flashIndex_].mode);
    setAccessibiltyLabels();
}

void CameraViewController::onButtonswitchCameras() {
    cameraPosition_ = cameraPosition_ == kBack ? kFront : kBack;
    // Saved at once, because viewWillAppear() reads the position back from TovikConfig and would
    // otherwise undo the flip.
    TovikConfig::get()->setCameraPosition(cameraPosition_);
    updateCameraSelection();
    // Must follow updateCameraSelection(): hasFlash() asks the camera that is in the session now,
    // and the two cameras may differ.
    layout_.buttonFlash->hidden = !hasFlash();
    setAccessibiltyLabels();
}

// Called again after a flash or camera change, since the spoken texts are built from flashIndex_
// and cameraPosition_ as they are at that moment.
void CameraViewController::setAccessibiltyLabels() {
    auto& l = layout_;
    l.buttonBack->accessibilityLabel = SystemHelper::localize("button_back");
    l.buttonBrowsePictures->accessibilityLabel = SystemHelper::localize("label_browse_images");
    l.buttonBrowsePictures->accessibilityIdentifier = kBrowseIdentifier;
    l.buttonFlash->accessibilityLabel = SystemHelper::localize("button_flash");
    // An index outside 0 to 2 is read as row 0 rather than reaching past the rows.
    const int row = flashIndex_ >= 0 && flashIndex_ <= 2 ? flashIndex_ : 0;
    l.buttonFlash->accessibilityValue = SystemHelper::localize(kFlashRows[row].valueKey);
    l.buttonSwitchCamera->accessibilityLabel =
        SystemHelper::localize("button_switch_camera") + ",," +
        SystemHelper::localize(cameraPosition_ == kBack ? "label_rear_camera" : "label_front_camera");
    l.buttonTakePicture->accessibilityLabel = SystemHelper::localize("button_take_picture");
}

// ---- Focus and zoom ------------------------------------------------------------------------

bool CameraViewController::shouldReceiveTouch(kit::ui::GestureRecognizer&, const kit::ui::Touch& touch) {
    // The recognizers sit on the view of the whole screen, so a touch that lands on a button is
    // refused here; otherwise pressing the shutter would count as a tap to focus too.
    const auto hit = view_->hitTest(view_->locationOfTouch(touch));
    return !std::dynamic_pointer_cast<kit::ui::Button>(hit);
}

bool CameraViewController::gestureRecognizerShouldBegin(kit::ui::GestureRecognizer& recognizer) {
    // pinch.scale() counts from the start of the current pinch, so the zoom reached so far is kept
    // as its base: at 2.0 a pinch of 1.5 gives 3.0, and the next pinch starts from 3.0.
    if (&recognizer == pinchGesture_.get()) beginGestureScale_ = effectiveScale_;
    return true;
}

void CameraViewController::handleTap(kit::ui::GestureRecognizer& tap) {
    if (tap.state() != kit::ui::GestureRecognizer::State::Ended || !cameraAuthorized_) return;
    const auto camera = kit::CaptureDevice::deviceAt(positionOf(cameraPosition_));
    using Focus = kit::CaptureDevice::FocusMode;
    using Exposure = kit::CaptureDevice::ExposureMode;
    if (!camera || !camera->isFocusPointOfInterestSupported() || !camera->isFocusModeSupported(Focus::AutoFocus)) {
        return;
    }
    auto& preview = *layout_.viewPreview;
    const kit::Point p = tap.locationInView(&preview);
    auto& circle = *layout_.imageTouchPoint;
    // While the mark from an earlier tap is showing it is neither moved nor added again, so one
    // removal is scheduled per showing.
    if (!circle.superview()) {
        circle.setCenter(p);
        preview.addSubview(layout_.imageTouchPoint);
        std::weak_ptr<kit::ui::ImageView> weakCircle = layout_.imageTouchPoint;
        kit::DispatchQueue::main()->after(kTouchPointSeconds, [weakCircle] {
            if (auto shown = weakCircle.lock()) shown->removeFromSuperview();
        });
    }
    std::string error;
    // The settings below may be changed only while the device is locked. A refused lock returns
    // here, so unlockForConfiguration() is not called without a lock.
    if (!camera->lockForConfiguration(&error)) {
        TLOG_DEBUG("[CameraView] ERROR = {}", error);
        return;
    }
    camera->setFocusMode(Focus::AutoFocus);
    // The point of interest runs from 0 to 1 on axes turned against the upright preview: in a
    // preview 320 wide and 400 high, a tap at (80, 100) gives x = 100 / 400 = 0.25 and y = 1 - 80
    // / 320 = 0.75.
    const kit::Point interest{p.y / preview.frame().height(), 1 - p.x / preview.frame().width()};
    if (camera->isExposurePointOfInterestSupported()) {
        camera->setFocusPointOfInterest(interest);
        // One-time exposure is preferred and continuous exposure is the fallback; with neither
        // supported, the exposure mode stays as it was.
        if (camera->isExposureModeSupported(Exposure::AutoExpose)) {
            camera->setExposurePointOfInterest(interest);
            camera->setExposureMode(Exposure::AutoExpose);
        } else if (camera->isExposureModeSupported(Exposure::ContinuousAutoExposure)) {
            camera->setExposurePointOfInterest(interest);
            camera->setExposureMode(Exposure::ContinuousAutoExposure);
        }
    }
    camera->unlockForConfiguration();
    TLOG_DEBUG("[CameraView] FOCUS OK");
}

void CameraViewController::handlePinchGesture(kit::ui::PinchGestureRecognizer& pinch) {
    auto& preview = *layout_.viewPreview;
    // A pinch located outside the preview leaves the zoom unchanged.
    if (!preview.pointInside(preview.convertPointFromView(pinch.location(), nullptr))) return;
    // The zoom stays at 1 or more and, once there is an output, within its crop limit: from 3.0 a
    // pinch of 2.0 asks for 6.0 and is held to 4.0 if that is the limit. onButtonTakePicture()
    // passes the same value to the capture, so the shot follows what the preview shows.
    effectiveScale_ = std::max(1.0, beginGestureScale_ * pinch.scale());
    if (stillImageOutput_) effectiveScale_ = std::min(effectiveScale_, stillImageOutput_->videoMaxScaleAndCropFactor());
    std::weak_ptr<kit::CapturePreviewView> weakPreview = layout_.viewPreview;
    const double scale = effectiveScale_;
    kit::ui::Animation::animateWithDuration(0.025, [weakPreview, scale] {
        if (auto shown = weakPreview.lock()) shown->transform = kit::AffineTransform::scale(scale, scale);
    });
}

// ---- Capture -------------------------------------------------------------------------------

void CameraViewController::orientationChanged() {
    // Stores a capture orientation, not the device's own number: 3 is kept as 4 and 4 as 3, while
    // 0, 1 and 6 become 1. A value without a case, such as 5, leaves the last one standing.
    switch (kit::ui::DeviceOrientation::orientation()) {
        case 0:
        case 1:
        case 6: lastOrientation_ = 1; break;
        case 2: lastOrientation_ = 2; break;
        case 3: lastOrientation_ = 4; break;
        case 4: lastOrientation_ = 3; break;
        default: break;
    }
}

// The landscape rows are the opposite of those remembered on a change.
int CameraViewController::captureOrientation() const {
    // Reads 3, 4 and 6 live and takes the rest from what orientationChanged() stored, so a device
    // that reported 2 and then 5 still gives 2.
    switch (kit::ui::DeviceOrientation::orientation()) {
        case 3: return 3;
        case 4: return 4;
        case 6: return 1;
        default: return lastOrientation_;
    }
}

void CameraViewController::onButtonTakePicture() {
    const bool background = Tovik::getClient()->background();
    if (!hasCamera_ || !cameraAuthorized_ || background) {
        TLOG_ERROR("[CVC]->onButtonTakePicture: hasCamera:{} cameraAuthorized:{} backGround:{}",
                   hasCamera_ ? "Yes" : "No", cameraAuthorized_ ? "Yes" : "No", background ? "Yes" : "No");
        return;
    }
    if (!stillImageOutput_) {
        TLOG_ERROR("[CVC] - onButtonTakePicture - stillImageOutput nil!");
        return;
    }
    // Drops a press that comes while a shot is under way. The flag is set before the capture
    // starts, so the next press already sees it.
    if (processingImage_) return;
    processingImage_ = true;
    layout_.buttonTakePicture->enabled = false;
    // Read once and carried into the callback: the device may be turned before the picture
    // arrives, and captureFinished() has to judge it by the orientation this shot was taken with.
    const int orientation = captureOrientation();
    // A reference, so the settings land in the output's own connection; they have to be in place
    // before the capture starts.
    auto& connection = stillImageOutput_->connection();
    connection.videoOrientation = orientation;
    connection.videoScaleAndCropFactor = effectiveScale_;
    connection.automaticallyAdjustsVideoMirroring = true;
    std::weak_ptr<CameraViewController> weak = self();
    const auto finish = [weak, orientation](std::optional<std::vector<uint8_t>> jpeg, const std::string& error) {
        if (auto screen = weak.lock()) screen->captureFinished(jpeg, error, orientation);
    };
    // An inactive connection reports through the same callback as a real capture, so the alert and
    // the release of the shutter are handled in one place.
    if (connection.enabled && stillImageOutput_->isConnectionActive()) {
        stillImageOutput_->captureStillImageAsynchronously(finish);
    } else {
        finish(std::nullopt, "Take picture failed");
    }
}

void CameraViewController::capturingStillImage(bool capturing) {
    // Reacts to the start of a capture; the way back is unfreezePreview(), which captureFinished()
    // queues. flashView_ is null until the screen has appeared.
    if (!capturing || !flashView_) return;
    view_->addSubview(flashView_);
    std::weak_ptr<kit::ui::View> weakFlash = flashView_;
    kit::ui::Animation::animateWithDuration(kFlashSeconds, [weakFlash] {
        if (auto shown = weakFlash.lock()) shown->alpha = kFlashAlpha;
    });
    // Stops the live picture until unfreezePreview() switches the connection on again.
    layout_.viewPreview->setConnectionEnabled(false);
}

void CameraViewController::captureFinished(const std::optional<std::vector<uint8_t>>& jpeg, const std::string& error,
                                           int orientation) {
    const bool failed = !error.empty() || !jpeg;
    // An error text becomes the title of the alert. Missing data without a text passes an empty
    // title, which displayErrorOnMainQueue() replaces with the general one.
    if (!error.empty()) {
        displayErrorOnMainQueue(error, "Take picture failed");
    } else if (!jpeg) {
        displayErrorOnMainQueue("", "Take picture failed: received null sample buffer");
    }
    // A failed capture would otherwise leave the shutter off until the screen shows again.
    const auto picture = failed ? nullptr : kit::Image::decode(*jpeg);
    if (failed || jpeg->empty() || !picture) {
        layout_.buttonTakePicture->enabled = true;
        processingImage_ = false;
    } else {
        // Kept so that pictureViewController() can save the shot once it is used; onButtonPhotos()
        // clears it, so a picture picked from the library is not saved there a second time.
        jpegData_ = jpeg;
        const auto message = makeMessage(picture, PictureViewController::kCameraSource, kit::Clock::now());
        // A portrait shot is one whose picture came out upright: a desktop camera hands
        // over what it sees as it is, wider than high whatever the orientation asked.
        const bool portrait = (orientation == 1 || orientation == 2) && picture->size().height > picture->size().width;
        // With orientation 1, a picture of 1080 by 1920 counts as portrait and one of 1920 by 1080
        // does not. The shutter stays off on this path until viewDidAppear() runs again.
        showPreview(message, portrait, SystemHelper::localize("button_done"));
    }
    std::weak_ptr<CameraViewController> weak = self();
    // Queued after success and failure alike, since capturingStillImage() may have stopped the
    // preview in both cases.
    kit::DispatchQueue::main()->async([weak] {
        if (auto screen = weak.lock()) screen->unfreezePreview();
    });
}

void CameraViewController::unfreezePreview() {
    // Comes before the check for the flash view, so the preview runs again even when there is
    // none.
    layout_.viewPreview->setConnectionEnabled(true);
    if (!flashView_) return;
    std::weak_ptr<kit::ui::View> weakFlash = flashView_;
    kit::ui::Animation::animateWithDuration(
        kFlashSeconds,
        [weakFlash] {
            if (auto shown = weakFlash.lock()) shown->alpha = 0;
        },
        [weakFlash](bool) {
            // Waits for the fade to end. If the view stayed, it would lie over the whole screen
            // although it is transparent.
            if (auto shown = weakFlash.lock()) shown->removeFromSuperview();
        });
}

std::shared_ptr<ImageMessage> CameraViewController::makeMessage(const std::shared_ptr<const kit::Image>& picture,
                                                                const char* source, double acquired) const {
    auto message = std::make_shared<ImageMessage>(picture, source);
    message->setContact(contactTo_);
    message->setTimeAquired(acquired);
    message->setContentType(TovikProtocol::contentTypeJpeg());
    // The subchannel and the channel user come from the contact active in the PTT controller, not
    // from contactTo_; when either is missing, the message gets an empty string.
    const auto& selected = PTTController::instance().activeContact();
    message->setSubChannel(selected.subchannel().value_or(""));
    const auto user = selected.channelUser();
    message->setChannelUser(user ? user->name() : std::string());
    return message;
}

void CameraViewController::showPreview(const std::shared_ptr<ImageMessage>& message, bool viewerOnly,
                                       const std::string& use) {
    auto preview = PictureViewController::initWithImageMessage(message);
    // The answer comes back through pictureViewController(), which clears this delegate so that a
    // preview is heard once.
    preview->delegate = std::static_pointer_cast<PictureViewControllerDelegate>(self());
    preview->lockSize = true;
    preview->viewerOnly = viewerOnly;
    preview->stringUse = use;
    preview->stringCancel = SystemHelper::localize("button_cancel");
    if (auto stack = navigationController()) stack->pushViewController(preview, false);
}

// ---- The photo library ---------------------------------------------------------------------

void CameraViewController::onButtonPhotos() {
    jpegData_.reset();
    // The system does not ask again after a denial, so the person is shown an alert with the way
    // to the settings instead.
    if (kit::Permissions::status(kit::Permissions::Kind::PhotoLibrary) == kit::Permissions::Status::Denied) {
        alertMessage(SystemHelper::localize("photos_permission_new"), true);
        return;
    }
    // A false answer ends this call without a picker; the method hands itself to
    // openAgainOnGrant() as the action to run on a grant.
    if (!SystemHelper::photoLibraryAuthorized(openAgainOnGrant(self(), &CameraViewController::onButtonPhotos))) return;
    const auto picker = makeImagePicker(kit::ui::ImagePickerController::SourceType::PhotoLibrary, false, self());
    const auto stack = navigationController();
    if (picker && stack) stack->presentViewController(picker, true);
}

void CameraViewController::didFinishPickingMedia(kit::ui::ImagePickerController& picker,
                                                 const kit::ui::PickedMedia& media) {
    // A picked item without a library asset gets an acquired time of 0; a camera shot carries the
    // current clock time instead.
    const auto asset = kit::PhotoLibrary::assetForURL(media.referenceURL);
    const auto message =
        makeMessage(media.originalImage, PictureViewController::kLibrarySource, asset ? asset->creationDate : 0);
    // The picker was presented over the same stack that showPreview() pushes onto, so it is closed
    // first, and without animation.
    picker.dismissViewControllerAnimated(false);
    showPreview(message, false, SystemHelper::localize("button_use"));
}

void CameraViewController::imagePickerControllerDidCancel(kit::ui::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(false);
}

// ---- Answers and the way back --------------------------------------------------------------

void CameraViewController::pictureViewController(PictureViewController& preview, std::shared_ptr<const kit::Image>,
                                                 int result) {
    preview.delegate.reset();
    if (result == PictureViewResultUsed) {
        if (TovikConfig::get()->saveImagesToLibrary()) {
            // jpegData_ is filled by a shot and is empty for a library picture, which therefore
            // skips the save. The saved picture is the one captured here, not the image the
            // preview passes back.
            const auto picture = jpegData_ ? kit::Image::decode(*jpegData_) : nullptr;
            if (picture) {
                kit::PhotoLibrary::saveImage(picture, [](const std::string&) {});
            } else {
                TLOG_DEBUG("[CVC] not saving image - Not from the camera");
            }
        }
        popToOriginalView();
    } else if (result == PictureViewResultCancelled) {
        popToOriginalView();
    } else if (auto stack = navigationController()) {
        // Any other result takes away just the preview, which leaves the camera ready for another
        // shot.
        stack->popViewControllerAnimated(false);
    }
}

void CameraViewController::popToOriginalView() {
    const auto stack = navigationController();
    if (!stack) return;
    const auto screens = stack->viewControllers();
    const size_t n = screens.size();
    // The preview is on top at n - 1, the camera at n - 2 and the screen beneath it at n - 3. With
    // A, B, camera and preview, n is 4 and the pop goes to index 1, which is B, without calling
    // the delegate. With fewer than four, the preview alone is popped and the delegate is called
    // with a null second argument.
    if (n < 4) {
        stack->popViewControllerAnimated(false);
        if (auto opener = delegate.lock()) opener->cameraViewController(*this, nullptr);
    } else {
        stack->popToViewController(screens[n - 3], true);
    }
}

void CameraViewController::onBackPressed() {
    // Two buttons lead here and the pop is animated, so a second press could arrive in between;
    // the flag keeps it from popping another screen.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

// ---- Alerts --------------------------------------------------------------------------------

void CameraViewController::alertMessage(const std::string& message, bool showSettingsOptions) {
    // Closes the alert before it, so one is up at a time. The new one is held in currentAlertView_
    // so that the destructor can close it as well.
    closeCurrentAlertView();
    currentAlertView_ = makeInformationAlert(message, std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                             showSettingsOptions);
    currentAlertView_->show();
}

void CameraViewController::clickedButtonAtIndex(kit::ui::AlertView&, int index) {
    // Index 1 leads to the settings; the version check matches the one made where the camera alert
    // is built, and other buttons just close the alert.
    if (index == 1 && Tovik::iOsMajorVersion() > 7) kit::ui::UrlOpener::openURL(kSettingsUrl);
}

void CameraViewController::displayErrorOnMainQueue(const std::string& title, const std::string& message) {
    const std::string shown = title.empty() ? SystemHelper::localize("alert_error") : title;
    // The block carries copies of the texts and does not refer to the screen, so the alert appears
    // even if the screen has gone. It is not kept in currentAlertView_, so closeCurrentAlertView()
    // does not touch it.
    kit::DispatchQueue::main()->async([shown, message] {
        kit::ui::AlertView::make(shown, message, {}, SystemHelper::localize("button_dismiss"), {})->show();
    });
}

void CameraViewController::closeCurrentAlertView() {
    if (!currentAlertView_) return;
    // Detached before the dismissal, so that closing the alert from code, possibly from the
    // destructor, is not reported to this screen as a button press.
    currentAlertView_->delegate.reset();
    if (currentAlertView_->isVisible()) currentAlertView_->dismissWithClickedButtonIndex(0, false);
    currentAlertView_ = nullptr;
}

}  // namespace tovik
