// The voice ring file against bare POSIX calls in one run: a 30 s message (1,500
// packets of 20 ms, 60 bytes each, behind a codec header) written as chunks with one
// sync, against one pwrite of the same bytes at the same offset and one fsync; and
// the message read back chunk by chunk through the read cache, against a pread per
// chunk header and payload. The ratio of the bare time to ours is our share of the
// bare throughput (target for the write >= 0.8).
#include "BenchHome.h"
#include "RatioReporter.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/HistoryChunkReader.h"
#include "history/HistoryDataStorage.h"
#include "history/HistoryItemAudioOut.h"

namespace {

namespace fs = std::filesystem;
using namespace tovik;

constexpr int kPackets = 1500;
constexpr size_t kPacketSize = 60;
const std::vector<uint8_t> kCodecHeader(19, 0x4F);

std::string folder(const char* name) { return (fs::path(std::getenv("TOVIK_HOME")) / name).string() + "/"; }

std::shared_ptr<AudioPacketQueue> packets() {
    auto queue = std::make_shared<AudioPacketQueue>();
    std::vector<AudioPacket> slots;
    for (int i = 0; i < kPackets; ++i) slots.emplace_back(std::vector<uint8_t>(kPacketSize, uint8_t(i)));
    queue->setQueue(std::move(slots));
    return queue;
}

// The message's bytes as the ring holds them.
std::vector<uint8_t> messageBytes() {
    std::vector<uint8_t> bytes;
    auto chunk = [&](const std::vector<uint8_t>& payload, int duration) {
        HistoryChunkHeader header;
        header.set(int32_t(payload.size()), duration);
        bytes.insert(bytes.end(), header.getHeader().begin(), header.getHeader().end());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    };
    chunk(kCodecHeader, 0);
    for (int i = 0; i < kPackets; ++i) chunk(std::vector<uint8_t>(kPacketSize, uint8_t(i)), 20);
    return bytes;
}

void BM_OursWrite(benchmark::State& state) {
    HistoryDataStorage storage(folder("ours"));
    for (auto _ : state) {
        state.PauseTiming();
        auto message = std::make_shared<HistoryItemAudioOut>();
        message->setData(std::string("opus"), kCodecHeader, packets(), 20);
        state.ResumeTiming();
        if (!message->saveData(storage)) state.SkipWithError("not stored");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(messageBytes().size()));
}

void BM_BareWrite(benchmark::State& state) {
    fs::create_directories(folder("bare"));
    const int fd = ::open((folder("bare") + "data").c_str(), O_RDWR | O_CREAT, 0600);
    const std::vector<uint8_t> bytes = messageBytes();
    // Each repetition goes on where the last ended, as the ring's write pointer does
    // (its file keeps it): both files grow in the same messages and are overwritten
    // after the same wrap, so that neither side alone pays for growing its file.
    static off_t offset = 4;
    for (auto _ : state) {
        if (offset + off_t(bytes.size()) > HistoryDataStorage::kFileSize) offset = 4;
        if (::pwrite(fd, bytes.data(), bytes.size(), offset) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
            state.SkipWithError("not written");
        offset += off_t(bytes.size());
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_OursRead(benchmark::State& state) {
    HistoryDataStorage storage(folder("ours-read"));
    auto message = std::make_shared<HistoryItemAudioOut>();
    message->setData(std::string("opus"), kCodecHeader, packets(), 20);
    message->saveData(storage);
    HistoryChunkHeader header;
    std::vector<uint8_t> payload;
    for (auto _ : state) {
        auto guard = storage.lock();
        HistoryChunkReader reader(storage, message->getStoredDataRange());
        int chunks = 0;
        while (reader.next(header, payload) == HistoryChunkReader::Step::Chunk) ++chunks;
        if (chunks != kPackets + 1) state.SkipWithError("short");
    }
}

void BM_BareRead(benchmark::State& state) {
    fs::create_directories(folder("bare-read"));
    const std::string path = folder("bare-read") + "data";
    const std::vector<uint8_t> bytes = messageBytes();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (::pwrite(fd, bytes.data(), bytes.size(), 4) != ssize_t(bytes.size())) state.SkipWithError("not written");
    uint8_t header[4];
    std::vector<uint8_t> payload(65536);
    for (auto _ : state) {
        off_t at = 4;
        const off_t end = 4 + off_t(bytes.size());
        int chunks = 0;
        while (at + 4 < end && ::pread(fd, header, 4, at) == 4) {
            const size_t size = size_t(header[0] | header[1] << 8);
            if (size > 0 && ::pread(fd, payload.data(), size, at + 4) != ssize_t(size)) break;
            at += 4 + off_t(size);
            ++chunks;
        }
        if (chunks != kPackets + 1) state.SkipWithError("short");
    }
    ::close(fd);
}

// The files grow in the first three and a half repetitions (349 messages fill the
// ring); the ratios take each side's fastest repetition, one of a full file.
BENCHMARK(BM_OursWrite)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(8);
BENCHMARK(BM_BareWrite)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(8);
BENCHMARK(BM_OursRead)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BareRead)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    const tovik::bench::BenchHome benchHome;
    if (!benchHome.made()) return 1;
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* pair : {"Write", "Read"}) {
        const double ours = reporter.fastest(std::string("BM_Ours") + pair + "/");
        const double bare = reporter.fastest(std::string("BM_Bare") + pair + "/");
        if (ours <= 0 || bare <= 0) continue;
        const bool write = std::string(pair) == "Write";
        std::printf("%s: bare time / ours = share of the bare throughput %.2f%s\n", pair, bare / ours,
                    write ? (bare / ours >= 0.8 ? " (target >= 0.8) ok" : " (target >= 0.8) BELOW") : "");
        if (!write) continue;
        const double oursCpu = reporter.fastestCpu("BM_OursWrite/");
        const double bareCpu = reporter.fastestCpu("BM_BareWrite/");
        if (oursCpu > 0 && bareCpu > 0)
            std::printf("Write: CPU per message %.0f us against %.0f us bare, %.2fx (target <= 2) %s\n", oursCpu,
                        bareCpu, oursCpu / bareCpu, oursCpu / bareCpu <= 2 ? "ok" : "BELOW");
    }
    benchmark::Shutdown();
    return 0;
}
