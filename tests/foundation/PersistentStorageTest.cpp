/*
 * Checks the key-value storage through its shared instance: what each reader returns, which values
 * are refused, and what reaches the file. Each accepted write goes to memory and on to the file,
 * and the returned bool also tells whether the file was written. Tests about the file open it with
 * a separate KeyValueStore, so they see the disk and not the instance's memory.
 */
#include "foundation/PersistentStorageImpl.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"
#include "kit/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tovik {
namespace {

using json = nlohmann::json;

class PersistentStorageTest : public ::testing::Test {
protected:
    PersistentStorageImpl* storage = PersistentStorageImpl::getInstance();
};

TEST_F(PersistentStorageTest, BytesAreKeptAsBase64Text) {
    ASSERT_TRUE(storage->put("bytes", std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    EXPECT_EQ(storage->getBytes("bytes"), (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    // The bytes 00 FF 10 split into the 6-bit values 0, 15, 60 and 16, which are the letters A, P,
    // 8 and Q.
    EXPECT_EQ(storage->getString("bytes"), "AP8Q");

    ASSERT_TRUE(storage->put("none", std::vector<uint8_t>()));
    EXPECT_TRUE(storage->has("none"));
    EXPECT_EQ(storage->getString("none"), "");
    EXPECT_EQ(storage->getBytes("none"), std::vector<uint8_t>());
    // A missing key reads like stored empty bytes, so has() is needed to tell them apart. An empty
    // key gives no value at all.
    EXPECT_EQ(storage->getBytes("missing"), std::vector<uint8_t>());
    EXPECT_FALSE(storage->getBytes(""));
}

TEST_F(PersistentStorageTest, ReadersTolerateTheOtherKind) {
    ASSERT_TRUE(storage->putWithDictionary("dict", json{{"a", 1}}));
    ASSERT_TRUE(storage->put("text", std::string("value")));
    // The two readers differ on the wrong kind: the string reader gives empty text, the dictionary
    // reader an empty optional.
    EXPECT_EQ(storage->getString("dict"), "");
    EXPECT_FALSE(storage->getDictionary("text"));
    EXPECT_EQ(storage->getDictionary("dict"), (json{{"a", 1}}));
    EXPECT_EQ(storage->getString("text"), "value");
}

TEST_F(PersistentStorageTest, NilDictionaryRemovesTheKey) {
    ASSERT_TRUE(storage->putWithDictionary("dict", json{{"a", 1}}));
    // Passing no dictionary is a removal and reports success.
    ASSERT_TRUE(storage->putWithDictionary("dict", std::nullopt));
    EXPECT_FALSE(storage->has("dict"));
}

TEST_F(PersistentStorageTest, EmptyKeysAreIgnored) {
    kit::log::Capture capture;
    EXPECT_FALSE(storage->put("", std::string("x")));
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_FALSE(storage->has(""));
    EXPECT_FALSE(storage->removeData(""));
    // Removal logs an error for an empty key, while put() above refuses it silently.
    EXPECT_TRUE(capture.contains("[PSI]->RemoveData Empty key!", kit::log::Error));
}

TEST_F(PersistentStorageTest, WritesReachTheFile) {
    ASSERT_TRUE(storage->put("config", std::string("{}")));
    ASSERT_TRUE(storage->putWithDictionary("user.contacts", json{{"list", json::array({"a"})}}));
    kit::storage::KeyValueStore fromDisk(kit::storage::dataFolder() / "defaults.plist", 0644);
    EXPECT_EQ(fromDisk.objectForKey("config"), json("{}"));
    EXPECT_EQ(fromDisk.dictionaryForKey("user.contacts"), (json{{"list", json::array({"a"})}}));
    ASSERT_TRUE(storage->removeData("config"));
    // Builds a new store on the same path, to read the file as it is after the removal.
    EXPECT_FALSE(kit::storage::KeyValueStore(fromDisk.file(), 0644).contains("config"));
    struct stat info {};
    ASSERT_EQ(stat(fromDisk.file().c_str(), &info), 0);
    // The mask keeps the permission bits: only the owner may read and write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PersistentStorageTest, FailedWriteThroughIsReportedAndKeptInMemory) {
    // A directory under this name makes writes to the file fail until it is removed below.
    auto blocker = kit::storage::dataFolder() / "defaults.plist.new";
    std::filesystem::create_directory(blocker);
    kit::log::Capture capture;
    EXPECT_FALSE(storage->put("key", std::string("value")));
    EXPECT_TRUE(capture.contains("PersistentStorage: !!!FAILED to WRITE!!! withStringData: key:[ key ]"));
    // False means the file was not written, but the new value is already readable from memory.
    EXPECT_EQ(storage->getString("key"), "value");
    EXPECT_FALSE(storage->putWithDictionary("dict", json{{"a", 1}}));
    EXPECT_FALSE(storage->removeData("key"));

    std::filesystem::remove(blocker);
    // The next successful write saves the whole state in memory, not just its own key. The
    // dictionary whose write failed therefore arrives now, and the key whose removal failed stays
    // gone.
    ASSERT_TRUE(storage->put("other", std::string("x")));
    kit::storage::KeyValueStore fromDisk(kit::storage::dataFolder() / "defaults.plist", 0644);
    EXPECT_EQ(fromDisk.dictionaryForKey("dict"), (json{{"a", 1}}));
    EXPECT_FALSE(fromDisk.contains("key"));
}

TEST_F(PersistentStorageTest, ValuesWithoutStoredFormAreRefusedAndTheOldValueStays) {
    ASSERT_TRUE(storage->putWithDictionary("dict", json{{"a", 1}}));
    // A null inside the dictionary, a top-level array and text with a NUL character are all
    // refused before the old value is touched.
    EXPECT_FALSE(storage->putWithDictionary("dict", json{{"a", nullptr}}));
    EXPECT_FALSE(storage->putWithDictionary("dict", json::array({1})));
    EXPECT_EQ(storage->getDictionary("dict"), (json{{"a", 1}}));

    ASSERT_TRUE(storage->put("text", std::string("old")));
    // The explicit length 4 is needed, since a plain C string would end at the NUL after "n".
    EXPECT_FALSE(storage->put("text", std::string("n\0ul", 4)));
    EXPECT_EQ(storage->getString("text"), "old");
}

}  // namespace
}  // namespace tovik
