/*
 * Declares the full-screen camera, the delegate through which it answers its opener and the record
 * of its views. The controller itself implements the callback interfaces of the picture preview,
 * the library picker, the gesture recognizers and the alerts, so their answers arrive at the
 * object that holds the capture session and the zoom, flash and orientation state. Buttons,
 * gestures and the volume key enter through public handlers, while that state can be read from
 * outside through const getters. Session set-up, capture and messages stay private.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/camera/CaptureDevice.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ViewController.h"
#include "ui/common/InformationAlert.h"
#include "ui/talk/PictureViewController.h"

namespace tovik {

class CameraViewController;
// Forward declarations are enough here, since references and shared_ptr members need no complete
// type; code that uses these objects has to include their headers itself.
class Contact;
class ImageMessage;

namespace kit {
// The kit namespace is reopened inside tovik, so these are tovik::kit classes; the same lines
// outside tovik would declare unrelated types.
class CapturePreviewView;
class CaptureSession;
class StillImageOutput;
}  // namespace kit
namespace kit::ui {
class Button;
class PinchGestureRecognizer;
class TapGestureRecognizer;
}  // namespace kit::ui

// Told when the camera hands control back to its opener (always without a picture:
// the preview has sent it); the opener takes the camera off the stack.
class CameraViewControllerDelegate {
public:
    virtual ~CameraViewControllerDelegate() = default;
    virtual void cameraViewController(CameraViewController& controller, std::shared_ptr<const kit::Image> image) = 0;
};

// Shared handles to the screen's views, null until a layout is filled in. Copying the record
// copies the handles, so both copies refer to the same views.
struct CameraViewLayout {
    std::shared_ptr<kit::ui::View> root;
    std::shared_ptr<kit::CapturePreviewView> viewPreview;
    std::shared_ptr<kit::ui::View> viewTools;
    std::shared_ptr<kit::ui::View> viewBottom;
    std::shared_ptr<kit::ui::Button> buttonSwitchCamera;
    std::shared_ptr<kit::ui::Button> buttonTakePicture;
    std::shared_ptr<kit::ui::Button> buttonBrowsePictures;
    std::shared_ptr<kit::ui::Button> buttonFlash;
    std::shared_ptr<kit::ui::Button> buttonBack;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::ImageView> imageTouchPoint;
    std::shared_ptr<kit::ui::ImageView> imageBrowsePictures;
};

// The full-screen camera that sends one contact a picture: a live preview of the
// back or front camera with flash, flip, tap-to-focus and pinch-zoom; the shutter or
// the volume-up key takes a still, the browse button picks a library picture. Either
// becomes an image message shown by the picture preview, whose answer returns to the
// opener or stays for another shot.
//
// Main thread only; the capture completion and the permission answers come back on it.
class CameraViewController : public kit::ui::ViewController,
                             public PictureViewControllerDelegate,
                             public kit::ui::ImagePickerControllerDelegate,
                             public kit::ui::GestureRecognizerDelegate,
                             public kit::ui::AlertViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 48;
    static constexpr double kPreviewHeightShare = 0.8875;
    static constexpr double kDimmedAlpha = 0.3;
    static constexpr double kFlashAlpha = 0.65;
    static constexpr double kFlashSeconds = 0.2;
    static constexpr double kTouchPointSeconds = 0.5;
    // Taken from the information alert's constant rather than written as a number, so the two tags
    // cannot drift apart.
    static constexpr int kSettingsAlertTag = kInformationAlertSettingsTag;
    static constexpr const char* kBrowseIdentifier = "browse_images_btn";
    // Ties the picture and text key of a flash choice to its device mode, so the three stay
    // together. The pointers own nothing; the table below fills them with string literals, which
    // live as long as the program.
    struct FlashRow {
        const char* image;
        const char* valueKey;
        kit::CaptureDevice::FlashMode mode;
    };
    // Order matters to code that goes by index: 0 is off, 1 is on, 2 is automatic, and an index
    // must stay within that range.
    static constexpr FlashRow kFlashRows[] = {
        {"camera_flash_off.png", "label_off", kit::CaptureDevice::FlashMode::Off},
        {"camera_flash_on.png", "label_on", kit::CaptureDevice::FlashMode::On},
        {"camera_flash_auto.png", "label_automatic", kit::CaptureDevice::FlashMode::Auto},
    };

    explicit CameraViewController(std::shared_ptr<Contact> contact);
    ~CameraViewController() override;
    // Returns the controller already under shared ownership, which the plain constructor leaves to
    // its caller.
    static std::shared_ptr<CameraViewController> initWithContact(const std::shared_ptr<Contact>& contact);

    // Weak, so the camera does not keep its opener alive; it has to be locked for each call and
    // may come back empty.
    std::weak_ptr<CameraViewControllerDelegate> delegate;
    // The getters that return references point into the controller, so a caller that may outlive
    // it should copy the shared_ptr instead.
    const std::shared_ptr<Contact>& contactTo() const { return contactTo_; }
    const CameraViewLayout& layout() const { return layout_; }
    int cameraPosition() const { return cameraPosition_; }
    int flashIndex() const { return flashIndex_; }
    bool processingImage() const { return processingImage_; }
    double effectiveScale() const { return effectiveScale_; }
    const std::shared_ptr<kit::CaptureSession>& session() const { return session_; }
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }

    void onButtonTakePicture();
    void onButtonFlash();
    void onButtonswitchCameras();
    void onButtonPhotos();
    void onBackPressed();
    // The key does not pass through the shutter button, so disabling that button does not stop it;
    // a check meant for both belongs in onButtonTakePicture.
    void onVolumeUpButtonPressed() { onButtonTakePicture(); }
    void handlePinchGesture(kit::ui::PinchGestureRecognizer& pinch);
    void handleTap(kit::ui::GestureRecognizer& tap);
    void orientationChanged();
    // The video orientation a capture uses for the device orientation now.
    int captureOrientation() const;
    int lastOrientation() const { return lastOrientation_; }

    void pictureViewController(PictureViewController& controller, std::shared_ptr<const kit::Image> image,
                               int result) override;
    void didFinishPickingMedia(kit::ui::ImagePickerController& picker, const kit::ui::PickedMedia& media) override;
    void imagePickerControllerDidCancel(kit::ui::ImagePickerController& picker) override;
    bool gestureRecognizerShouldBegin(kit::ui::GestureRecognizer& recognizer) override;
    bool shouldReceiveTouch(kit::ui::GestureRecognizer& recognizer, const kit::ui::Touch& touch) override;
    // Agrees for every pair, so a tap and a pinch may be recognised together instead of one
    // shutting out the other.
    bool shouldRecognizeSimultaneously(kit::ui::GestureRecognizer&, kit::ui::GestureRecognizer&) override {
        return true;
    }
    // One callback serves each alert that has this object as delegate, so an index has meaning
    // only together with the alert it came from.
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // Static, so it has no controller to connect the views to; that wiring has to happen once the
    // layout is returned.
    static CameraViewLayout makeLayout();
    std::shared_ptr<CameraViewController> self();
    kit::Permissions::Status isCameraAuthorized();
    void refreshCameraAuthorized();
    void setupAVCapture();
    void teardownAVCapture();
    void updateCameraSelection();
    std::shared_ptr<kit::CaptureDevice> device() const;
    bool hasFlash() const;
    // An int does not turn into a FlashMode by itself, so this answer needs a conversion or a
    // look-up before it can go to setFlash.
    int getFlashMode() const;
    void setFlash(kit::CaptureDevice::FlashMode mode);
    void updateFlash();
    void enableControls(bool enable);
    void setAccessibiltyLabels();
    void capturingStillImage(bool capturing);
    // The orientation travels with the result, as the device may have been turned between the
    // shutter and this call. An empty optional means no picture data, which differs from data of
    // zero length.
    void captureFinished(const std::optional<std::vector<uint8_t>>& jpeg, const std::string& error, int orientation);
    void unfreezePreview();
    std::shared_ptr<ImageMessage> makeMessage(const std::shared_ptr<const kit::Image>& picture, const char* source,
                                              double acquired) const;
    void showPreview(const std::shared_ptr<ImageMessage>& message, bool viewerOnly, const std::string& use);
    void popToOriginalView();
    void alertMessage(const std::string& message, bool showSettingsOptions);
    void displayErrorOnMainQueue(const std::string& title, const std::string& message);
    void closeCurrentAlertView();

    std::shared_ptr<Contact> contactTo_;
    CameraViewLayout layout_;
    // Null until a session is set up, so session() can answer null too.
    std::shared_ptr<kit::CaptureSession> session_;
    std::shared_ptr<kit::StillImageOutput> stillImageOutput_;
    int cameraPosition_ = 1;
    int lastOrientation_ = 1;
    // Starts at the position of the off row in kFlashRows.
    int flashIndex_ = 0;
    // Starts as true, unlike the availability flags below: at first the camera counts as
    // permitted, but none as found.
    bool cameraAuthorized_ = true;
    bool cameraFrontAvailable_ = false;
    bool cameraRearAvailable_ = false;
    bool hasCamera_ = false;
    bool firstTime_ = true;
    bool processingImage_ = false;
    bool returningToDelegate_ = false;
    bool errorShown_ = false;
    // Scales are factors, so the neutral start is 1; starting from 0, any product would stay 0.
    double beginGestureScale_ = 1;
    double effectiveScale_ = 1;
    std::optional<std::vector<uint8_t>> jpegData_;
    std::shared_ptr<kit::ui::View> flashView_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> tap_;
    std::shared_ptr<kit::ui::PinchGestureRecognizer> pinchGesture_;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
    // Optional, so "not registered" is a state of its own and no id value has to stand for it.
    std::optional<kit::ui::NotificationCenter::ObserverId> orientationObserver_;
    std::optional<kit::ui::NotificationCenter::ObserverId> volumeObserver_;
};

}  // namespace tovik
