#include "foundation/FileImpl.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i);
    return bytes;
}

class FileImplTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) { return (kit::storage::dataFolder() / name).string(); }
    std::string fileOf(size_t size) {
        std::string name = path("data.bin");
        FileImpl file(name, FileImpl::kModeReadWrite);
        file.write(counting(size));
        return name;
    }
};

TEST_F(FileImplTest, OpeningAMissingFileCreatesItInEveryMode) {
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
    EXPECT_EQ(file.mode(), 0);
    EXPECT_TRUE(capture.contains("Error opening file [ " + path("no/such/folder/file") + " ] mode: 1 error:",
                                 kit::log::Error));
    EXPECT_EQ(file.fileLength(), 0);
    EXPECT_FALSE(file.seek(0));
    Bytes buffer;
    EXPECT_EQ(file.read(buffer, 0, 4), 0);
    EXPECT_EQ(file.write(counting(4)), 0);
    file.close();
}

TEST_F(FileImplTest, ReadPlacesBytesAtTheBufferOffset) {
    FileImpl file(fileOf(20), 0);
    ASSERT_TRUE(file.seek(17));
    Bytes buffer(10, 0xEE);
    EXPECT_EQ(file.read(buffer, 4, 8), 3);
    EXPECT_EQ(buffer, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 17, 18, 19}));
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
    EXPECT_EQ(file.write(buffer, 90, 20), 0);
    EXPECT_EQ(file.write(buffer, -1, 2), 0);
    EXPECT_EQ(capture.texts(kit::log::Error).size(), 2u);
    EXPECT_EQ(file.fileLength(), 65);

    ASSERT_TRUE(file.seek(58));
    Bytes back;
    EXPECT_EQ(file.read(back, 0, 10), 7);
    EXPECT_EQ(back, (Bytes{58, 59, 90, 91, 92, 93, 94}));
}

TEST_F(FileImplTest, SetLengthCutsAndMovesThePositionToTheEnd) {
    FileImpl file(fileOf(100), 1);
    ASSERT_TRUE(file.setLength(4));
    EXPECT_EQ(file.fileLength(), 4);
    EXPECT_EQ(file.write(Bytes{0xAB}), 1);
    file.flush();
    EXPECT_EQ(FileImpl::fileSize(*file.fileName()), 5);
    ASSERT_TRUE(file.setLength(8));
    ASSERT_TRUE(file.seek(4));
    Bytes back;
    EXPECT_EQ(file.read(back, 0, 8), 4);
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
    FileImpl(folder + "/f", 1).write(counting(3));
    EXPECT_EQ(FileImpl::deleteItem(path("a")), 0);
    EXPECT_FALSE(fs::exists(path("a")));

    std::string one = fileOf(1);
    EXPECT_TRUE(FileImpl::renameFile(one, path("moved")));
    FileImpl(path("taken"), 1);
    EXPECT_FALSE(FileImpl::renameFile(path("moved"), path("taken")));
    EXPECT_TRUE(fs::exists(path("moved")));
    EXPECT_FALSE(FileImpl::renameFile("", path("x")));
}

TEST_F(FileImplTest, SizesOfFilesAndFolders) {
    std::string folder = path("sizes");
    FileImpl::mkdirs(folder);
    FileImpl(folder + "/a", 1).write(counting(100));
    FileImpl(folder + "/b", 1).write(counting(200));
    EXPECT_EQ(FileImpl::totalSizeUsedforPath(folder), 300);
    EXPECT_EQ(FileImpl::totalSizeUsedforPath(""), 0);
    EXPECT_EQ(FileImpl::totalSizeUsedforPath(path("missing")), 0);
    EXPECT_EQ(FileImpl::fileSize(folder + "/b"), 200);
    EXPECT_EQ(FileImpl::fileSize(path("missing")), 0);
}

TEST(FileImplFormatTest, MemoryFormatter) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    for (Case c : {Case{536870912, "0.50 GB"}, Case{536870911, "512.00 MB"}, Case{524288, "0.50 MB"},
                   Case{1000, "1000.00 bytes"}, Case{0, "0.00 bytes"}, Case{int64_t(5) << 40, "5120.00 GB"}})
        EXPECT_EQ(FileImpl::memoryFormatter(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tovik
