/*
 * Fetches one greeting over HTTP, gathering the body in data_ as the connection's callbacks arrive
 * and reporting it through finish(). start() gives the connection a weak reference back, so the
 * caller's shared_ptr is what keeps the download alive. The status noted when the response arrives
 * is judged at the end of loading, and a failed connection takes the same way out with nothing in
 * hand.
 */
#include "ui/profile/GreetingDownload.h"

#include "foundation/Constants.h"
#include "kit/log/Log.h"
#include "foundation/Text.h"

namespace tovik {

std::shared_ptr<GreetingDownload> GreetingDownload::start(const std::string& url, Finished finished) {
    if (!text::startsWithIgnoreCase(url, "http://") && !text::startsWithIgnoreCase(url, "https://")) return nullptr;
    // The shared_ptr must own the object before weak_from_this() is called below, or the
    // connection would get an empty delegate.
    std::shared_ptr<GreetingDownload> download(new GreetingDownload(std::move(finished)));
    kit::HttpRequest request(url);
    // A greeting replaced on the server keeps its address: never take a kept copy.
    request.headers.emplace_back("Cache-Control", "no-cache");
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    download->connection_ = kit::UrlConnection::start(std::move(request), download->weak_from_this());
    return download;
}

GreetingDownload::~GreetingDownload() { cancel(); }

void GreetingDownload::cancel() {
    if (connection_) connection_->cancel();
    finished_ = nullptr;
}

void GreetingDownload::didReceiveResponse(kit::UrlConnection&, const kit::HttpResponse& response) {
    status_ = response.status;
}

void GreetingDownload::didReceiveData(kit::UrlConnection&, const std::vector<uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void GreetingDownload::connectionDidFinishLoading(kit::UrlConnection& connection) {
    // status_ starts at 0, so a load that ends without any response counts as failed too.
    if (status_ < 200 || status_ > 299) {
        TLOG_INFO("[GD] Greeting download of {} answered with status {}", connection.url(), status_);
        return finish(std::nullopt);
    }
    finish(std::move(data_));
}

void GreetingDownload::didFailWithError(kit::UrlConnection& connection, const std::string& error) {
    TLOG_INFO("[GD] Greeting download of {} failed: {}", connection.url(), error);
    finish(std::nullopt);
}

void GreetingDownload::finish(std::optional<std::vector<uint8_t>> greeting) {
    data_.clear();
    // Taken out first: the owner may drop this download while it is told.
    const auto finished = std::move(finished_);
    // A moved-from std::function may still hold something, so it is emptied by hand and a second
    // finish() stays silent.
    finished_ = nullptr;
    if (finished) finished(std::move(greeting));
}

}  // namespace tovik
