#include <algorithm>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"
#include "media/Pixstash.h"

namespace tovik {

using kit::Image;

namespace {

// The side of a member's image view in the merged picture.
constexpr double kMemberSide = 49;

}  // namespace

std::shared_ptr<kit::ui::ImageView> SystemHelper::createImage(kit::Rect frame, const std::string& url) {
    auto view = std::make_shared<kit::ui::ImageView>();
    view->setFrame(frame);
    if (auto cached = url.empty() ? nullptr : Pixstash::sharedImageCache()->imageFromKey(url)) {
        view->image = std::move(cached);
        return view;
    }
    view->image = ThemeSettings::imageNamed("UserPlaceholder.png");
    if (url.empty()) return view;
    // The view may be gone by the time the picture arrives; it is only ever touched
    // on the main thread.
    std::weak_ptr<kit::ui::ImageView> weakView = view;
    Tovik::getClient()->loadImageAsync(url, [weakView](std::shared_ptr<const Image> image) {
        kit::DispatchQueue::main()->async([weakView, image = std::move(image)] {
            if (auto shown = weakView.lock()) shown->image = image;
        });
    });
    return view;
}

std::shared_ptr<kit::ui::View> SystemHelper::getMergedImage(const std::vector<std::string>& urls,
                                                            int64_t totalCount) {
    if (urls.empty()) return nullptr;
    auto count = static_cast<int64_t>(urls.size());
    totalCount = std::max(totalCount, count);
    const int64_t cells = std::min<int64_t>(count, 4);
    const double columns = cells > 1 ? 2 : 1, rows = cells > 2 ? 2 : 1;
    auto merged = std::make_shared<kit::ui::View>();
    merged->setFrame({0, 0, columns * kMemberSide, rows * kMemberSide});
    for (int64_t i = 0; i < cells; ++i) {
        kit::Rect frame(static_cast<double>(i % 2) * kMemberSide, static_cast<double>(i / 2) * kMemberSide,
                        kMemberSide, kMemberSide);
        if (i == 3 && totalCount > 4) {
            MoreLabel more = moreLabel(totalCount);
            auto tile = std::make_shared<kit::ui::ImageView>();
            tile->setFrame(frame);
            tile->image = createImageWithLabel(more.text, 0, frame.size, more.fontSize);
            merged->addSubview(tile);
        } else {
            merged->addSubview(createImage(frame, urls[static_cast<size_t>(i)]));
        }
    }
    return merged;
}

}  // namespace tovik
