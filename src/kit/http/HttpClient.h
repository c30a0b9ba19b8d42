#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tovik::kit {

class DispatchQueue;

// Ends an exchange under way from any thread: it stops at once with the error
// "cancelled"; one cancelled before it starts never connects.
class HttpCancellation {
public:
    void cancel();
    bool isCancelled() const;

private:
    friend class HttpClient;
    // The transfer to wake while it runs (a curl multi handle), nullptr otherwise.
    void attach(void* transfer);

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    void* transfer_ = nullptr;
};

struct HttpRequest {
    HttpRequest() = default;
    HttpRequest(std::string requestUrl, std::string requestMethod = "GET")
        : url(std::move(requestUrl)), method(std::move(requestMethod)) {}

    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;
    // The whole exchange, redirects included, on kit::Clock.
    double timeoutSeconds = 15;
    int maxRedirects = 10;
    // Set to cancel the exchange while it runs.
    std::shared_ptr<HttpCancellation> cancellation;
    // The most body bytes taken; a longer answer (announced or arriving) ends as the
    // failure HttpClient::kTooLarge. 0: no limit.
    size_t maxBodyBytes = 0;
    // A PEM file of root certificates that an HTTPS answer may chain to besides
    // the system's roots; empty for the system's alone.
    std::string extraRootFile;
};

struct HttpResponse {
    // The status of the final response after redirects; 0 when none arrived.
    long status = 0;
    std::string finalUrl;
    // The headers of the final response, names as the server wrote them.
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;
    // Empty when a response arrived; otherwise why none did.
    std::string error;
    bool timedOut = false;

    bool received() const { return error.empty(); }
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
    // The first header of that name, compared ignoring case; empty when absent.
    std::string header(const std::string& name) const;
};

// HTTP and HTTPS requests over libcurl. Redirects are followed (to http and https
// only); the time-out runs on kit::Clock, so a test's manual clock decides when a
// slow server has taken too long. Failures come back in the response, never as
// exceptions. Safe from any thread.
class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;
    // The error of an answer longer than the request's maxBodyBytes.
    static constexpr const char* kTooLarge = "the answer passed its size limit";

    // Blocks the calling thread until the exchange ends or times out. Never call it
    // on the main thread or on a queue that must stay responsive.
    static HttpResponse send(const HttpRequest& request);
    // Runs the exchange on a global queue and hands the response to completion on
    // the given queue (a global queue when none is given).
    static void sendAsync(HttpRequest request, Completion completion,
                          std::shared_ptr<DispatchQueue> completionQueue = nullptr);
};

}  // namespace tovik::kit
