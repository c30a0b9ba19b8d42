#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/http/UrlConnection.h"

namespace tovik {

// Downloads one stored voice greeting for a profile screen and hands the whole file
// to its owner on the run loop of the thread that started it (the main thread for
// the screens). An answer whose status is outside 200 to 299 is a failed download:
// what came with it is an error page, not a greeting, and is dropped. Start and
// cancel on that thread; after cancel(), or once the owner drops the download, the
// owner hears nothing more.
class GreetingDownload : public kit::UrlConnectionDelegate, public std::enable_shared_from_this<GreetingDownload> {
public:
    // The downloaded file, or nothing when the download failed.
    using Finished = std::function<void(std::optional<std::vector<uint8_t>> greeting)>;

    // nullptr, starting nothing, when the address is no http or https address.
    static std::shared_ptr<GreetingDownload> start(const std::string& url, Finished finished);
    ~GreetingDownload() override;

    void cancel();

    void didReceiveResponse(kit::UrlConnection&, const kit::HttpResponse& response) override;
    void didReceiveData(kit::UrlConnection&, const std::vector<uint8_t>& bytes) override;
    void connectionDidFinishLoading(kit::UrlConnection&) override;
    void didFailWithError(kit::UrlConnection&, const std::string& error) override;

    GreetingDownload(const GreetingDownload&) = delete;
    GreetingDownload& operator=(const GreetingDownload&) = delete;

private:
    explicit GreetingDownload(Finished finished) : finished_(std::move(finished)) {}
    void finish(std::optional<std::vector<uint8_t>> greeting);

    Finished finished_;
    std::shared_ptr<kit::UrlConnection> connection_;
    long status_ = 0;
    std::vector<uint8_t> data_;
};

}  // namespace tovik
