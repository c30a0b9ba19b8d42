/*
 * Turns history items into a JSON list of voice messages and one byte buffer with their audio laid
 * end to end. build() walks the items once in the order given, so list and buffer grow together.
 */
#include "signin/ShareDescription.h"

#include "history/HistoryItemAudio.h"
#include "kit/log/Log.h"

namespace tovik {

ShareDescription ShareDescription::build(const std::vector<std::shared_ptr<HistoryItem>>& items,
                                         const std::string& ownName, const AudioReader& readAudio) {
    ShareDescription share;
    for (const auto& item : items) {
        const auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(item);
        if (!audio) continue;
        if (audio->getAudioDataSize() == 0) {
            TLOG_ERROR("[QC] Share Messages: itemAudio has a size of 0");
            continue;
        }
        // A read that yields nothing adds no bytes; the message is still listed, and the next one
        // gets the same "start".
        const auto data = readAudio(item).value_or(std::vector<uint8_t>{});
        const std::string contact = audio->contactName().value_or("");
        // "start" is the buffer's size before this audio is added: for 100, 50 and 70 bytes the
        // values are 0, 100 and 150.
        nlohmann::json message = {{"start", share.upload.size()},
                                  {"date", static_cast<int64_t>(audio->getTimestamp().value_or(0))},
                                  {"format", audio->codec().value_or("")},
                                  {"duration", audio->duration()}};
        if (audio->isIncoming()) {
            // A non-empty author marks a channel message, and contact then goes out as the
            // channel.
            const std::string author = audio->channelUserName();
            if (!author.empty()) {
                message["from"] = author;
                message["toChannel"] = contact;
            } else {
                message["from"] = contact;
                message["to"] = ownName;
            }
        } else {
            message["from"] = ownName;
            message[audio->contactChannel() ? "toChannel" : "to"] = contact;
        }
        // The next message starts where this one's bytes end, so every "start"
        // points into the upload as it is sent.
        share.upload.insert(share.upload.end(), data.begin(), data.end());
        share.messages.push_back(std::move(message));
    }
    return share;
}

}  // namespace tovik
