#include "hub/AlternateAddressPage.h"

#include "wire/TovikProtocol.h"

#include <algorithm>
#include <span>
#include <utility>

namespace tovik {

namespace {

constexpr std::string_view kMarker = "#QMQM#";

const std::string* keyOf(char letter, bool mesh) {
    static const std::pair<char, std::string> consumer[] = {
        {'l', TovikProtocol::loginServer()},         {'p', TovikProtocol::profileServer()},
        {'s', TovikProtocol::channelSearchServer()}, {'t', TovikProtocol::trendingServer()},
        {'c', TovikProtocol::contentServer()},       {'u', TovikProtocol::webServer()},
    };
    static const std::pair<char, std::string> enterprise[] = {
        {'w', TovikProtocol::loginServer()},
        {'d', TovikProtocol::domain()},
        {'u', TovikProtocol::webServer()},
    };
    using Table = std::span<const std::pair<char, std::string>>;
    for (const auto& [known, key] : mesh ? Table(enterprise) : Table(consumer))
        if (known == letter) return &key;
    return nullptr;
}

}  // namespace

std::string AlternateAddressPage::unpackUrl(std::string_view entry) {
    std::string text(entry);
    std::replace(text.begin(), text.end(), '-', '.');
    return text.empty() ? text : text.substr(1);
}

std::optional<nlohmann::json> AlternateAddressPage::parse(std::string_view page, bool mesh) {
    const size_t first = page.find(kMarker);
    if (first == std::string_view::npos) return std::nullopt;
    const size_t start = first + kMarker.size();
    if (start >= page.size()) return std::nullopt;
    const size_t end = page.find(kMarker, start);
    if (end == std::string_view::npos) return std::nullopt;

    nlohmann::json addresses = nlohmann::json::object();
    const std::string_view payload = page.substr(start, end - start);
    for (size_t from = 0; from <= payload.size();) {
        const size_t next = std::min(payload.find('#', from), payload.size());
        const std::string_view entry = payload.substr(from, next - from);
        if (!entry.empty()) {
            if (const std::string* key = keyOf(entry.front(), mesh)) addresses[*key] = unpackUrl(entry);
        }
        from = next + 1;
    }
    return addresses;
}

}  // namespace tovik
