/*
 * Builds the hub's web requests: make() sets the common options, formBody() joins escaped fields
 * and setBody() stores the bytes with their length.
 */
#include "signin/HubWebRequest.h"

#include "config/Customization.h"
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/Text.h"
#include "hub/TovikClient.h"

namespace tovik {

kit::HttpRequest HubWebRequest::make(std::string url, std::string method) {
    kit::HttpRequest request(std::move(url), std::move(method));
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    request.extraRootFile = Deployment::get().extraHttpsRootPath();
    request.headers.emplace_back("User-Agent", TovikClient::getCustomization()->appName() + "/iOS");
    return request;
}

std::string HubWebRequest::escaped(std::string_view value) {
    // UTF-8 represents every text, so the escaping never fails.
    return text::urlEncodeUsingEncoding(value).value_or("");
}

std::string HubWebRequest::formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    // Only the value is escaped, so names must be plain already; a with "x&y" and b with "1" give
    // "&a=x%26y&b=1", leading ampersand included.
    for (const auto& [name, value] : fields) body += "&" + name + "=" + escaped(value);
    return body;
}

void HubWebRequest::setBody(kit::HttpRequest& request, const std::string& body) {
    request.body.assign(body.begin(), body.end());
    // Counts bytes, not characters; the header is appended, so call this once per request.
    request.headers.emplace_back("Content-Length", std::to_string(request.body.size()));
}

}  // namespace tovik
