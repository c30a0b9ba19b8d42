/*
 * Reads a stored voice message out of the ring and hands it to the requester's delegate. The first
 * chunk becomes the codec header and later ones the packets, gathered under the storage's lock;
 * the final answer goes out after that lock is released. A missing file, a cancel or the exit
 * signal leads to an empty answer instead.
 */
#include "history/HistoryCommand.h"

#include "foundation/Signaler.h"
#include "history/HistoryChunkReader.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAudio.h"
#include "kit/log/Log.h"

namespace tovik {

void RestoreAudio::answerNothing() {
    if (auto delegate = hae_->delegate()) delegate->onHistoryItemAudioReady(hae_, audioItem_, std::nullopt, 0, nullptr);
}

void RestoreAudio::cancel() {
    TLOG_DEBUG("[HH] cancel...");
    answerNothing();
}

void RestoreAudio::run(History*, HistoryDataStorage* audioStorage, std::vector<std::shared_ptr<HistoryItem>>&,
                       Signaler& exitSignal) {
    if (audioStorage == nullptr) {
        answerNothing();
        return;
    }
    auto packets = std::make_shared<AudioPacketQueue>();
    std::optional<std::vector<uint8_t>> codecHeader;
    int32_t packetDuration = 0;
    {
        auto guard = audioStorage->lock();
        HistoryChunkReader reader(*audioStorage, audioItem_->getStoredDataRange());
        HistoryChunkHeader chunk;
        std::vector<uint8_t> payload;
        bool first = true;
        while (!exitSignal.isSet()) {
            const auto step = reader.next(chunk, payload);
            if (step == HistoryChunkReader::Step::End) break;
            if (step == HistoryChunkReader::Step::Broken) {
                // What was read before a broken chunk is dropped too, so the delegate gets the
                // whole gathered state or none of it.
                packets = nullptr;
                codecHeader.reset();
                packetDuration = 0;
                break;
            }
            if (first) {
                codecHeader = payload;
                first = false;
            } else {
                if (payload.empty())
                    TLOG_ERROR("[HH] RestoreAudio - Skip restore Nil Packet!");
                else
                    packets->add(payload);
                // The first positive duration found after the codec header stands for the whole
                // message, even when it comes from an empty chunk.
                if (packetDuration < 1) packetDuration = chunk.getChunkDuration();
            }
            auto delegate = hae_->delegate();
            if (!delegate || !delegate->onHistoryItemAudioCheck(hae_, audioItem_)) {
                TLOG_VERBOSE("[HH] BREAK onHistoryItemAudioCheck");
                // A refusal ends the reading but not the request: the chunks gathered so far still
                // go out below.
                break;
            }
            TLOG_VERBOSE("[HH] MORE onHistoryItemAudioCheck");
        }
    }
    if (exitSignal.isSet()) {
        answerNothing();
        return;
    }
    TLOG_DEBUG("[HH] ExitSignal not set");
    // Without a duration in the chunks, the average is used: a duration of 3000 over 150 packets
    // gives 20. The check for empty avoids a division by zero.
    if (packets && !packets->empty() && packetDuration < 1)
        packetDuration = int32_t(audioItem_->duration() / packets->size());
    if (auto delegate = hae_->delegate())
        delegate->onHistoryItemAudioReady(hae_, audioItem_, std::move(codecHeader), packetDuration, packets);
}

}  // namespace tovik
