/*
 * Records what an encoder or decoder reports, so that a test can compare it afterwards, and plays
 * the packet source for a decoder. Reports may arrive on a codec's own thread while the test
 * reads, so each listener guards its records with one mutex and hands out copies. A decoder pulls
 * one scripted item per call once the listener is open; the script may be set before or after
 * that.
 */
#pragma once

#include "audio/Decoder.h"
#include "audio/Encoder.h"
#include "audio/Player.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tovik::test {

// Keeps every report and packet of an encoder, in order.
class RecordingEncoderListener : public EncoderListener {
public:
    void onEncoderReady() override { add("ready"); }
    void onEncoderStart() override { add("start"); }
    // One lock covers the three records, so packets_[i] and lengths_[i] come from the same report.
    // add() can't be used here, as it would lock the same non-recursive mutex again.
    void onEncoderData(const PacketData& data, std::int32_t length) override {
        std::lock_guard lock(mutex_);
        events_.push_back("data");
        packets_.push_back(*data);
        lengths_.push_back(length);
    }
    void onEncoderStop() override { add("stop"); }
    void onEncoderErrorMicrophoneDevice() override { add("microphone error"); }
    void onEncoderErrorCodecImplementation() override { add("codec error"); }

    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::vector<std::uint8_t>> packets() const {
        std::lock_guard lock(mutex_);
        return packets_;
    }
    std::vector<std::int32_t> lengths() const {
        std::lock_guard lock(mutex_);
        return lengths_;
    }

private:
    void add(const char* event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::vector<std::uint8_t>> packets_;
    std::vector<std::int32_t> lengths_;
};

// Serves a decoder a script of packets and markers, once opened (until then it
// answers nil, so that the player's priming takes nothing), then `afterwards`.
// Keeps the reports and the contexts they came with.
class ScriptedDecoderListener : public DecoderListener {
public:
    // Replaces what is left of an earlier script but leaves asked_, the events and the open state
    // as they are, so the count runs on across scripts.
    void script(std::vector<PacketData> items, PacketData then = nullptr) {
        std::lock_guard lock(mutex_);
        items_.assign(items.begin(), items.end());
        afterwards_ = std::move(then);
    }
    void open() { serving_ = true; }
    PacketData onDecoderData(const std::shared_ptr<void>& context) override {
        std::lock_guard lock(mutex_);
        lastContext_ = context;
        // Still closed: the context is noted but the call isn't counted, so asked() is 0 when the
        // script opens.
        if (!serving_) return nullptr;
        ++asked_;
        // The closing answer is not used up: three items and six calls give it three times, with
        // asked() at 6.
        if (items_.empty()) return afterwards_;
        PacketData next = items_.front();
        items_.pop_front();
        return next;
    }
    void onDecoderDataConcealed(const std::shared_ptr<void>& context) override { add("concealed", context); }
    void onDecoderReady(const std::shared_ptr<void>& context) override { add("ready", context); }
    void onDecoderStart(const std::shared_ptr<void>& context) override { add("start", context); }
    void onDecoderStop(const std::shared_ptr<void>& context) override { add("stop", context); }
    void onDecoderError(const std::shared_ptr<void>& context) override { add("error", context); }
    void onPlayerPlaybackError(const std::shared_ptr<void>& context) override { add("player error", context); }

    int asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    std::size_t left() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::shared_ptr<void> lastContext() const {
        std::lock_guard lock(mutex_);
        return lastContext_;
    }

private:
    void add(const char* event, const std::shared_ptr<void>& context) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        lastContext_ = context;
    }
    mutable std::mutex mutex_;
    // Atomic because open() sets it without taking the mutex.
    std::atomic<bool> serving_{false};
    std::deque<PacketData> items_;
    PacketData afterwards_;
    int asked_ = 0;
    std::vector<std::string> events_;
    std::shared_ptr<void> lastContext_;
};

// Makes a new object per call, so two packets of equal bytes still differ where pointers are
// compared.
inline PacketData packetOf(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace tovik::test
