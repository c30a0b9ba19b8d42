#include "kit/http/HttpClient.h"

#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <atomic>
#include <mutex>

namespace tovik::kit {
namespace {

void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trimmed(std::string text) {
    auto start = text.find_first_not_of(" \t\r\n");
    auto end = text.find_last_not_of(" \t\r\n");
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

struct BodySink {
    std::vector<uint8_t>* body;
    size_t limit;  // 0: none
    bool exceeded = false;
};

// Taking fewer bytes than offered makes curl stop the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t length = size * count;
    if (sink->limit != 0 && length > sink->limit - sink->body->size()) {
        sink->exceeded = true;
        return 0;
    }
    sink->body->insert(sink->body->end(), data, data + length);
    return length;
}

// Keeps the header lines of the latest response only: each status line (one per
// redirect hop) starts a fresh list.
size_t collectHeader(char* data, size_t size, size_t count, void* user) {
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        headers->clear();
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        headers->emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return size * count;
}

struct EasyHandle {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    ~EasyHandle() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
};

// The exchange's deadline: a kit::Clock timer that wakes the transfer loop.
struct Deadline {
    CURLM* multi;
    std::atomic<bool> passed{false};
    Clock::TimerId timer = 0;

    Deadline(CURLM* m, double seconds) : multi(m) {
        timer = Clock::scheduleAfter(seconds, [this] {
            passed = true;
            curl_multi_wakeup(multi);
        });
    }
    ~Deadline() { Clock::cancel(timer); }  // waits for a firing timer before the handle goes
};

// Adds the request's extra roots to the system's, which curl has loaded already; a
// file that cannot be read fails the TLS set-up, so nothing is trusted by mistake.
CURLcode addExtraRoots(CURL*, void* sslContext, void* rootFile) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    const auto& file = *static_cast<const std::string*>(rootFile);
    return X509_STORE_load_file(store, file.c_str()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

}  // namespace

void HttpCancellation::cancel() {
    std::lock_guard<std::mutex> hold(mutex_);
    cancelled_ = true;
    if (transfer_ != nullptr) curl_multi_wakeup(static_cast<CURLM*>(transfer_));
}

bool HttpCancellation::isCancelled() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return cancelled_;
}

void HttpCancellation::attach(void* transfer) {
    std::lock_guard<std::mutex> hold(mutex_);
    transfer_ = transfer;
}

std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

HttpResponse HttpClient::send(const HttpRequest& request) {
    initializeCurlOnce();
    HttpResponse response;
    EasyHandle easy;
    CURLM* multi = curl_multi_init();
    if (easy.curl == nullptr || multi == nullptr) {
        if (multi) curl_multi_cleanup(multi);
        response.error = "cannot create an HTTP transfer";
        return response;
    }
    CURL* curl = easy.curl;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // GET, HEAD and POST in curl's own terms, so that redirects change the method
    // as HTTP says; other methods by name.
    const bool carriesBody = request.method != "GET" && request.method != "HEAD";
    if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (carriesBody && request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // A method with a body always sends one, if only an empty one, so that the
    // server sees its length.
    if (carriesBody) {
        static const uint8_t nothing = 0;
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.empty() ? &nothing : request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    for (const auto& [name, value] : request.headers)
        easy.headers = curl_slist_append(easy.headers, (name + ": " + value).c_str());
    // The body goes at once, without waiting for a "100 Continue" that many servers
    // never send (curl would hold each larger body a second for it).
    if (carriesBody) easy.headers = curl_slist_append(easy.headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, easy.headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    BodySink sink{&response.body, request.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // An announced length above the limit ends the exchange before its body.
    if (request.maxBodyBytes != 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (!request.extraRootFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addExtraRoots);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &request.extraRootFile);
    }

    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    bool unfinished = false;
    bool cancelled = false;
    const auto& cancellation = request.cancellation;
    if (cancellation) cancellation->attach(multi);
    {
        Deadline deadline(multi, request.timeoutSeconds);
        int running = 1;
        bool broken = false;
        while (running > 0 && !deadline.passed && !broken) {
            if (cancellation && cancellation->isCancelled()) {
                cancelled = true;
                break;
            }
            broken = curl_multi_perform(multi, &running) != CURLM_OK;
            if (!broken && running > 0) broken = curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE) result = message->data.result;
        response.timedOut = running > 0 && deadline.passed;
        unfinished = running > 0;
    }
    // Detached before the handle goes, so that a late cancel wakes nothing freed.
    if (cancellation) cancellation->attach(nullptr);
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);

    if (cancelled) {
        response.timedOut = false;
        response.error = "cancelled";
    } else if (response.timedOut) {
        response.error = "timed out";
    } else if (unfinished) {
        response.error = "the HTTP transfer stopped unfinished";
    } else if (sink.exceeded || result == CURLE_FILESIZE_EXCEEDED) {
        response.error = kTooLarge;
    } else if (result != CURLE_OK) {
        response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    }
    if (response.received()) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        response.status = 0;
        response.headers.clear();
        response.body.clear();
    }
    char* finalUrl = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl) response.finalUrl = finalUrl;
    return response;
}

void HttpClient::sendAsync(HttpRequest request, Completion completion,
                           std::shared_ptr<DispatchQueue> completionQueue) {
    if (!completionQueue) completionQueue = DispatchQueue::global();
    DispatchQueue::global()->async(
        [request = std::move(request), completion = std::move(completion), completionQueue]() mutable {
            auto response = std::make_shared<HttpResponse>(send(request));
            completionQueue->async([completion = std::move(completion), response] { completion(std::move(*response)); });
        });
}

}  // namespace tovik::kit
