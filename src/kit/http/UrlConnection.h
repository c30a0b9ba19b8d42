#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/http/HttpClient.h"

namespace tovik::kit {

class UrlConnection;

// What the opener hears of its download, on the run loop of the thread that
// opened it: a response (any status), its bytes, the end; or, when no response
// came, the failure.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;
    virtual void didReceiveResponse(UrlConnection&, const HttpResponse&) {}
    virtual void didReceiveData(UrlConnection&, const std::vector<uint8_t>&) {}
    virtual void connectionDidFinishLoading(UrlConnection&) {}
    virtual void didFailWithError(UrlConnection&, const std::string&) {}
};

// An HTTP exchange that runs off its opener's thread (kit::HttpClient) and tells
// its delegate on the run loop of the thread that started it: the main thread for
// the screens, the transport thread for the hub's downloads. When that run loop
// has ended before the exchange does, the delegate hears the failure "run loop
// ended" on a global queue instead, so that it still learns the end. It keeps
// itself alive until it has told the end or was cancelled. cancel() on the
// opener's thread stops the transfer, and the delegate hears nothing more from
// then on. Start and cancel on the opener's thread.
class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
public:
    static std::shared_ptr<UrlConnection> start(HttpRequest request, std::weak_ptr<UrlConnectionDelegate> delegate);
    static constexpr const char* kRunLoopEnded = "run loop ended";

    void cancel();
    bool isCancelled() const { return cancelled_; }
    // Whether the delegate has heard the end (finished or failed).
    bool isFinished() const { return finished_; }
    const std::string& url() const { return url_; }

private:
    UrlConnection(std::string url, std::weak_ptr<UrlConnectionDelegate> delegate)
        : url_(std::move(url)), delegate_(std::move(delegate)) {}
    void deliver(const HttpResponse& response);

    std::string url_;
    std::weak_ptr<UrlConnectionDelegate> delegate_;
    std::shared_ptr<HttpCancellation> cancellation_ = std::make_shared<HttpCancellation>();
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace tovik::kit
