#pragma once

#include "history/HistoryItemAudioOut.h"

#include <memory>

namespace tovik {

class MessageOutContext;

// The history entry of an outgoing voice message still being recorded or sent; it
// refers back to its message weakly.
class HistoryItemAudioOutContext : public HistoryItemAudioOut {
public:
    void setMessageOutContext(std::weak_ptr<MessageOutContext> context) { context_.set(std::move(context)); }
    std::shared_ptr<MessageOutContext> messageOutContext() const { return context_.get().lock(); }

private:
    LockedField<std::weak_ptr<MessageOutContext>> context_;
};

}  // namespace tovik
