// The hub's picture downloads into the image cache.
#include <utility>

#include "hub/TovikClient.h"
#include "kit/graphics/Image.h"
#include "kit/http/HttpClient.h"
#include "media/Pixstash.h"

namespace tovik {

void TovikClient::downloadImageAsync(const std::string& url, std::shared_ptr<Contact> conversation) {
    loadImageAsync(url, [this, conversation = std::move(conversation)](const std::shared_ptr<const kit::Image>&) {
        sendEvent(Event::initWithType(EVENT_CACHED_IMAGE_AVAILABLE, conversation));
    });
}

void TovikClient::loadImageAsync(const std::string& url,
                                 std::function<void(std::shared_ptr<const kit::Image>)> loaded) {
    // The request starts from the client queue; the download itself runs on a
    // global queue so that a slow server never holds the client queue up.
    runOnClientQueue([url, loaded = std::move(loaded)] {
        kit::HttpClient::sendAsync(kit::HttpRequest(url), [url, loaded](kit::HttpResponse response) {
            if (!response.received() || response.status < 200 || response.status >= 300) return;
            std::shared_ptr<const kit::Image> image = kit::Image::decode(response.body);
            if (!image) return;
            Pixstash::sharedImageCache()->storeImage(image, url);
            loaded(image);
        });
    });
}

}  // namespace tovik
