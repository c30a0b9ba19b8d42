/*
 * Reads scanned text by plain string matching: queryOf cuts out the query, getName checks and
 * decodes the name in it, and contactTypeOf compares the start of the text with the base links.
 */
#include "ui/channels/QrCodeLink.h"

#include "foundation/Constants.h"
#include "foundation/Text.h"

namespace tovik {
namespace {

constexpr std::string_view kNameKey = "name=";

// The link's query: after the first "?", up to a "#".
std::string_view queryOf(std::string_view text) {
    const size_t start = text.find('?');
    if (start == std::string_view::npos) return {};
    std::string_view query = text.substr(start + 1);
    // Without a "#", find returns npos and the whole query is kept.
    return query.substr(0, query.find('#'));
}

}  // namespace

std::optional<std::string> QrCodeLink::getName(std::string_view text) {
    const std::string_view query = queryOf(text);
    // The "<=" also rejects a bare "name=".
    if (query.size() <= kNameKey.size() || query.substr(0, kNameKey.size()) != kNameKey) return std::nullopt;
    auto name = text::percentDecoded(query.substr(kNameKey.size()));
    // Measured after decoding, so "%41" counts as one unit.
    if (!name || name->empty() || text::utf16Length(*name) > kMaxNameLength) return std::nullopt;
    return name;
}

int QrCodeLink::contactTypeOf(std::string_view text, int lastType) {
    const std::string channels = Constants::channelsBaseUrl();
    const std::string users = Constants::usersBaseUrl();
    // An empty base link would match every text, so it is skipped.
    if (!channels.empty() && text.substr(0, channels.size()) == channels) return 1;
    if (!users.empty() && text.substr(0, users.size()) == users) return 0;
    return lastType;
}

}  // namespace tovik
