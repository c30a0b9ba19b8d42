/*
 * Reduces the body of a password-recovery answer to an outcome, with a status text for refusals.
 */
#include "hub/PasswordRecoveryAnswer.h"

#include <nlohmann/json.hpp>

namespace tovik {

PasswordRecoveryAnswer PasswordRecoveryAnswer::read(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    PasswordRecoveryAnswer read;
    // A body that does not parse gives a discarded value instead of an exception, and ends here as
    // NoAnswer.
    if (!answer.is_object()) return read;
    // 404 and "404" both become "404"; a missing code or 404.0 stays empty and counts as Refused.
    std::string code;
    if (const auto it = answer.find("code"); it != answer.end()) {
        if (it->is_string()) code = it->get<std::string>();
        else if (it->is_number_integer()) code = std::to_string(it->get<int64_t>());
    }
    if (code == "200") {
        read.outcome = Outcome::Accepted;
    } else if (code == "404") {
        read.outcome = Outcome::NoSuchAccount;
    } else {
        read.outcome = Outcome::Refused;
        if (const auto it = answer.find("status"); it != answer.end() && it->is_string())
            read.status = it->get<std::string>();
    }
    return read;
}

}  // namespace tovik
