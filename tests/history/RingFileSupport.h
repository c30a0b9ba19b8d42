#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileImpl.h"
#include "history/HistoryDataStorage.h"

namespace tovik::test {

// A history folder of its own under the test's data folder, ending in "/".
inline std::string ringFolder(const std::string& name) {
    return (std::filesystem::path(std::getenv("TOVIK_HOME")) / "ring" / name).string() + "/";
}

// Lays out a ring file: its length (holes stay sparse) and, when given, the
// header's four bytes little-endian.
inline void makeRingFile(const std::string& folder, int64_t length, std::optional<uint32_t> header = std::nullopt) {
    std::filesystem::create_directories(folder);
    const std::string path = folder + HistoryDataStorage::fileName();
    { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(path, uint64_t(length));
    if (header) {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        const uint32_t v = *header;
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(bytes, 4);
    }
}

// The bytes of the ring file at an offset, read past the storage.
inline std::vector<uint8_t> ringBytes(const std::string& folder, int64_t offset, int64_t count) {
    std::ifstream in(folder + HistoryDataStorage::fileName(), std::ios::binary);
    in.seekg(offset);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    in.read(reinterpret_cast<char*>(bytes.data()), count);
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// A file on the disk whose reads, writes or syncs can be made to fail.
class FlakyFile : public FileImpl {
public:
    struct Faults {
        bool failSync = false;
        bool failWrite = false;
        int64_t readLimit = -1;  // at most this many bytes per read, when not negative
    };
    FlakyFile(const std::string& path, std::shared_ptr<Faults> faults)
        : FileImpl(path, kModeReadWrite), faults_(std::move(faults)) {}
    bool sync() override { return !faults_->failSync && FileImpl::sync(); }
    int64_t write(const std::vector<uint8_t>& buffer, int64_t offset, int64_t count) override {
        return faults_->failWrite ? 0 : FileImpl::write(buffer, offset, count);
    }
    int64_t write(const std::vector<uint8_t>& buffer) override {
        return faults_->failWrite ? 0 : FileImpl::write(buffer);
    }
    int64_t read(std::vector<uint8_t>& buffer, int64_t offset, int64_t count) override {
        if (faults_->readLimit >= 0) count = std::min(count, faults_->readLimit);
        return FileImpl::read(buffer, offset, count);
    }

    static HistoryDataStorage::FileOpener opener(std::shared_ptr<Faults> faults) {
        return [faults](const std::string& path) { return std::make_unique<FlakyFile>(path, faults); };
    }

private:
    std::shared_ptr<Faults> faults_;
};

}  // namespace tovik::test
