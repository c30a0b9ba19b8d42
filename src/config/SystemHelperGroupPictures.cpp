#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/ImageContext.h"
#include "kit/log/Log.h"

namespace tovik {

using kit::Image;
using kit::ImageContext;

SystemHelper::MoreLabel SystemHelper::moreLabel(int64_t totalCount) {
    int64_t more = totalCount - 3;
    if (more >= 1000) return {fmt::format("+{}K", totalCount / 1000), 7};
    return {fmt::format("+{}", more), more > 9 ? 8.0 : 12.0};
}

std::shared_ptr<Image> SystemHelper::createImageWithLabel(const std::string& text, double radius, kit::Size size,
                                                          double fontSize) {
    ImageContext context(size, false);
    if (auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png"))
        context.drawImage(*placeholder, kit::Rect({0, 0}, size));
    auto tile = makeRoundedImage(*context.image(), radius, kit::Color::lightGrayColor(), size.width / 2);
    return drawText(text, *tile, kit::Color::whiteColor(), false, fontSize);
}

std::shared_ptr<Image> SystemHelper::createImageWithLabel(const std::string& text, double radius) {
    return createImageWithLabel(text, radius, {32, 32}, 14);
}

std::shared_ptr<Image> SystemHelper::imageByCombiningImages(const std::vector<std::shared_ptr<const Image>>& images,
                                                            kit::Size size, int64_t totalCount) {
    if (images.empty()) return nullptr;
    for (const auto& image : images) {
        if (image == nullptr) return nullptr;
    }
    auto count = static_cast<int64_t>(images.size());
    if (totalCount < count) {
        TLOG_DEBUG("[SH] imageByCombiningImages totalCount less than array.count");
        totalCount = count;
    }
    double W = size.width, H = size.height;
    double a = W / 2 - 0.5, b = H / 2 - 0.5, o = W / 2 + 0.5;
    kit::Size cell{a, b};
    ImageContext context(size, false);
    auto drawAt = [&context](const std::shared_ptr<Image>& image, double x, double y) {
        if (image) context.drawImage(*image, kit::Rect({x, y}, image->size()));
    };
    if (count == 1) {
        drawAt(images[0]->resized(size), 0, 0);
    } else if (count == 2) {
        drawAt(sizeAndCrop(*images[0], size), 0, 0);
        drawAt(sizeAndCrop(*images[1], size), o, 0);
    } else if (count == 3) {
        drawAt(sizeAndCrop(*images[0], size), 0, 0);
        drawAt(images[1]->resized(cell), o, 0);
        drawAt(images[2]->resized(cell), o, o);
    } else {
        drawAt(images[0]->resized(cell), 0, 0);
        drawAt(images[1]->resized(cell), 0, o);
        drawAt(images[2]->resized(cell), o, 0);
        if (totalCount == 4) {
            drawAt(images[3]->resized(cell), o, o);
        } else {
            MoreLabel more = moreLabel(totalCount);
            drawAt(createImageWithLabel(more.text, 0, {a, H / 2}, more.fontSize), o, o);
        }
    }
    return context.image();
}

}  // namespace tovik
