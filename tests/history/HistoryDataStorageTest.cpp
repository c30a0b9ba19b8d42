/*
 * Tests the ring file that holds voice data, the four-byte chunk header, and the read cache over a
 * file. The ring file keeps its write pointer in the first four bytes and data from byte 4 up to
 * kFileSize, then goes on at byte 4 again. A message is written between beginWrite() and
 * endWrite(), and the pointer reaches the disk only with flush(). Positions handed to read() may
 * run past the end of the file and are mapped back into the data area. FlakyFile stands in for the
 * disk where failures are needed.
 */
#include "history/HistoryDataStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "RingFileSupport.h"
#include "foundation/FileImpl.h"
#include "history/HistoryReadCache.h"

namespace tovik {
namespace {

using test::FlakyFile;
using test::makeRingFile;
using test::ringBytes;
using test::ringFolder;
// 32 MiB, or 33,554,432: the position just past the last byte of a full ring.
constexpr int64_t kEnd = HistoryDataStorage::kFileSize;

// Rising values make a misplaced or swapped piece visible. They wrap to 0 after 255, so longer
// runs would repeat.
std::vector<uint8_t> counting(size_t count, uint8_t first = 1) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Writes one message of the bytes; answers its start.
int32_t writeMessage(HistoryDataStorage& storage, const std::vector<uint8_t>& bytes, bool* stored = nullptr) {
    // The start is what a later read() needs to find the message again.
    const int32_t start = storage.beginWrite();
    storage.write(bytes);
    const bool done = storage.endWrite();
    if (stored) *stored = done;
    return start;
}

TEST(HistoryDataStorageTest, NewFileStartsEmptyAndTheFirstFlushWritesThePointer) {
    const std::string folder = ringFolder("new") ;
    HistoryDataStorage storage(folder);
    ASSERT_TRUE(storage.isOpened());
    // Opening alone writes nothing, not even the header.
    EXPECT_EQ(std::filesystem::file_size(folder + "data"), 0u);
    // The first message starts at 4, behind the space kept for the pointer.
    EXPECT_EQ(writeMessage(storage, counting(10)), 4);
    // The data is already in the file, but the pointer still reads as zero until flush().
    EXPECT_EQ(ringBytes(folder, 0, 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(ringBytes(folder, 4, 10), counting(10));
    ASSERT_TRUE(storage.flush());
    // 4 + 10 = 14, stored with the low byte first.
    EXPECT_EQ(ringBytes(folder, 0, 4), (std::vector<uint8_t>{14, 0, 0, 0}));
    storage.close();
    storage.close();  // the second does nothing

    HistoryDataStorage reopened(folder);
    EXPECT_EQ(reopened.writePtr(), 14);
}

// How an existing file opens: its length and header decide the pointer.
TEST(HistoryDataStorageTest, OpeningTakesTheHeaderClampedIntoTheRing) {
    struct Case {
        const char* name;
        int64_t length;
        std::optional<uint32_t> header;
        // The header is held between 4 and kEnd, both included: 3 becomes 4, and 40,000,000
        // becomes 33,554,432. A file too short to give a header also starts at 4.
        int32_t writePtr;
        int64_t lengthAfter;
    };
    const Case cases[] = {
        {"one byte", 1, std::nullopt, 4, 1},
        {"four bytes, header not read", 4, 0x00001000u, 4, 4},
        {"header 0", 100, 0u, 4, 100},
        {"header 3", 100, 3u, 4, 100},
        {"header 40,000,000", 100, 40000000u, int32_t(kEnd), 100},
        {"header within the ring", 100, 77u, 77, 100},
        {"longer than 32 MiB is cut", kEnd + 4096, 500u, 500, kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = ringFolder(c.name);
        makeRingFile(folder, c.length, c.header);
        HistoryDataStorage storage(folder);
        ASSERT_TRUE(storage.isOpened());
        EXPECT_EQ(storage.writePtr(), c.writePtr);
        EXPECT_EQ(storage.fileSize(), c.lengthAfter);
        EXPECT_EQ(int64_t(std::filesystem::file_size(folder + "data")), c.lengthAfter);
    }
}

// Only 33,554,432 - 33,554,400 = 32 bytes fit before the end. The other 68 go on from byte 4,
// which leaves the pointer at 4 + 68 = 72.
TEST(HistoryDataStorageTest, AMessageAtTheEndWrapsToTheDataArea) {
    const std::string folder = ringFolder("wrap");
    makeRingFile(folder, kEnd, 33554400u);
    HistoryDataStorage storage(folder);
    const auto message = counting(100);
    bool stored = false;
    EXPECT_EQ(writeMessage(storage, message, &stored), 33554400);
    EXPECT_TRUE(stored);
    EXPECT_EQ(storage.writePtr(), 72);
    EXPECT_EQ(ringBytes(folder, 33554400, 32), std::vector<uint8_t>(message.begin(), message.begin() + 32));
    EXPECT_EQ(ringBytes(folder, 4, 68), std::vector<uint8_t>(message.begin() + 32, message.end()));

    // Its range [33,554,400, 33,554,500) reads back whole in unwrapped positions.
    std::vector<uint8_t> back;
    ASSERT_TRUE(storage.read(back, 33554400, 100));
    EXPECT_EQ(back, message);
}

TEST(HistoryDataStorageTest, APointerAtTheVeryEndStartsTheNextMessageAtTheDataArea) {
    const std::string folder = ringFolder("end");
    makeRingFile(folder, kEnd, uint32_t(kEnd));
    HistoryDataStorage storage(folder);
    // The start is reported as kEnd, although the bytes land at 4 to 11. Reading from kEnd maps to
    // the same place, so the reported start stays usable.
    EXPECT_EQ(writeMessage(storage, counting(8)), kEnd);
    EXPECT_EQ(storage.writePtr(), 12);
    EXPECT_EQ(ringBytes(folder, 4, 8), counting(8));
    std::vector<uint8_t> back;
    ASSERT_TRUE(storage.read(back, kEnd, 8));
    EXPECT_EQ(back, counting(8));
}

TEST(HistoryDataStorageTest, ReadsMapUnwrappedPositionsAndRefuseWhatIsNotWritten) {
    const std::string full = ringFolder("full");
    makeRingFile(full, kEnd);
    {
        // The block closes the stream, so the bytes are in the file before a storage opens it.
        std::fstream out(full + "data", std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(kEnd - 2);
        out.write("\x01\x02", 2);
        out.seekp(4);
        out.write("\x03\x04", 2);
        out.seekp(72);
        out.write("\x05", 1);
    }
    const std::string small = ringFolder("small");
    makeRingFile(small, 1000);

    struct Case {
        const char* name;
        const std::string* folder;
        int64_t position;
        int64_t size;
        bool accepted;
        // A refused read must leave the buffer's starting {9} untouched; an accepted one replaces
        // it.
        std::vector<uint8_t> bytes;
    };
    // Past the end, a position counts on from byte 4: 33,554,500 is 68 beyond kEnd, so it maps to
    // 4 + 68 = 72 and finds the 5. In the small file of 1000 bytes, 996 + 4 just fits and 998 + 4
    // does not.
    const Case cases[] = {
        {"across the end", &full, kEnd - 2, 4, true, {1, 2, 3, 4}},
        {"past the end", &full, 33554500, 1, true, {5}},
        {"the data area itself", &full, 72, 1, true, {5}},
        {"within what is written", &small, 996, 4, true, {0, 0, 0, 0}},
        {"past what is written", &small, 998, 4, false, {9}},
        {"negative position", &full, -1, 4, false, {9}},
        {"no bytes", &full, 100, 0, false, {9}},
        {"more than the ring", &full, 10, kEnd + 20, false, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryDataStorage storage(*c.folder);
        std::vector<uint8_t> buffer{9};
        EXPECT_EQ(storage.read(buffer, c.position, c.size), c.accepted);
        EXPECT_EQ(buffer, c.bytes);
    }
}

TEST(HistoryDataStorageTest, FailuresOfTheDiskAreReportedAndLeaveThePointer) {
    struct Case {
        const char* name;
        FlakyFile::Faults faults;
    };
    const Case cases[] = {
        {"failing sync", {.failSync = true}},
        {"failing write", {.failWrite = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto faults = std::make_shared<FlakyFile::Faults>();
        HistoryDataStorage storage(ringFolder(c.name), FlakyFile::opener(faults));
        // Written while the disk still works, which puts the pointer at 14. The faults are shared
        // with the open file, so they can be switched on afterwards.
        writeMessage(storage, counting(10));
        *faults = c.faults;
        // Starts as true, so that a false can only come from endWrite().
        bool stored = true;
        EXPECT_EQ(writeMessage(storage, counting(20), &stored), 14);
        EXPECT_FALSE(stored);
        // The failed message does not count: the pointer stays at 14 instead of moving to 34, and
        // the next message would start there again.
        EXPECT_EQ(storage.writePtr(), 14);
        EXPECT_FALSE(storage.flush());
    }
}

TEST(HistoryDataStorageTest, AShortReadIsAFailure) {
    auto faults = std::make_shared<FlakyFile::Faults>();
    const std::string folder = ringFolder("short");
    HistoryDataStorage storage(folder, FlakyFile::opener(faults));
    writeMessage(storage, counting(100));
    // The file now gives at most 10 of the 50 bytes asked for. The read fails as a whole and
    // passes on no partial data.
    faults->readLimit = 10;
    std::vector<uint8_t> buffer;
    EXPECT_FALSE(storage.read(buffer, 4, 50));
    EXPECT_TRUE(buffer.empty());
}

TEST(HistoryDataStorageTest, WithoutAFileNothingIsWritten) {
    HistoryDataStorage storage(ringFolder("nofile"), [](const std::string&) { return nullptr; });
    EXPECT_FALSE(storage.isOpened());
    // No real message starts at 0, as the first four bytes belong to the pointer.
    EXPECT_EQ(storage.beginWrite(), 0);
    EXPECT_EQ(storage.write(counting(4)), 0);
    EXPECT_FALSE(storage.endWrite());
    std::vector<uint8_t> buffer;
    EXPECT_FALSE(storage.read(buffer, 4, 1));
}

TEST(HistoryDataStorageTest, AMessageThatWouldOverwriteItsOwnStartIsRefused) {
    HistoryDataStorage storage(ringFolder("huge"));
    storage.beginWrite();
    // One message may fill the data area exactly. A single byte more would land on its own first
    // byte, so that write answers 0.
    EXPECT_EQ(storage.write(std::vector<uint8_t>(size_t(HistoryDataStorage::kDataAreaSize))),
              HistoryDataStorage::kDataAreaSize);
    EXPECT_EQ(storage.write(counting(1)), 0);
    EXPECT_EQ(storage.write(nullptr), 0);
}

TEST(HistoryChunkHeaderTest, SizesAndDurationsAreSixteenBitsLittleEndian) {
    HistoryChunkHeader header;
    EXPECT_EQ(header.getHeader(), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    ASSERT_TRUE(header.set(0x1234, 60));
    // 0x1234 is stored as 0x34, 0x12, and the duration 60 as 60, 0.
    EXPECT_EQ(header.getHeader(), (std::array<uint8_t, 4>{0x34, 0x12, 60, 0}));
    EXPECT_EQ(header.getChunkSize(), 0x1234);
    EXPECT_EQ(header.getChunkDuration(), 60);
    ASSERT_TRUE(header.set(65535, 65535));
    EXPECT_EQ(header.getChunkSize(), 65535);
    // A payload of 65,536 bytes cannot be described and is refused, not cut.
    EXPECT_FALSE(header.set(65536, 20));
    EXPECT_FALSE(header.set(-1, 20));
    // A refused set() leaves the earlier values in place.
    EXPECT_EQ(header.getChunkSize(), 65535);
}

// The window over a file of bytes i % 251, capacity 100, first filled at 1000.
class HistoryReadCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string folder = ringFolder("cache");
        std::filesystem::create_directories(folder);
        std::vector<uint8_t> bytes(5000);
        // A cycle of 251 does not line up with round block sizes, so data from a wrong offset
        // shows up as wrong bytes.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i % 251);
        file_ = std::make_unique<FileImpl>(folder + "file", FileImpl::kModeReadWrite);
        file_->write(bytes);
        // The cache works on a raw pointer to the file. file_ is declared first and so is
        // destroyed after cache_.
        cache_ = std::make_unique<HistoryReadCache>(file_.get(), 100);
        std::vector<uint8_t> ignored;
        // Fills the window, which then covers 1000 up to 1100.
        cache_->read(ignored, 1000, 10);
    }
    static std::vector<uint8_t> expected(int64_t position, int64_t size) {
        std::vector<uint8_t> bytes;
        for (int64_t i = position; i < position + size; ++i) bytes.push_back(uint8_t(i % 251));
        return bytes;
    }
    std::unique_ptr<FileImpl> file_;
    std::unique_ptr<HistoryReadCache> cache_;
};

TEST_F(HistoryReadCacheTest, ServesEachKindOfRequestWhole) {
    struct Case {
        const char* name;
        int64_t position;
        int64_t size;
        // Shows whether the window moved. A request that only overlaps it leaves it at 1000, while
        // one wholly before it refills it from the requested position, here 100.
        int64_t lowAfter;
    };
    const Case cases[] = {
        {"inside the window", 1020, 30, 1000},
        {"starting before it", 990, 40, 1000},
        {"starting before, ending past it", 990, 140, 1000},
        {"starting inside, ending past it", 1090, 30, 1000},
        {"before it, a refill", 100, 20, 100},
        {"at its start, past its end: a refill", 1000, 120, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have moved the window, so each row starts from a newly filled one.
        SetUp();
        std::vector<uint8_t> buffer{7};
        EXPECT_TRUE(cache_->read(buffer, c.position, c.size));
        auto want = expected(c.position, c.size);
        // The cache appends to the buffer, so the 7 must still stand in front of the bytes read.
        // HistoryDataStorage::read() replaces the contents instead.
        want.insert(want.begin(), 7);
        EXPECT_EQ(buffer, want);
        EXPECT_EQ(cache_->lowBound(), c.lowAfter);
    }
}

TEST_F(HistoryReadCacheTest, ARequestPastTheFileEndComesShort) {
    std::vector<uint8_t> buffer;
    // The file ends at 5000, so only 10 of the 20 bytes exist. The call answers false but still
    // hands over those ten, unlike a short read through HistoryDataStorage.
    EXPECT_FALSE(cache_->read(buffer, 4990, 20));
    EXPECT_EQ(buffer, expected(4990, 10));
    // The requested 16,777,216 bytes are cut down to the largest size allowed.
    EXPECT_EQ(HistoryReadCache(file_.get(), 1 << 24).cacheSize(), HistoryReadCache::kMaxCacheSize);
}

}  // namespace
}  // namespace tovik
