#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tovik {

// A failure of a login-server exchange or of the sign-in: the domain is the error
// text itself (a server's "error" text, or the client's own such as "can't
// connect"), the code its ClientErrorCode, and details travel under the wire key
// they came with ("strerror", "users").
struct LoginServerError {
    std::string domain;
    int code = 0;
    nlohmann::json userInfo = nlohmann::json::object();
};

}  // namespace tovik
