/*
 * Builds the picker's screen, either a camera preview with a shutter or a grid of library photos,
 * and turns taps into calls on the delegate. session_ and output_ are made in loadView for the
 * camera alone, so a null session_ marks the library case when the view appears, disappears or is
 * destroyed. A tapped tile goes through pick, which looks the photo up and decodes it again; the
 * shutter goes through takePhoto, which answers later from a callback. Both hand their pictures to
 * finish.
 */
#include "kit/ui/ImagePickerController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kit/camera/CapturePreviewView.h"
#include "kit/camera/CaptureSession.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ButtonColumn.h"
#include "kit/ui/ScrollView.h"

namespace tovik::kit::ui {

namespace {

CaptureDevice::Position positionOf(ImagePickerController::CameraDevice device) {
    return device == ImagePickerController::CameraDevice::Front ? CaptureDevice::Position::Front
                                                                 : CaptureDevice::Position::Back;
}

// The library's photos as square thumbnails, kColumns to a row, scrolling when
// there are more rows than show; each tile drawn at its size once it is known.
class PhotoGrid : public ScrollView {
public:
    static constexpr int kColumns = 4;
    static constexpr double kGap = 2;
    // The most pixels a side of the picture a tile keeps to draw itself again: a
    // camera's photo as decoded holds tens of megabytes.
    static constexpr double kKeptSide = 512;

    // The picture may be null, and the tile then keeps its title. A 3000 by 3000 cut is shrunk to
    // 512 by 512 before it is stored.
    void addPhoto(const std::shared_ptr<Button>& tile, std::shared_ptr<const Image> picture) {
        if (picture && std::max(picture->pixelWidth(), picture->pixelHeight()) > kKeptSide)
            picture = picture->resized({kKeptSide, kKeptSide}, 1);
        addSubview(tile);
        tiles_.push_back({tile, std::move(picture)});
        // Zero matches no drawable side, so the next layout with room draws each stored picture
        // again, the new one included.
        drawnSide_ = 0;
        setNeedsLayout();
    }

    void layoutSubviews() override {
        // Four columns have five gaps: at a width of 322 the side is (322 - 10) / 4 = 78. The max
        // keeps it at 0 while the view has no width.
        const double side = std::max(0.0, (bounds().width() - kGap * (kColumns + 1)) / kColumns);
        for (size_t index = 0; index < tiles_.size(); ++index) {
            const auto& [tile, picture] = tiles_[index];
            const double row = double(index / kColumns), column = double(index % kColumns);
            // With a side of 78, tile 5 is in row 1, column 1, at (82, 82).
            tile->setFrame({kGap + column * (side + kGap), kGap + row * (side + kGap), side, side});
            // Scaling is done only for a changed side; a pass at the same width just places the
            // tiles.
            if (side != drawnSide_ && picture && side > 0)
                tile->setImage(picture->resized({side, side}), ControlState::Normal);
        }
        drawnSide_ = side;
        // Rounds up to whole rows: five tiles give (5 + 3) / 4 = 2, and a content height of 2 + 2
        // * 80 = 162 for a side of 78.
        const double rows = double((tiles_.size() + kColumns - 1) / kColumns);
        contentSize = {bounds().width(), kGap + rows * (side + kGap)};
    }

private:
    std::vector<std::pair<std::shared_ptr<Button>, std::shared_ptr<const Image>>> tiles_;
    double drawnSide_ = 0;
};

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    // A camera on either side is enough here; isCameraDeviceAvailable asks about one side.
    if (type == SourceType::Camera) return !CaptureDevice::devices().empty();
    return true;
}

bool ImagePickerController::isCameraDeviceAvailable(CameraDevice device) {
    return CaptureDevice::deviceAt(positionOf(device)) != nullptr;
}

ImagePickerController::~ImagePickerController() {
    // Stops the camera also when the picker is destroyed without having disappeared first.
    if (session_) session_->stopRunning();
}

// A 400 by 300 picture is cut to 300 by 300 from x 50, y 0. If the cut yields nothing the whole
// picture comes back, so only a null input gives null.
std::shared_ptr<const Image> ImagePickerController::squareOf(const std::shared_ptr<const Image>& image) {
    if (image == nullptr) return nullptr;
    Size size = image->size();
    double side = std::min(size.width, size.height);
    std::shared_ptr<const Image> square =
        image->cropped({(size.width - side) / 2, (size.height - side) / 2, side, side});
    return square ? square : image;
}

// sourceType and cameraDevice are read here, so set them before the view loads; allowsEditing is
// read at each pick. SavedPhotosAlbum gets the same grid as PhotoLibrary.
void ImagePickerController::loadView() {
    auto column = std::make_shared<ButtonColumn>();
    view_ = column;
    if (sourceType == SourceType::Camera) {
        session_ = std::make_shared<CaptureSession>();
        output_ = std::make_shared<StillImageOutput>();
        // With no camera on that side the session has no input, but the preview and shutter are
        // still built.
        if (auto camera = CaptureDevice::deviceAt(positionOf(cameraDevice))) session_->addInput(camera);
        session_->addOutput(output_);
        auto preview = std::make_shared<CapturePreviewView>();
        preview->accessibilityIdentifier = "picker_preview";
        preview->setSession(session_);
        column->addSubview(preview);
        column->addButton("Take Photo", "picker_take_photo", ButtonColumn::onScreen(*this, [](ImagePickerController& picker) { picker.takePhoto(); }));
    } else {
        auto grid = std::make_shared<PhotoGrid>();
        for (const PhotoAsset& asset : PhotoLibrary::assets()) {
            const std::string name = asset.path.filename().string();
            // The tap keeps the link, not the asset: pick looks it up anew and so notices a photo
            // that has gone since.
            const std::string url = asset.url;
            auto tile = std::make_shared<Button>();
            tile->accessibilityIdentifier = "picker_photo_" + name;
            tile->accessibilityLabel = name;
            tile->addTarget(ButtonColumn::onScreen(*this, [url](ImagePickerController& picker) { picker.pick(url); }),
                            ControlEvent::TouchUpInside);
            auto picture = squareOf(PhotoLibrary::imageOf(asset));
            // A file that does not read shows its name, for a pick that says why.
            if (!picture) tile->setTitle(name, ControlState::Normal);
            grid->addPhoto(tile, std::move(picture));
        }
        column->addSubview(grid);
    }
    column->addButton("Cancel", "picker_cancel", ButtonColumn::onScreen(*this, [](ImagePickerController& picker) { picker.cancel(); }));
}

void ImagePickerController::viewWillAppear(bool) {
    if (session_ == nullptr) return;
    // The system asks for the camera while the picker opens.
    Permissions::request(Permissions::Kind::Camera, {});
    session_->startRunning();
}

void ImagePickerController::viewDidDisappear(bool) {
    if (session_) session_->stopRunning();
}

void ImagePickerController::pick(const std::string& url) {
    auto asset = PhotoLibrary::assetForURL(url);
    // A picture that went away cannot be picked; one that does not read says why.
    if (!asset) return;
    Image::DecodeFailure failure;
    std::shared_ptr<const Image> image = PhotoLibrary::imageOf(*asset, &failure);
    if (image == nullptr) return tellUnreadable(asset->path.filename().string(), failure);
    finish({image, allowsEditing ? squareOf(image) : nullptr, url});
}

void ImagePickerController::tellUnreadable(const std::string& file, const Image::DecodeFailure& failure) {
    // The failure's text has to read on from "is", as it ends this sentence.
    const std::string why = "\"" + file + "\" is " + failure.text() + ".";
    auto alert = AlertController::alertControllerWithTitle("Cannot Open Photo", why, AlertController::Style::Alert);
    alert->addAction(AlertAction::actionWithTitle("OK", AlertAction::Style::Cancel, {}));
    presentViewController(alert, true);
}

void ImagePickerController::takePhoto() {
    // One capture at a time: taking_ holds off further taps until the callback clears it.
    if (taking_ || Permissions::status(Permissions::Kind::Camera) != Permissions::Status::Authorized) return;
    taking_ = true;
    // Weak, so a capture under way does not keep the picker alive; if it is gone by then, the
    // photo is dropped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    output_->captureStillImageAsynchronously([weak](std::optional<std::vector<uint8_t>> jpeg, const std::string&) {
        auto self = std::static_pointer_cast<ImagePickerController>(weak.lock());
        if (self == nullptr) return;
        // Cleared whether or not a picture came; otherwise one failed capture would block the
        // shutter for good.
        self->taking_ = false;
        std::shared_ptr<const Image> image = jpeg ? Image::decode(*jpeg) : nullptr;
        // Without a picture the shutter simply stays for another try.
        if (image) self->finish({image, self->allowsEditing ? squareOf(image) : nullptr, ""});
    });
}

void ImagePickerController::cancel() {
    if (auto listener = delegate.lock()) listener->imagePickerControllerDidCancel(*this);
}

void ImagePickerController::finish(const PickedMedia& media) {
    if (auto listener = delegate.lock()) listener->didFinishPickingMedia(*this, media);
}

}  // namespace tovik::kit::ui
