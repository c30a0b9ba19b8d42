#pragma once

#include <string>

namespace tovik {

// Why a sign-in step failed: the error text (a server's, or the client's own such
// as "can't connect to a supernode") and the ClientErrorCode it maps to.
struct SignInError {
    std::string domain;
    int code = 0;
};

}  // namespace tovik
