#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Queue.h"
#include "history/HistoryItemAudio.h"

namespace tovik {

class Contact;
class History;
class HistoryAudioEvents;
class HistoryItemAudioOut;

// Who receives a stored voice message read back on the history thread.
class HistoryAudioEventsDelegate {
public:
    virtual ~HistoryAudioEventsDelegate() = default;
    // Asked after each chunk read: NO stops the reading (the entry is no longer wanted).
    virtual bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>& events,
                                         const std::shared_ptr<HistoryItemAudio>& message) = 0;
    // Once per request: the codec header and packets, both absent when nothing was read.
    virtual void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>& events,
                                         const std::shared_ptr<HistoryItemAudio>& message,
                                         std::optional<std::vector<uint8_t>> header, int32_t packetDuration,
                                         std::shared_ptr<AudioPacketQueue> data) = 0;
};

// The record a voice read answers through: the delegate (held weakly, so a record
// outliving its player calls nobody), the history read, and for sending a stored
// message again its recipient and entry.
class HistoryAudioEvents {
public:
    HistoryAudioEvents(std::weak_ptr<HistoryAudioEventsDelegate> delegate, std::shared_ptr<History> history,
                       std::shared_ptr<Contact> contact, std::shared_ptr<HistoryItemAudioOut> audio)
        : delegate_(std::move(delegate)),
          history_(std::move(history)),
          contact_(std::move(contact)),
          audio_(std::move(audio)) {}
    virtual ~HistoryAudioEvents() = default;

    std::shared_ptr<HistoryAudioEventsDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<History>& history() const { return history_; }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    const std::shared_ptr<HistoryItemAudioOut>& audio() const { return audio_; }

private:
    const std::weak_ptr<HistoryAudioEventsDelegate> delegate_;
    const std::shared_ptr<History> history_;
    const std::shared_ptr<Contact> contact_;
    const std::shared_ptr<HistoryItemAudioOut> audio_;
};

class HistoryLocationEvents;

class HistoryLocationEventsDelegate {
public:
    virtual ~HistoryLocationEventsDelegate() = default;
    virtual void onSendLocationSucceeded(const std::shared_ptr<HistoryLocationEvents>& events) = 0;
    virtual void onSendLocationFailed(const std::shared_ptr<HistoryLocationEvents>& events) = 0;
};

// Tells a screen whether a location it sent went out; the screen is held weakly.
class HistoryLocationEvents {
public:
    std::shared_ptr<HistoryLocationEventsDelegate> delegate() const { return delegate_.get().lock(); }
    void setDelegate(std::weak_ptr<HistoryLocationEventsDelegate> delegate) { delegate_.set(std::move(delegate)); }

private:
    LockedField<std::weak_ptr<HistoryLocationEventsDelegate>> delegate_;
};

class HistoryCallAlertEvents;

class HistoryCallAlertEventsDelegate {
public:
    virtual ~HistoryCallAlertEventsDelegate() = default;
    virtual void onSendAlertSucceeded(const std::shared_ptr<HistoryCallAlertEvents>& events, int32_t recipients,
                                      bool location) = 0;
    virtual void onSendAlertFailed(const std::shared_ptr<HistoryCallAlertEvents>& events, bool noRecipient,
                                   bool location) = 0;
};

// Tells a screen whether a text alert it sent went out; the screen is held weakly.
class HistoryCallAlertEvents {
public:
    std::shared_ptr<HistoryCallAlertEventsDelegate> delegate() const { return delegate_.get().lock(); }
    void setDelegate(std::weak_ptr<HistoryCallAlertEventsDelegate> delegate) { delegate_.set(std::move(delegate)); }

private:
    LockedField<std::weak_ptr<HistoryCallAlertEventsDelegate>> delegate_;
};

// The answer of a history query: how many entries matched and those it chose,
// newest first.
class HistorySnapshot {
public:
    HistorySnapshot(int32_t total, std::shared_ptr<Queue<std::shared_ptr<HistoryItem>>> items)
        : total_(total), items_(std::move(items)) {}

    int32_t total() const { return total_; }
    const std::shared_ptr<Queue<std::shared_ptr<HistoryItem>>>& items() const { return items_; }

private:
    const int32_t total_;
    const std::shared_ptr<Queue<std::shared_ptr<HistoryItem>>> items_;
};

}  // namespace tovik
