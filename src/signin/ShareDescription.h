#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class HistoryItem;

// What a share of voice messages posts: the description of each voice message
// with the offset of its audio in the upload ("start"), and the upload itself, the
// stored audio of the messages one after another. Items that are no voice message
// or hold no audio are left out.
struct ShareDescription {
    using AudioReader = std::function<std::optional<std::vector<uint8_t>>(const std::shared_ptr<HistoryItem>&)>;

    nlohmann::json messages = nlohmann::json::array();
    std::vector<uint8_t> upload;

    // ownName is the sender of outgoing and the receiver of incoming messages.
    static ShareDescription build(const std::vector<std::shared_ptr<HistoryItem>>& items, const std::string& ownName,
                                  const AudioReader& readAudio);
};

}  // namespace tovik
