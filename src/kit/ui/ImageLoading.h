#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"

namespace tovik::kit::ui {

// Pictures from web addresses into image views over kit::UrlConnection: the view
// shows the placeholder until the picture has come and decoded; a new address for
// the same view cancels the one before, and a failed or undecodable download
// leaves the placeholder. Keeping pictures is the caller's (the client's image
// cache); this only fetches. Main thread only.
class ImageLoading {
public:
    // Told once a download ends, whether the picture came; not for one cancelled.
    using Completion = std::function<void(bool loaded)>;

    // An empty address shows the placeholder alone, and still cancels what the view
    // was loading.
    static void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                                std::shared_ptr<const Image> placeholder, Completion completed = nullptr);
    // Stops what the view is loading; its image stays as it is.
    static void cancel(const ImageView& view);
    // Whether a download for the view is under way.
    static bool isLoading(const ImageView& view);
};

}  // namespace tovik::kit::ui
