/*
 * Builds a fresh StatusUpdate from a pushed JSON body, field by field, so that a missing or
 * mistyped value leaves a default instead of failing the whole read. Addresses are looked at only
 * for a status other than 0, so the status has to be parsed before them.
 */
#include "operations/StatusUpdate.h"

#include "operations/JsonValues.h"
#include "wire/TovikProtocol.h"
#include "foundation/NetworkAddress.h"

namespace tovik {
namespace {

using json_values::integerAt;
using json_values::textAt;

// Gives null for text that is no valid client address, which lets the caller skip it.
std::shared_ptr<NetworkAddress> clientAddress(const std::string& text) {
    auto address = std::make_shared<NetworkAddress>(text, false);
    return address->isValidClientAddress() ? address : nullptr;
}

}  // namespace

std::optional<StatusUpdate> StatusUpdate::read(const nlohmann::json& body) {
    if (!body.is_object()) return std::nullopt;
    StatusUpdate update;
    const auto status = textAt(body, "status");
    update.status = TovikProtocol::parseStatusString(status);
    update.statusText = status.value_or("None");
    update.name = textAt(body, "name").value_or("");
    update.username = textAt(body, "username").value_or("");
    // A negative count is ignored and leaves -1, so channelUpdate() stays false; 0 is a real count
    // and makes it true.
    if (const auto count = integerAt(body, "users_online"); count && *count >= 0) update.onlineCount = *count;
    if (update.status != 0) {
        const auto locations = body.find("location");
        if (locations != body.end() && locations->is_array()) {
            for (const auto& element : *locations) {
                if (!element.is_string()) continue;
                if (auto address = clientAddress(element.get<std::string>())) {
                    // Created at the first valid address, so a non-null queue is never empty.
                    if (!update.addresses) update.addresses = std::make_shared<Queue<std::shared_ptr<NetworkAddress>>>();
                    update.addresses->add(std::move(address));
                }
            }
        }
        update.altAddress = clientAddress(textAt(body, "alt_location").value_or(""));
    }
    const auto codec = body.find("codec");
    if (codec != body.end()) {
        // Clears the default of 1: a "codec" that is neither text nor array, such as 42, ends as
        // 0, while array elements are OR-ed together.
        update.codecs = 0;
        if (codec->is_string()) {
            update.codecs = TovikProtocol::parseAudioCodecString(codec->get<std::string>());
        } else if (codec->is_array()) {
            for (const auto& element : *codec)
                if (element.is_string()) update.codecs |= TovikProtocol::parseAudioCodecString(element.get<std::string>());
        }
    }
    update.connectionRank = integerAt(body, "cr").value_or(0);
    return update;
}

}  // namespace tovik
