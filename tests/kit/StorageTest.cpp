/*
 * Checks that stored values survive a reopen, a failed write, a damaged file and use from several
 * threads, and that the data folders follow the environment. The store tests change a
 * KeyValueStore in memory, write it with synchronize() and open a second store on the same path to
 * see what reached the disk. The keychain tests work on one shared object whose changes are on
 * disk as soon as a call returns. All files lie under the data folder, so tests in one process
 * meet what earlier ones left. A test that blocks writes with a folder has to remove it again.
 */
#include "kit/storage/AtomicFile.h"
#include "kit/storage/DataFolders.h"
#include "kit/storage/KeyValueStore.h"
#include "kit/storage/Keychain.h"
#include "kit/storage/PropertyList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <sys/stat.h>

namespace tovik::kit::storage {
namespace {

using json = nlohmann::json;

class KeyValueStoreTest : public ::testing::Test {
protected:
    // The name is the same for each test and the fixture does not delete the file, so a test
    // should use keys of its own or write the file first.
    std::filesystem::path file = dataFolder() / "store.plist";

    // A folder where the store's new file would go makes every write fail, also for root.
    std::filesystem::path blockWrites() {
        // The caller must remove the returned folder before a write can succeed again.
        std::filesystem::path blocker = file;
        blocker += ".new";
        std::filesystem::create_directory(blocker);
        return blocker;
    }
};

json sampleDictionary() {
    // Holds a value of each kind the store should carry, with awkward ones among them: \x01 is not
    // allowed in XML 1.0 even when escaped, 1 << 40 does not fit in 32 bits, and the bytes include
    // 0x00 and 0xFF.
    return json{{"text", "héllo\x01\ttab <&>"},
                {"int", 42},
                {"negative", -7},
                {"big", int64_t(1) << 40},
                {"real", 2.5},
                {"flag", true},
                {"bytes", json::binary({0x00, 0xFF, 0x10})},
                {"list", json::array({"a", 1, json::object({{"deep", false}})})},
                {"empty", json::object()}};
}

TEST_F(KeyValueStoreTest, ValuesSurviveAReopen) {
    {
        // The inner scope ends this store before the next one opens, so the values can only come
        // back through the file.
        KeyValueStore store(file, 0644);
        ASSERT_TRUE(store.setObject("config", "{\"a\":1}"));
        ASSERT_TRUE(store.setObject("dict", sampleDictionary()));
        ASSERT_TRUE(store.synchronize());
    }
    KeyValueStore reopened(file, 0644);
    // This json() holds a string and parses nothing. Text that looks like a dictionary stays text,
    // which is why dictionaryForKey finds none under the same key.
    EXPECT_EQ(reopened.objectForKey("config"), json("{\"a\":1}"));
    EXPECT_EQ(reopened.dictionaryForKey("dict"), sampleDictionary());
    EXPECT_FALSE(reopened.dictionaryForKey("config"));
    EXPECT_FALSE(reopened.contains("missing"));
}

TEST_F(KeyValueStoreTest, FailedWriteKeepsTheOldFileAndTheValueInMemory) {
    KeyValueStore store(file, 0644);
    store.setObject("kept", "old");
    ASSERT_TRUE(store.synchronize());
    auto blocker = blockWrites();

    // setObject changes the value in memory; the disk is touched by the synchronize() below.
    store.setObject("kept", "new");
    std::string error;
    EXPECT_FALSE(store.synchronize(&error));
    EXPECT_NE(error.find(".new"), std::string::npos) << error;
    EXPECT_EQ(store.objectForKey("kept"), json("new"));
    // A fresh store reads the file itself, which shows that the failed write left the old content
    // whole.
    EXPECT_EQ(KeyValueStore(file, 0644).objectForKey("kept"), json("old"));

    std::filesystem::remove(blocker);
    // No value is set again here: the change that failed to reach the disk is still waiting and
    // goes out with this call.
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(KeyValueStore(file, 0644).objectForKey("kept"), json("new"));
}

TEST_F(KeyValueStoreTest, RefusesValuesWithoutPropertyListForm) {
    KeyValueStore store(file, 0644);
    // The explicit length keeps the NUL and the b, which a plain literal would lose.
    const std::string nul("a\0b", 3);
    EXPECT_FALSE(store.setObject("k", json{{"nothing", nullptr}}));
    EXPECT_FALSE(store.setObject("k", nul));
    // The check reaches into nested values and covers their keys as well.
    EXPECT_FALSE(store.setObject("k", json{{nul, 1}}));
    EXPECT_FALSE(store.setObject(nul, "v"));
    EXPECT_FALSE(store.contains("k"));
    // Refused values leave nothing behind that would make a later write fail.
    EXPECT_TRUE(store.synchronize());
}

TEST_F(KeyValueStoreTest, ReadersSeeWholeValuesWhileAnotherThreadWrites) {
    KeyValueStore store(file, 0644);
    const json small{{"n", 1}};
    // The two values differ in keys and in size, so a mixture of both would equal neither.
    const json large{{"list", json::array({1, 2, 3, 4, 5, 6, 7, 8})}, {"text", std::string(500, 'x')}};
    // Set before the reader starts, because a missing value also counts as torn.
    store.setObject("v", small);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            auto value = store.dictionaryForKey("v");
            if (!value || (*value != small && *value != large)) ++torn;
        }
    });
    for (int i = 0; i < 50; ++i) {
        // Round 0 writes the large value, round 1 the small one, and so on, so each round really
        // changes the store.
        store.setObject("v", i % 2 ? small : large);
        ASSERT_TRUE(store.synchronize());
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(KeyValueStoreTest, UnreadableFileIsMovedAsideNotOverwritten) {
    std::string garbage = "not a property list";
    ASSERT_TRUE(writeFileAtomically(file, std::vector<uint8_t>(garbage.begin(), garbage.end()), 0644));
    // The constructor reads the file and moves it aside when it cannot be decoded.
    KeyValueStore store(file, 0644);
    EXPECT_FALSE(store.contains("anything"));
    std::filesystem::path aside = file;
    aside += ".unreadable";
    EXPECT_EQ(readWholeFile(aside), std::vector<uint8_t>(garbage.begin(), garbage.end()));
}

// A binary property list {"k<key>": "a<value>b"} of UTF-16 texts; the library's own
// getters aborted the process on a key or a text holding a NUL character.
std::vector<uint8_t> binaryListWith(char key, char value) {
    // The object offsets follow from the layout: the dictionary starts after the 8-byte header,
    // the key at 8 + 3 = 11 (0x0B), the value at 11 + 5 = 16 (0x10), and the offset table at 16 +
    // 7 = 23. Changing the length of a text moves everything behind it, including the last byte of
    // the trailer.
    return {'b', 'p', 'l', 'i', 's', 't', '0', '0',
            0xD1, 0x01, 0x02,                                      // dict of one entry
            0x62, 0, 'k', 0, static_cast<uint8_t>(key),            // the key
            0x63, 0, 'a', 0, static_cast<uint8_t>(value), 0, 'b',  // the value
            0x08, 0x0B, 0x10,                                      // object offsets
            // trailer: sizes of offsets and references, 3 objects, the first the
            // root, the offsets from byte 23
            0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 23};
}

TEST_F(KeyValueStoreTest, BinaryFileWithANulInAKeyOrTextIsMovedAside) {
    struct Case {
        char key;
        char value;
        bool loads;
    };
    // The first case has no NUL and must load, which shows that the other two fail for the NUL and
    // not for the hand-made layout.
    for (const Case& c : {Case{'-', '-', true}, Case{'-', '\0', false}, Case{'\0', '-', false}}) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " value " << int(c.value));
        const auto bytes = binaryListWith(c.key, c.value);
        EXPECT_EQ(PropertyList::decode(bytes).has_value(), c.loads);
        std::filesystem::path aside = file;
        aside += ".unreadable";
        // A file set aside by an earlier round would otherwise hide whether this round made one.
        std::filesystem::remove(aside);
        ASSERT_TRUE(writeFileAtomically(file, bytes, 0644));
        KeyValueStore store(file, 0644);
        EXPECT_EQ(store.contains("k-"), c.loads);
        EXPECT_EQ(std::filesystem::exists(aside), !c.loads);
        // The damaged file is moved and not copied, so the original path is left free.
        EXPECT_EQ(std::filesystem::exists(file), c.loads);
    }
}

TEST(PropertyListTest, ReadsDatesAsSecondsSince1970) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>when</key><date>2001-01-01T00:01:40Z</date></dict></plist>";
    auto value = PropertyList::decode(std::vector<uint8_t>(xml.begin(), xml.end()));
    ASSERT_TRUE(value);
    // 978307200 is the start of 2001 in UTC, and 00:01:40 adds 100 seconds.
    EXPECT_DOUBLE_EQ((*value)["when"].get<double>(), 978307200.0 + 100);
}

TEST(KeychainTest, KeepsItemsInAnOwnerOnlyFile) {
    auto& keychain = Keychain::standard();
    // The next test leaves a deviceId item behind, so in a shared process this one has to run
    // before it.
    EXPECT_FALSE(keychain.item("deviceId"));
    ASSERT_TRUE(keychain.setItem("deviceId", "ABC123"));
    EXPECT_EQ(keychain.item("deviceId"), "ABC123");
    struct stat info {};
    ASSERT_EQ(stat((dataFolder() / "keychain.plist").c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode and keeps the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(keychain.removeItem("deviceId"));
    EXPECT_FALSE(keychain.item("deviceId"));
}

TEST(KeychainTest, ItemsByIdentifierAndAccountAreApartAndWrittenThrough) {
    auto& keychain = Keychain::standard();
    ASSERT_TRUE(keychain.setItem("deviceId", "by name"));
    ASSERT_TRUE(keychain.setItem("Service A", "ann", "one"));
    ASSERT_TRUE(keychain.setItem("Service A", "bob", "two"));
    ASSERT_TRUE(keychain.setItem("Service B", "ann", "three"));
    // Replaces "one"; the checks below show that neither the other account nor the other
    // identifier is touched.
    ASSERT_TRUE(keychain.setItem("Service A", "ann", "four"));
    EXPECT_EQ(keychain.item("Service A", "ann"), "four");
    EXPECT_EQ(keychain.item("Service A", "bob"), "two");
    EXPECT_EQ(keychain.item("Service B", "ann"), "three");
    EXPECT_FALSE(keychain.item("Service B", "bob"));
    EXPECT_EQ(keychain.item("deviceId"), "by name");

    // Nobody calls synchronize() on the keychain, so what this second store reads was written by
    // setItem itself.
    KeyValueStore onDisk(dataFolder() / "keychain.plist", 0600);
    EXPECT_EQ(onDisk.objectForKey("itemsByIdentifier"),
              json({{"Service A", {{"ann", "four"}, {"bob", "two"}}}, {"Service B", {{"ann", "three"}}}}));

    ASSERT_TRUE(keychain.removeItem("Service B", "ann"));
    // Removing an item that is already gone counts as success.
    EXPECT_TRUE(keychain.removeItem("Service B", "ann"));
    EXPECT_FALSE(keychain.item("Service B", "ann"));
    EXPECT_EQ(keychain.item("Service A", "ann"), "four");
}

TEST(KeychainTest, AnUnchangedValueWritesNothing) {
    auto& keychain = Keychain::standard();
    ASSERT_TRUE(keychain.setItem("Service", "ann", "same"));
    std::filesystem::path blocker = dataFolder() / "keychain.plist.new";
    std::filesystem::create_directory(blocker);
    // With the folder in the way any write fails, so success here means that none was tried. The
    // different value on the next line shows that the block works.
    EXPECT_TRUE(keychain.setItem("Service", "ann", "same"));
    EXPECT_FALSE(keychain.setItem("Service", "ann", "other"));
    std::filesystem::remove(blocker);
}

TEST(KeychainTest, StaysUsableFromAThreadThatUsesItWhileTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts a thread
    // std::exit destroys static objects while the detached thread goes on reading. If the keychain
    // were destroyed under it, the child could crash and would not end with code 0.
    EXPECT_EXIT(
        {
            auto& keychain = Keychain::standard();  // made before the thread starts
            keychain.setItem("svc", "acct", "secret");
            std::thread([&keychain] {
                for (;;) keychain.item("svc", "acct");
            }).detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DataFoldersTest, FollowTovikHomeThenXdgThenHome) {
    // Read before the environment changes, since the same path is needed to restore TOVIK_HOME at
    // the end.
    std::filesystem::path home = dataFolder();
    EXPECT_EQ(home, std::filesystem::path(std::getenv("TOVIK_HOME")));
    EXPECT_EQ(documentsFolder(), home / "documents");
    EXPECT_TRUE(std::filesystem::is_directory(cachesFolder()));
    EXPECT_TRUE(std::filesystem::is_directory(resourcesFolder()));

    // Each variable hides the next, so they are removed one after the other. TOVIK_HOME is used as
    // it stands, XDG_DATA_HOME gets "tovik" added, and HOME gets ".local/share/tovik".
    unsetenv("TOVIK_HOME");
    setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
    EXPECT_EQ(dataFolder(), home / "xdg" / "tovik");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (home / "user").c_str(), 1);
    EXPECT_EQ(dataFolder(), home / "user" / ".local" / "share" / "tovik");
    setenv("TOVIK_HOME", home.c_str(), 1);  // the test main removes this folder at the end
}

}  // namespace
}  // namespace tovik::kit::storage
