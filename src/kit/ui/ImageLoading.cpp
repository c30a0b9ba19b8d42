/*
 * Downloads pictures into image views, with at most one registered load for each view.
 * setImageWithURL cancels the earlier load, shows the placeholder, registers a ViewLoad and starts
 * its connection, whose callbacks gather the bytes and decode them at the end. The map keeps a
 * load registered while it runs, but the load holds its view weakly. The map has no lock, so calls
 * must not overlap across threads.
 */
#include "kit/ui/ImageLoading.h"

#include <map>

#include "kit/graphics/Screen.h"
#include "kit/http/UrlConnection.h"

namespace tovik::kit::ui {

namespace {

// Gathers the bytes of one view's picture and puts it in the view at the end.
class ViewLoad : public UrlConnectionDelegate {
public:
    ViewLoad(std::weak_ptr<ImageView> view, ImageLoading::Completion completed)
        : view_(std::move(view)), completed_(std::move(completed)) {}
    void didReceiveResponse(UrlConnection&, const HttpResponse& response) override { ok_ = response.status < 400; }
    void didReceiveData(UrlConnection&, const std::vector<uint8_t>& bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    void connectionDidFinishLoading(UrlConnection&) override;
    void didFailWithError(UrlConnection&, const std::string&) override;

    // Set after construction, because starting the connection needs the load as its delegate.
    std::shared_ptr<UrlConnection> connection;

private:
    void end(bool loaded);

    std::weak_ptr<ImageView> view_;
    ImageLoading::Completion completed_;
    std::vector<uint8_t> bytes_;
    bool ok_ = false;
};

// The key is an address used for lookup and is not dereferenced.
std::map<const ImageView*, std::shared_ptr<ViewLoad>>& loads() {
    static std::map<const ImageView*, std::shared_ptr<ViewLoad>> map;
    return map;
}

// By the load, not the view: the view may be gone and its address taken again.
void forget(const ViewLoad* load) {
    std::erase_if(loads(), [load](const auto& entry) { return entry.second.get() == load; });
}

void ViewLoad::connectionDidFinishLoading(UrlConnection&) {
    bool loaded = false;
    if (auto view = view_.lock()) {
        // A status of 400 or more skips decoding. Without a picture the view keeps what it shows
        // and the completion hears false.
        if (auto picture = ok_ ? Image::decode(bytes_, Screen::scale()) : nullptr) {
            view->image = picture;
            loaded = true;
        }
    }
    end(loaded);
}

void ViewLoad::didFailWithError(UrlConnection&, const std::string&) { end(false); }

// Forgotten first: the completion may start the view's next download.
void ViewLoad::end(bool loaded) {
    // Moved to a local because forget may release the last reference to this load, after which its
    // members are gone.
    auto completed = std::move(completed_);
    forget(this);
    if (completed) completed(loaded);
}

}  // namespace

void ImageLoading::setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                                   std::shared_ptr<const Image> placeholder, Completion completed) {
    // Comes before the new load, or the older download could finish later and replace the newer
    // picture.
    cancel(*view);
    view->image = std::move(placeholder);
    // Nothing is started, so the completion is not called.
    if (url.empty()) return;
    auto load = std::make_shared<ViewLoad>(view, std::move(completed));
    loads()[view.get()] = load;
    load->connection = UrlConnection::start(HttpRequest(url), load);
}

void ImageLoading::cancel(const ImageView& view) {
    auto found = loads().find(&view);
    if (found == loads().end()) return;
    found->second->connection->cancel();
    loads().erase(found);
}

bool ImageLoading::isLoading(const ImageView& view) { return loads().count(&view) != 0; }

}  // namespace tovik::kit::ui
