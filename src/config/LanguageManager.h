#pragma once

#include <cstdint>
#include <string>

namespace tovik {

// The texts a screen shows for a client error code: the error and the hint
// that says what to do, both in the user-interface language. Stateless; any
// thread.
class LanguageManager {
public:
    LanguageManager() = delete;

    // The error text of the code; every unlisted code of 0 or more gives the text
    // of "error_unknown", a negative code the empty text.
    static std::string getErrorString(int64_t code);
    // The hint of the code, likewise; for code 12 with "%link%" replaced by the main
    // page of the customization in force.
    static std::string getErrorDetailString(int64_t code);
};

}  // namespace tovik
