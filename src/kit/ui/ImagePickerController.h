#pragma once

#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit {
class CaptureSession;
class StillImageOutput;
}  // namespace tovik::kit

namespace tovik::kit::ui {

class ImagePickerController;

// What a picker hands over: the picture as taken or picked, the square cut a person
// makes when editing is allowed (else nullptr), and the library link of a picked one.
struct PickedMedia {
    std::shared_ptr<const Image> originalImage;
    std::shared_ptr<const Image> editedImage;
    std::string referenceURL;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

// The system's picture picker: from the photo library (kit::PhotoLibrary) a grid of
// the pictures, each a button named by its file, or from the camera (kit::CaptureDevice) a live
// preview and a shutter. It answers its delegate and leaves dismissing to it; a picked
// file that does not decode stays in the grid behind an alert that says why.
// Identifiers: "picker_photo_<file name>", "picker_take_photo", "picker_cancel".
// Main thread only.
class ImagePickerController : public ViewController {
public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    enum class CameraDevice { Rear = 0, Front = 1 };

    static bool isSourceTypeAvailable(SourceType type);
    static bool isCameraDeviceAvailable(CameraDevice device);

    ~ImagePickerController() override;

    SourceType sourceType = SourceType::PhotoLibrary;
    CameraDevice cameraDevice = CameraDevice::Rear;
    bool allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    // The middle square of a picture, as an editing person leaves it.
    static std::shared_ptr<const Image> squareOf(const std::shared_ptr<const Image>& image);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void pick(const std::string& url);
    void tellUnreadable(const std::string& file, const Image::DecodeFailure& failure);
    void takePhoto();
    void cancel();
    void finish(const PickedMedia& media);

    std::shared_ptr<CaptureSession> session_;
    std::shared_ptr<StillImageOutput> output_;
    bool taking_ = false;
};

}  // namespace tovik::kit::ui
