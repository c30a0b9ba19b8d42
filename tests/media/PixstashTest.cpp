#include <gtest/gtest.h>

#include <filesystem>

#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/storage/DataFolders.h"
#include "media/Pixstash.h"

namespace tovik {
namespace {

std::shared_ptr<const kit::Image> picture() { return kit::Image::filled({4, 4}, kit::Color::white(0.5)); }

TEST(PixstashTest, StoresInMemoryAndOnDiskAndReadsTheFileBack) {
    const auto& cache = Pixstash::sharedImageCache();
    std::string key = "http://pics.example/u/p.jpg?t=100";
    EXPECT_EQ(cache->imageFromKey(key), nullptr);
    auto image = picture();
    cache->storeImage(image, key);
    EXPECT_EQ(cache->imageFromKey(key), image);
    EXPECT_TRUE(std::filesystem::exists(cache->pathForKey(key)));

    cache->removeImageForKey(key, false);  // memory only
    EXPECT_FALSE(cache->isInMemory(key));
    auto reread = cache->imageFromKey(key);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->size(), image->size());

    cache->removeImageForKey(key);
    EXPECT_EQ(cache->imageFromKey(key), nullptr);
    EXPECT_FALSE(std::filesystem::exists(cache->pathForKey(key)));
}

TEST(PixstashTest, FileTimeIsTheStoreTimeSince1970) {
    kit::Clock::useManualTime(1700000000);
    const auto& cache = Pixstash::sharedImageCache();
    cache->storeImage(picture(), std::string("c##conv"));
    EXPECT_DOUBLE_EQ(cache->getImageTimeStampForKey(std::string("c##conv")), 1700000000);
    EXPECT_EQ(cache->getImageTimeStampForKey(std::string("other")), 0);
    EXPECT_EQ(cache->getImageTimeStampForKey(std::nullopt), 0);
    EXPECT_EQ(cache->getImageTimeStampForKey(std::string()), 0);
}

TEST(PixstashTest, FileNamesAreSafeForAnyKey) {
    const auto& cache = Pixstash::sharedImageCache();
    auto folder = kit::storage::cachesFolder() / "Pixstash";
    for (const std::string& key : {std::string("../../outside.png"), std::string("/etc/passwd"), std::string("a/b\\c:d"),
                                  std::string(5000, 'x'), std::string("nul\0inside", 10), std::string("ünïcødé")}) {
        auto path = cache->pathForKey(key);
        EXPECT_EQ(path.parent_path(), folder) << key;
        EXPECT_EQ(path.filename().string().size(), 36u) << key;  // 32 hex digits and ".png"
        cache->storeImage(picture(), key);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_NE(cache->imageFromKey(key), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(kit::storage::cachesFolder() / "outside.png"));
}

}  // namespace
}  // namespace tovik
