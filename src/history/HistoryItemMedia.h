#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "contacts/LockedField.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemKind.h"

namespace tovik {

class ImageMessage;

// A picture's history entry: the picture's id and the progress the record mirrors
// into it (flags, retries, the server's message id), and the record once linked.
// Least form: the fields the picture record writes through.
class HistoryItemMedia : public HistoryItem {
public:
    explicit HistoryItemMedia(std::string messageGuid) : messageGuid_(std::move(messageGuid)) {
        setType(HistoryItemKindImage);
    }

    bool isMedia() const override { return true; }
    std::string messageGuid() const { return messageGuid_.get(); }
    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    std::optional<std::string> vid() const override { return vid_.get(); }
    void setVid(std::string vid) { vid_.set(std::move(vid)); }
    std::shared_ptr<ImageMessage> imageMessage() const { return imageMessage_.get(); }
    void setImageMessage(std::shared_ptr<ImageMessage> message) { imageMessage_.set(std::move(message)); }

private:
    LockedField<std::string> messageGuid_;
    std::atomic<int32_t> flags_{0};
    LockedField<std::string> vid_;
    LockedField<std::shared_ptr<ImageMessage>> imageMessage_;
};

}  // namespace tovik
