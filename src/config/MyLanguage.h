#pragma once

#include <string>

namespace tovik {

// A language override of its own, apart from the user-interface language of
// SystemHelper: one language folder, chosen at first use from the user's first
// preferred language and replaced by setLanguage(). Nothing in the client uses it
// yet. Class operations only; any thread.
class MyLanguage {
public:
    MyLanguage() = delete;

    // Keeps the language folder "<code>.lproj" of the resources; none when there is
    // no such folder.
    static void setLanguage(const std::string& code);
    // The text for the key in the kept folder's default table; alter when it has
    // none or no folder is kept.
    static std::string get(const std::string& key, const std::string& alter);
};

}  // namespace tovik
