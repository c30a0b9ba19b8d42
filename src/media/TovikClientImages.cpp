// The hub's picture downloads into the image cache.
#include <utility>

#include "hub/TovikClient.h"
#include "kit/graphics/Image.h"
#include "kit/http/HttpClient.h"
#include "media/Pixstash.h"

namespace tovik {

void TovikClient::downloadImageAsync(const std::string& url, std::shared_ptr<Contact> conversation) {
    // The request starts from the client queue; the download itself runs on a
    // global queue so that a slow server never holds the client queue up.
    runOnClientQueue([this, url, conversation = std::move(conversation)] {
        kit::HttpClient::sendAsync(kit::HttpRequest(url), [this, url, conversation](kit::HttpResponse response) {
            if (!response.received() || response.status < 200 || response.status >= 300) return;
            auto image = kit::Image::decode(response.body);
            if (!image) return;
            Pixstash::sharedImageCache()->storeImage(image, url);
            sendEvent(Event::initWithType(EVENT_CACHED_IMAGE_AVAILABLE, conversation));
        });
    });
}

}  // namespace tovik
