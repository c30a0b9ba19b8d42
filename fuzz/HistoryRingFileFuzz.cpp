// Treats arbitrary bytes as an account's voice ring file: opens it (header, length
// and pointer checks), then reads the message that the first bytes after the header
// name, as playback and the share export read it, chunk by chunk against its range.
#include "foundation/Signaler.h"
#include "history/HistoryChunkReader.h"
#include "history/HistoryCommand.h"
#include "history/HistoryDataStorage.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAudioIn.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace tovik;

const std::string& folder() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("tovik-ring-fuzz-" + std::to_string(getpid()))).string() + "/";
    return path;
}

struct Receiver : HistoryAudioEventsDelegate {
    bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>&,
                                 const std::shared_ptr<HistoryItemAudio>&) override {
        return true;
    }
    void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>&, const std::shared_ptr<HistoryItemAudio>&,
                                 std::optional<std::vector<uint8_t>> header, int32_t,
                                 std::shared_ptr<AudioPacketQueue> data) override {
        volatile size_t used = (header ? header->size() : 0) + (data ? size_t(data->size()) : 0);
        (void)used;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // The message's range: start and size, then the file's bytes.
    int32_t start = 0;
    int32_t length = 0;
    std::memcpy(&start, data, 4);
    std::memcpy(&length, data + 4, 4);
    std::error_code ignored;
    std::filesystem::create_directories(folder(), ignored);
    std::ofstream(folder() + HistoryDataStorage::fileName(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 8), static_cast<std::streamsize>(size - 8));

    HistoryDataStorage storage(folder());
    auto message = std::make_shared<HistoryItemAudioIn>();
    message->setDataInfo(length, start, 1000);
    auto receiver = std::make_shared<Receiver>();
    std::vector<std::shared_ptr<HistoryItem>> deleted;
    Signaler exitSignal;
    RestoreAudio(message, std::make_shared<HistoryAudioEvents>(receiver, nullptr, nullptr, nullptr))
        .run(nullptr, &storage, deleted, exitSignal);

    auto guard = storage.lock();
    HistoryChunkReader reader(storage, message->getStoredDataRange());
    HistoryChunkHeader header;
    std::vector<uint8_t> payload;
    while (reader.next(header, payload) == HistoryChunkReader::Step::Chunk) {
    }
    storage.setValid(false);  // leave the input's header as it is
    return 0;
}
