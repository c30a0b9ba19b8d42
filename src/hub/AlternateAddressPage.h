#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The backup server addresses a published web page carries: a payload between the
// first two markers "#QMQM#", anywhere in the page, of entries split at "#", each
// a letter naming the server and its value with every "." written as "-".
class AlternateAddressPage {
public:
    // The addresses by their wire key ("loginServer", "domain", ...) for the
    // edition's letters; nothing without two markers and a payload. A payload with
    // no known letter gives an empty object.
    static std::optional<nlohmann::json> parse(std::string_view page, bool mesh);
    // Every "-" of the entry as ".", without the entry's first character (its letter).
    static std::string unpackUrl(std::string_view entry);

    AlternateAddressPage() = delete;
};

}  // namespace tovik
