#pragma once

#include "audio/CodecId.h"
#include "audio/DecoderListener.h"
#include "audio/Player.h"
#include "audio/PlayerDelegate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

// Turns the packets of one voice message into sound: it owns a Player and, as its
// data source, pulls packets from the listener, decodes them and conceals the ones
// that never arrived. Made by the codec factory; the owner sets listener and
// context, prepares, waits for onDecoderReady, starts and stops. Serves one stream.
// The controls may be called from any thread; decoding runs on the player's queue.
class Decoder : public PlayerDelegate, public std::enable_shared_from_this<Decoder> {
public:
    ~Decoder() override = default;

    // The one-byte marker of a packet that never arrived, made once for the
    // process; recognised by identity, never by its byte.
    static const PcmData& sharedMissingPacket();

    void setListener(std::weak_ptr<DecoderListener> listener);
    std::shared_ptr<DecoderListener> listener() const;
    // The owner's object handed back in every listener call.
    void setContext(std::shared_ptr<void> context);
    std::shared_ptr<void> context() const;
    const std::shared_ptr<Player>& player() const { return player_; }
    // From prepareAsync until stop; until then nothing is decoded.
    bool started() const { return started_.load(); }

    virtual CodecId getId() const = 0;
    virtual std::string getName() const = 0;
    // In ms; only AMR-NB, whose stream carries no header, needs it.
    virtual void setPacketDuration(std::int32_t) {}
    // What the listener hands in place of a packet that never arrived.
    virtual PacketData getMissingPacket() { return sharedMissingPacket(); }
    // Opens the native decoder with the message's codec header and the playback
    // gain (dB, already limited by the owner), then prepares the player.
    virtual void prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) = 0;
    void start();
    void stop();
    void pause();
    void resume();
    // Percent.
    void setVolume(std::int32_t volume);
    std::int32_t volume() const;
    void setTempo(float tempo);
    float tempo() const;
    // Seconds into the content.
    double position() const;
    bool overloaded() const;
    // dB.
    float getLevel() const;
    // dB, limited to -40..40.
    virtual void setGain(std::int32_t gain) = 0;

    PcmData onGetData() override { return nullptr; }
    // The player's stand-in for a packet that did not come in time: the codec's
    // concealment, after which the listener moves past that packet, so that it does
    // not play after its own concealment and hold the rest of the stream back.
    PcmData onGetPLCData() final;
    void onPlaybackReady() override;
    void onPlaybackStart() override;
    void onPlaybackEnd() override;
    void onPlaybackError() override;
    void onPlayerPlaybackError() override;

    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

protected:
    Decoder();
    // Makes a new decoder its player's delegate; every make() ends with it.
    template <class T>
    static std::shared_ptr<T> attached(T* decoder) {
        std::shared_ptr<T> made(decoder);
        made->player_->setDelegate(made);
        return made;
    }
    void setStarted(bool started) { started_.store(started); }
    // One packet of concealment; nullptr where the codec has none (the player then
    // plays silence).
    virtual PcmData concealMissing() { return nullptr; }
    // Calls the listener, when it is still there, with the context.
    template <class Call>
    void tellListener(Call call) const {
        if (auto target = listener()) call(*target, context());
    }

private:
    const std::shared_ptr<Player> player_;
    std::atomic<bool> started_{false};
    mutable std::mutex ownerMutex_;
    std::weak_ptr<DecoderListener> listener_;
    std::shared_ptr<void> context_;
};

}  // namespace tovik
