#pragma once

#include "kit/http/HttpClient.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik {

// The settings every web request of the hub shares: the 15 s time-out, the
// "User-Agent" of the edition's application name and "iOS", the deployment's
// extra HTTPS root; and the escaping that keeps outside values inside the part of
// the URL or form they are put in. Any thread.
struct HubWebRequest {
    static kit::HttpRequest make(std::string url, std::string method = "GET");
    // Percent-escaped for a query value or a path segment: only ASCII letters,
    // digits and - _ . ~ stay.
    static std::string escaped(std::string_view value);
    // The fields form-encoded, each "&name=value" with the value escaped whole.
    static std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);
    // The body's bytes, with its "Content-Length".
    static void setBody(kit::HttpRequest& request, const std::string& body);
};

}  // namespace tovik
