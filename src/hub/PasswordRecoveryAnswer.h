#pragma once

#include <string>

namespace tovik {

// What the password-recovery page answered: a JSON object read for "code" (a text,
// or a number given as one) and "status" only. Any thread.
struct PasswordRecoveryAnswer {
    enum class Outcome {
        Accepted,       // "200"
        NoSuchAccount,  // "404"
        Refused,        // any other code; status says why
        NoAnswer,       // no JSON object
    };

    static PasswordRecoveryAnswer read(const std::string& body);

    Outcome outcome = Outcome::NoAnswer;
    std::string status;
};

}  // namespace tovik
