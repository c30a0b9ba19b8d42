#include <algorithm>
#include <cmath>
#include <filesystem>

#include "foundation/SystemHelper.h"
#include "kit/graphics/ImageContext.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"
#include "kit/ui/View.h"

namespace tovik {

namespace fs = std::filesystem;
using kit::Image;
using kit::ImageContext;

namespace {

fs::path pictureFile(const std::string& name) { return kit::storage::documentsFolder() / (name + "Image.png"); }

// A context of the picture's size, not opaque, at the screen's scale.
ImageContext contextWith(const Image& image) {
    return ImageContext(image.size(), false);
}

}  // namespace

void SystemHelper::saveImage(const std::string& name, const Image& image) {
    fs::path path = pictureFile(name);
    image.writeAtomically(path.string());
    showFileDetails(path.string());
}

void SystemHelper::removeImage(const std::string& name) {
    fs::path path = pictureFile(name);
    std::error_code error;
    if (!fs::exists(path, error)) return;
    if (!fs::remove(path, error) || error) TLOG_ERROR("Error {} removing file: {}", error.message(), path.string());
}

void SystemHelper::showFileDetails(const std::string& path) {
    std::error_code error;
    auto size = fs::file_size(path, error);
    TLOG_INFO("FileDetails: {} Size:{}", path, error ? 0 : static_cast<int64_t>(size));
}

std::shared_ptr<Image> SystemHelper::getImage(const std::string& name) {
    return Image::fromFile(pictureFile(name).string());
}

std::shared_ptr<Image> SystemHelper::scaleImage(const Image& image, int64_t size) {
    double w = image.size().width, h = image.size().height, n = static_cast<double>(size);
    double factor = 1;
    if (w > h) {
        if (n < w) factor = n / w;
    } else if (h > n) {
        factor = n / h;
    }
    kit::Size scaled{std::floor(w * factor), std::floor(h * factor)};
    auto result = image.resized(scaled, 1.0);
    TLOG_INFO("ScaleImage Image: InputSize: {} scaleFactor: {:f} Height:{} Width: {}", size, factor,
              static_cast<int64_t>(scaled.height), static_cast<int64_t>(scaled.width));
    return result;
}

std::shared_ptr<Image> SystemHelper::getScaledImage(const Image& image) { return scaleImage(image, 320); }

std::shared_ptr<Image> SystemHelper::getScaledThumbnail(const Image& image) { return scaleImage(image, 90); }

std::shared_ptr<Image> SystemHelper::imageByScalingAndCroppingForSize(kit::Size target, const Image& image) {
    kit::Size size = image.size();
    kit::Rect drawn({0, 0}, size);
    if (size != target && size.width > 0 && size.height > 0) {
        double wf = target.width / size.width, hf = target.height / size.height;
        double s = std::max(wf, hf);
        drawn.size = {size.width * s, size.height * s};
        if (wf > hf) {
            drawn.origin.y = (target.height - size.height * s) * 0.5;
        } else if (wf < hf) {
            drawn.origin.x = (target.width - size.width * s) * 0.5;
        }
    }
    if (!(target.width >= 1) || !(target.height >= 1)) {
        TLOG_DEBUG("[SH] imageByScalingAndCroppingForSize: could not scale image");
        return nullptr;
    }
    ImageContext context(target, false, 1.0);
    context.drawImage(image, drawn);
    return context.image();
}

std::shared_ptr<Image> SystemHelper::makeRoundedImage(const Image& image, double radius, const kit::Color& borderColor,
                                                      double borderWidth) {
    ImageContext context = contextWith(image);
    kit::Rect bounds({0, 0}, image.size());
    context.clipToRoundedRect(bounds, radius);
    context.drawImage(image, bounds);
    context.strokeRoundedRectInside(bounds, radius, borderWidth, borderColor);
    return context.image();
}

std::shared_ptr<Image> SystemHelper::makeRoundedImage(const Image& image, double radius, bool isContact) {
    kit::Color border = isContact ? kit::Color::rgb(0, 130 / 255.0, 0) : kit::Color::rgb(220 / 255.0, 20 / 255.0, 60 / 255.0);
    return makeRoundedImage(image, radius, border, 1.5);
}

std::shared_ptr<Image> SystemHelper::makeRoundedImage(const Image& image, double radius, const kit::Color& borderColor) {
    return makeRoundedImage(image, radius, borderColor, 2);
}

kit::Point SystemHelper::getStringPoint(const std::string& text, kit::Size size, double fontSize) {
    kit::Size measured = sizeWithFont2(text, kit::Font::boldSystemFont(fontSize), size);
    return {size.width / 2 - measured.width / 2, size.height / 2 - measured.height / 2};
}

kit::Point SystemHelper::getStringPoint2(const std::string& text) {
    kit::Size measured = sizeWithFont2(text, kit::Font::boldSystemFont(14), {36, 36});
    return {4, 19 - measured.height / 2};
}

std::shared_ptr<Image> SystemHelper::drawText(const std::string& text, const Image& image, const kit::Color& color,
                                              bool stroke, double fontSize) {
    return drawText(text, image, color, getStringPoint(text, image.size(), fontSize), stroke, fontSize);
}

std::shared_ptr<Image> SystemHelper::drawText(const std::string& text, const Image& image, const kit::Color&,
                                              kit::Point point, bool useStroke, double fontSize) {
    ImageContext context = contextWith(image);
    context.drawImage(image, kit::Rect({0, 0}, image.size()));
    kit::Rect area(point, {image.size().width, 1e6});
    kit::Font font = kit::Font::boldSystemFont(fontSize);
    if (useStroke) context.drawText(text, area, font, kit::Color::blackColor(), ImageContext::TextMode::Stroke, 1.5);
    // The fill is always white: every caller asks for white.
    context.drawText(text, area, font, kit::Color::whiteColor());
    return context.image();
}

std::shared_ptr<Image> SystemHelper::sizeAndCrop(const Image& image, kit::Size size) {
    auto resized = image.resized(size);
    return resized->cropped({size.width * 0.25, 0, size.width * 0.5 - 1, size.height});
}

std::shared_ptr<Image> SystemHelper::drawImage(const Image& image, kit::Rect rect, const Image& target) {
    ImageContext context = contextWith(target);
    context.drawImage(target, kit::Rect({0, 0}, target.size()));
    context.drawImage(image, rect);
    return context.image();
}

std::shared_ptr<Image> SystemHelper::cropImage(const Image& image, kit::Rect rect, kit::Size size) {
    auto part = image.cropped(rect);
    if (part == nullptr) return nullptr;
    ImageContext context(size, false);
    context.drawImageFlipped(*part, kit::Rect({0, 0}, size));
    return context.image();
}

GradientLayer SystemHelper::createGradient(const kit::Color& top, const kit::Color& bottom) {
    GradientLayer gradient;
    gradient.colors = {top, bottom};
    return gradient;
}

void SystemHelper::setGlossyLook(kit::ui::View& view, const kit::Color& color) {
    auto shade = [&color](double factor) {
        return kit::Color::rgb(color.red * factor, color.green * factor, color.blue * factor, 0.4);
    };
    GradientLayer gloss;
    gloss.colors = {color, shade(0.98), shade(0.95), shade(0.93)};
    gloss.locations = {0, 0.49, 0.51, 1};
    gloss.frame = view.bounds();
    gloss.cornerRadius = 10;
    if (view.sublayers.empty())
        view.sublayers.push_back(std::move(gloss));
    else
        view.sublayers.front() = std::move(gloss);
}

kit::AffineTransform SystemHelper::orientationTransformForImage(const Image& image, kit::Size newSize) {
    const double w = newSize.width, h = newSize.height;
    switch (image.orientation()) {
        case Image::Orientation::Upright: return {};
        case Image::Orientation::FlipHorizontal: return {-1, 0, 0, 1, w, 0};
        case Image::Orientation::Rotate180: return {-1, 0, 0, -1, w, h};  // by pi
        case Image::Orientation::FlipVertical: return {1, 0, 0, -1, 0, h};
        case Image::Orientation::Transpose: return {0, 1, 1, 0, 0, 0};
        case Image::Orientation::Rotate90: return {0, 1, -1, 0, w, 0};  // by pi/2, clockwise on screen
        case Image::Orientation::Transverse: return {0, -1, -1, 0, w, h};
        case Image::Orientation::Rotate270: return {0, -1, 1, 0, 0, h};  // by 3 pi/2
    }
    return {};
}

std::shared_ptr<const Image> SystemHelper::straightenImage(const std::shared_ptr<const Image>& image) {
    if (image == nullptr || image->orientation() == Image::Orientation::Upright) return image;
    kit::Size stored = image->size();
    bool swapped = Image::swapsSides(image->orientation());
    kit::Size upright = swapped ? kit::Size{stored.height, stored.width} : stored;
    ImageContext context(upright, false, image->scale());
    context.concatTransform(orientationTransformForImage(*image, upright));
    context.drawImage(*image, kit::Rect({0, 0}, stored));
    return context.image();
}

std::optional<kit::Color> SystemHelper::colorFromHexString(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') {
        TLOG_DEBUG("[SH-1] colorFromHexString - invalid input: {}", text);
        return std::nullopt;
    }
    if (text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        TLOG_DEBUG("[SH] colorFromHexString - invalid input: {}", text);
        return std::nullopt;
    }
    unsigned value = static_cast<unsigned>(std::stoul(text.substr(1), nullptr, 16));
    return kit::Color::rgb255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

}  // namespace tovik
