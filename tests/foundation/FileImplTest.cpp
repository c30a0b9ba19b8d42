/*
 * Checks FileImpl on real files in the data folder: opening, reading, writing, resizing, deleting,
 * renaming and measuring. An object opens its file in the constructor and keeps a position that
 * seek(), read(), write() and setLength() move. Failures show as zero, false or a log line rather
 * than as exceptions. Disk space is compared with statvfs readings taken around each call, because
 * other processes change it meanwhile.
 */
#include "foundation/FileImpl.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/statvfs.h>

namespace tovik {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Each byte equals its offset (up to 255), so the content read back shows where it came from.
Bytes counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i);
    return bytes;
}

class FileImplTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) { return (kit::storage::dataFolder() / name).string(); }
    // The file object goes out of scope on return, before a caller opens the name again. Every
    // call uses the same name.
    std::string fileOf(size_t size) {
        std::string name = path("data.bin");
        FileImpl file(name, FileImpl::kModeReadWrite);
        file.write(counting(size));
        return name;
    }
};

TEST_F(FileImplTest, OpeningAMissingFileCreatesItInEveryMode) {
    // Even mode 0, which refuses writes, creates the file; 7 is accepted and reported back
    // unchanged.
    for (int mode : {0, 1, 7}) {
        std::string name = path("new" + std::to_string(mode));
        FileImpl file(name, mode);
        EXPECT_TRUE(file.isValid());
        EXPECT_EQ(file.fileLength(), 0);
        EXPECT_EQ(file.fileName(), name);
        EXPECT_EQ(file.mode(), mode);
        EXPECT_TRUE(fs::exists(name));
    }
}

TEST_F(FileImplTest, OpeningInsideAMissingFolderFails) {
    kit::log::Capture capture;
    FileImpl file(path("no/such/folder/file"), 1);
    EXPECT_FALSE(file.isValid());
    EXPECT_FALSE(file.fileName());
    // A failed open reports mode 0, the same as a read-only file, so only isValid() tells them
    // apart.
    EXPECT_EQ(file.mode(), 0);
    EXPECT_TRUE(capture.contains("Error opening file [ " + path("no/such/folder/file") + " ] mode: 1 error:",
                                 kit::log::Error));
    EXPECT_EQ(file.fileLength(), 0);
    EXPECT_FALSE(file.seek(0));
    Bytes buffer;
    EXPECT_EQ(file.read(buffer, 0, 4), 0);
    EXPECT_EQ(file.write(counting(4)), 0);
    // Closing a file that never opened has to be harmless.
    file.close();
}

TEST_F(FileImplTest, ReadPlacesBytesAtTheBufferOffset) {
    FileImpl file(fileOf(20), 0);
    // Leaves 3 of the 20 bytes, fewer than the 8 asked for below.
    ASSERT_TRUE(file.seek(17));
    Bytes buffer(10, 0xEE);
    EXPECT_EQ(file.read(buffer, 4, 8), 3);
    // The buffer is resized to offset plus bytes read, 4 + 3 = 7, and what stood before the offset
    // is kept.
    EXPECT_EQ(buffer, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 17, 18, 19}));
    // At the end of the file nothing is read, so the buffer shrinks to 0 however much was asked
    // for.
    EXPECT_EQ(file.read(buffer, 0, 1'000'000'000), 0);
    EXPECT_TRUE(buffer.empty());
}

TEST_F(FileImplTest, WriteTakesARangeOfTheBuffer) {
    FileImpl file(path("w.bin"), 1);
    Bytes buffer = counting(100);
    EXPECT_EQ(file.write(buffer, 0, 60), 60);
    EXPECT_EQ(file.write(buffer, 90, 5), 5);
    EXPECT_EQ(file.fileLength(), 65);
    kit::log::Capture capture;
    // 90 + 20 passes the 100 bytes of the buffer: the whole write is refused, not cut to the 10
    // that exist.
    EXPECT_EQ(file.write(buffer, 90, 20), 0);
    EXPECT_EQ(file.write(buffer, -1, 2), 0);
    EXPECT_EQ(capture.texts(kit::log::Error).size(), 2u);
    EXPECT_EQ(file.fileLength(), 65);

    ASSERT_TRUE(file.seek(58));
    Bytes back;
    EXPECT_EQ(file.read(back, 0, 10), 7);
    // The second write followed directly on the first, so 59 is followed by 90.
    EXPECT_EQ(back, (Bytes{58, 59, 90, 91, 92, 93, 94}));
}

TEST_F(FileImplTest, SetLengthCutsAndMovesThePositionToTheEnd) {
    FileImpl file(fileOf(100), 1);
    ASSERT_TRUE(file.setLength(4));
    EXPECT_EQ(file.fileLength(), 4);
    // Lands at offset 4, the new end; written at the start it would have left the length at 4, not
    // 5.
    EXPECT_EQ(file.write(Bytes{0xAB}), 1);
    // The size is read by path next, so the byte has to have reached the file.
    file.flush();
    EXPECT_EQ(FileImpl::fileSize(*file.fileName()), 5);
    ASSERT_TRUE(file.setLength(8));
    ASSERT_TRUE(file.seek(4));
    Bytes back;
    EXPECT_EQ(file.read(back, 0, 8), 4);
    // Growing from 5 to 8 fills the new bytes with zeros.
    EXPECT_EQ(back, (Bytes{0xAB, 0, 0, 0}));
}

TEST_F(FileImplTest, ReadOnlyFilesRefuseWritesAndLengthChanges) {
    FileImpl file(fileOf(10), 0);
    EXPECT_EQ(file.write(counting(3)), 0);
    EXPECT_FALSE(file.setLength(2));
    EXPECT_EQ(file.fileLength(), 10);
}

TEST_F(FileImplTest, DeleteAndRename) {
    EXPECT_EQ(FileImpl::deleteItem(""), FileImpl::kInvalidPath);
    EXPECT_NE(FileImpl::deleteItem(path("missing")), 0);

    std::string folder = path("a/b/c");
    FileImpl::mkdirs(folder);
    EXPECT_TRUE(fs::is_directory(folder));
    // The temporary object is gone at the end of this statement, before the folder is deleted.
    FileImpl(folder + "/f", 1).write(counting(3));
    // Deletes a folder with everything in it.
    EXPECT_EQ(FileImpl::deleteItem(path("a")), 0);
    EXPECT_FALSE(fs::exists(path("a")));

    std::string one = fileOf(1);
    EXPECT_TRUE(FileImpl::renameFile(one, path("moved")));
    FileImpl(path("taken"), 1);
    // An existing target is not overwritten, and the source stays in place. The plain POSIX rename
    // would replace it.
    EXPECT_FALSE(FileImpl::renameFile(path("moved"), path("taken")));
    EXPECT_TRUE(fs::exists(path("moved")));
    EXPECT_FALSE(FileImpl::renameFile("", path("x")));
}

TEST_F(FileImplTest, SizesOfFilesAndFolders) {
    std::string folder = path("sizes");
    FileImpl::mkdirs(folder);
    FileImpl(folder + "/a", 1).write(counting(100));
    FileImpl(folder + "/b", 1).write(counting(200));
    // Sums the contents of the files, 100 + 200; the folder itself adds nothing.
    EXPECT_EQ(FileImpl::totalSizeUsedforPath(folder), 300);
    EXPECT_EQ(FileImpl::totalSizeUsedforPath(""), 0);
    EXPECT_EQ(FileImpl::totalSizeUsedforPath(path("missing")), 0);
    EXPECT_EQ(FileImpl::fileSize(folder + "/b"), 200);
    EXPECT_EQ(FileImpl::fileSize(path("missing")), 0);
}

// The file system's own figures, in bytes: total and what an unprivileged process may fill.
std::pair<int64_t, int64_t> statvfsOf(const std::string& path) {
    struct statvfs system {};
    // The -1 is caught by the check for a positive total in the test.
    if (::statvfs(path.c_str(), &system) != 0) return {-1, -1};
    // statvfs counts blocks in units of f_frsize; f_bsize may differ from it.
    auto block = static_cast<int64_t>(system.f_frsize);
    return {static_cast<int64_t>(system.f_blocks) * block, static_cast<int64_t>(system.f_bavail) * block};
}

// Free space moves while other processes write, so a figure is checked against the
// range of two readings around it, widened by a margin far below any unit mix-up.
constexpr int64_t kMargin = int64_t(256) << 20;

// Pairs a FileImpl figure with the way to derive it from the statvfs total and free bytes.
struct DiskSpaceCase {
    const char* name;
    std::function<int64_t(const std::string&)> bytes;
    std::function<int64_t(int64_t total, int64_t free)> expected;
};

// The calls without a path must describe the same file system as the data folder, so all six are
// measured against it. Used is total minus what an unprivileged process may fill, so space
// reserved for root counts as used.
TEST_F(FileImplTest, DiskSpaceIsThatOfTheFileSystemHoldingThePath) {
    std::string folder = kit::storage::dataFolder().string();
    const DiskSpaceCase cases[] = {
        {"total for path", FileImpl::totalDiskSpaceInBytesForPath, [](int64_t t, int64_t) { return t; }},
        {"free for path", FileImpl::freeDiskSpaceInBytesForPath, [](int64_t, int64_t f) { return f; }},
        {"used for path", FileImpl::usedDiskSpaceInBytesForPath, [](int64_t t, int64_t f) { return t - f; }},
        {"total", [](const std::string&) { return FileImpl::totalDiskSpaceInBytes(); },
         [](int64_t t, int64_t) { return t; }},
        {"free", [](const std::string&) { return FileImpl::freeDiskSpaceInBytes(); },
         [](int64_t, int64_t f) { return f; }},
        {"used", [](const std::string&) { return FileImpl::usedDiskSpaceInBytes(); },
         [](int64_t t, int64_t f) { return t - f; }},
    };
    for (const auto& c : cases) {
        auto [totalBefore, freeBefore] = statvfsOf(folder);
        int64_t bytes = c.bytes(folder);
        auto [totalAfter, freeAfter] = statvfsOf(folder);
        ASSERT_GT(totalBefore, 0);
        int64_t before = c.expected(totalBefore, freeBefore), after = c.expected(totalAfter, freeAfter);
        EXPECT_GE(bytes, std::min(before, after) - kMargin) << c.name;
        EXPECT_LE(bytes, std::max(before, after) + kMargin) << c.name;
    }
    EXPECT_GT(FileImpl::totalDiskSpaceInBytes(), FileImpl::freeDiskSpaceInBytes());
}

TEST_F(FileImplTest, DiskSpaceTextsAreFormattedByteCounts) {
    // The total does not move, so the texts can be compared exactly.
    EXPECT_EQ(FileImpl::totalDiskSpace(), FileImpl::memoryFormatter(FileImpl::totalDiskSpaceInBytes()));
    // Used and free move with other processes: the text is read back and compared
    // like the byte counts.
    const std::pair<std::function<std::string()>, std::function<int64_t()>> cases[] = {
        {FileImpl::freeDiskSpace, FileImpl::freeDiskSpaceInBytes},
        {FileImpl::usedDiskSpace, FileImpl::usedDiskSpaceInBytes},
    };
    for (const auto& [text, bytes] : cases) {
        std::string shown = text();
        double number = std::stod(shown);
        // stod stops at the space, so the unit comes from the ending. Two decimals of a GB are off
        // by at most about 5 MB, well inside the margin.
        double unit = shown.ends_with(" GB") ? double(1 << 30) : shown.ends_with(" MB") ? double(1 << 20) : 1.0;
        EXPECT_NEAR(number * unit, double(bytes()), double(kMargin)) << shown;
    }
}

// The path is not traced back to an existing parent folder: the answer is 0 and a log line.
TEST_F(FileImplTest, DiskSpaceOfAMissingPathIsNothing) {
    kit::log::Capture capture;
    EXPECT_EQ(FileImpl::totalDiskSpaceInBytesForPath(path("missing/folder")), 0);
    EXPECT_EQ(FileImpl::freeDiskSpaceInBytesForPath(path("missing/folder")), 0);
    EXPECT_EQ(FileImpl::usedDiskSpaceInBytesForPath(path("missing/folder")), 0);
    EXPECT_TRUE(capture.contains("[File] disk space of [ " + path("missing/folder") + " ]"));
}

TEST(FileImplFormatTest, MemoryFormatter) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // A unit is used from half of it upwards: 536870912 is exactly 0.50 GB, and one byte less is
    // shown in MB, rounded to 512.00. There is no KB step, so 1000 stays in bytes, and nothing
    // above GB, so 5 * 1024 GB reads 5120.00.
    for (Case c : {Case{536870912, "0.50 GB"}, Case{536870911, "512.00 MB"}, Case{524288, "0.50 MB"},
                   Case{1000, "1000.00 bytes"}, Case{0, "0.00 bytes"}, Case{int64_t(5) << 40, "5120.00 GB"}})
        EXPECT_EQ(FileImpl::memoryFormatter(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tovik
