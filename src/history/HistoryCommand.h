#pragma once

#include <memory>

#include <vector>

namespace tovik {

class History;
class HistoryAudioEvents;
class HistoryDataStorage;
class HistoryItem;
class HistoryItemAudio;
class Signaler;

// A work item of the history pump thread: run there once, or cancelled when the
// store stops first. Either way it answers its requester exactly once.
class HistoryCommand {
public:
    virtual ~HistoryCommand() = default;
    // On the pump thread, with the ring file (none when it is closed), the cycle's
    // deleted list and the store's exit signal.
    virtual void run(History* history, HistoryDataStorage* audioStorage,
                     std::vector<std::shared_ptr<HistoryItem>>& deleted, Signaler& exitSignal) = 0;
    virtual void cancel() = 0;
};

// Reads one stored voice message back: its codec header and packets, answered
// through the record's delegate.
class RestoreAudio : public HistoryCommand {
public:
    RestoreAudio(std::shared_ptr<HistoryItemAudio> audioItem, std::shared_ptr<HistoryAudioEvents> hae)
        : audioItem_(std::move(audioItem)), hae_(std::move(hae)) {}

    void run(History* history, HistoryDataStorage* audioStorage, std::vector<std::shared_ptr<HistoryItem>>& deleted,
             Signaler& exitSignal) override;
    // Answers that nothing was read.
    void cancel() override;

private:
    void answerNothing();

    const std::shared_ptr<HistoryItemAudio> audioItem_;
    const std::shared_ptr<HistoryAudioEvents> hae_;
};

}  // namespace tovik
