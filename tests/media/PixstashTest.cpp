/*
 * Exercises an image cache with two layers: images held in memory, and one file per key on disk
 * that a queue writes after the storing call. Tests therefore flush that queue before looking at
 * files, or block it with a waiting task to catch a write that has not run yet. Dropping only the
 * memory copy is how they force a read from disk. The clock is manual and entry ages are set
 * through file times, so the expiry and size limits can be checked at their exact edges.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/runloop/RunLoop.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/DataFolders.h"
#include "media/Pixstash.h"
#include "support/Eventually.h"
#include "support/NoiseImage.h"
#include "support/ManualClockTest.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<const kit::Image> picture() { return kit::Image::filled({4, 4}, kit::Color::white(0.5)); }

class PixstashTest : public test::ManualClockTest {
protected:
    void SetUp() override { kit::Clock::useManualTime(1700000000); }
    const std::shared_ptr<Pixstash>& cache = Pixstash::sharedImageCache();

    // A file of the given size written at the given time, as a stored entry.
    void entry(const std::string& key, size_t size, double time) {
        // Writes straight to the key's path, past the memory layer and the write queue, so no
        // flush is needed. The temporary stream closes at the end of its statement, before the
        // time is set; a later close could stamp the file anew.
        const auto path = cache->cachePathForKey(key);
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        using namespace std::chrono;
        // Fractional seconds are cast to the system clock's own tick, then converted to the file
        // clock, whose epoch may differ.
        auto system = system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(time)));
        fs::last_write_time(path, file_clock::from_sys(system));
    }
};

TEST_F(PixstashTest, FilesAreNamedByTheKeysMd5WithoutExtension) {
    EXPECT_EQ(cache->diskCachePath(), kit::storage::cachesFolder() / "ImageCache");
    // The well-known MD5 of "abc", in lower-case hex.
    EXPECT_EQ(cache->cachePathForKey("abc").filename(), "900150983cd24fb0d6963f7d28e17f72");
    // Keys that would misbehave as plain file names: a climb out of the folder, an absolute path,
    // a name far too long, and an embedded NUL. The last needs its length of 10 given, or the
    // string would end at "nul".
    for (const std::string& key : {std::string("../../outside.png"), std::string("/etc/passwd"), std::string(5000, 'x'),
                                  std::string("nul\0inside", 10)}) {
        const auto path = cache->cachePathForKey(key);
        EXPECT_EQ(path.parent_path(), cache->diskCachePath());
        // A 16-byte digest gives 32 hex digits whatever the key's length.
        EXPECT_EQ(path.filename().string().size(), 32u);
    }
}

TEST_F(PixstashTest, StoresInMemoryAndOnDiskAndReadsTheFileBack) {
    const std::string key = "http://pics.example/u/p.jpg?t=100";
    EXPECT_EQ(cache->imageFromKey(key), nullptr);
    auto image = picture();
    cache->storeImage(image, key);
    // Compares pointers: memory hands back the very object stored, not a decoded copy.
    EXPECT_EQ(cache->imageFromKey(key), image) << "memory first";
    cache->flushDiskWrites();
    EXPECT_TRUE(fs::exists(cache->cachePathForKey(key)));
    // The manual time from SetUp, so the entry's stamp follows that clock and not the machine's.
    EXPECT_DOUBLE_EQ(cache->getImageTimeStampForKey(key), 1700000000);

    // With false the file stays, so the full look-up below has to decode it.
    cache->removeImageForKey(key, false);
    EXPECT_FALSE(cache->isInMemory(key));
    // False here keeps the look-up to memory; the next call, without it, goes on to the disk and
    // puts the image back in memory.
    EXPECT_EQ(cache->imageFromKey(key, false), nullptr);
    auto reread = cache->imageFromKey(key);
    ASSERT_NE(reread, nullptr);
    // The reread image is a new object, so its size is compared and not its pointer.
    EXPECT_EQ(reread->size(), image->size());
    EXPECT_TRUE(cache->isInMemory(key));

    cache->removeImageForKey(key);
    EXPECT_EQ(cache->imageFromKey(key), nullptr);
    EXPECT_FALSE(fs::exists(cache->cachePathForKey(key)));
    // A missing file and a missing key both give 0 rather than an error.
    EXPECT_EQ(cache->getImageTimeStampForKey(std::string("never stored")), 0);
    EXPECT_EQ(cache->getImageTimeStampForKey(std::nullopt), 0);
}

TEST_F(PixstashTest, GivenBytesAreStoredAsTheyCame) {
    const std::vector<uint8_t> bytes = picture()->pngData();
    // The last argument decides whether a file is written; the given bytes must land unchanged,
    // not encoded again from the image.
    cache->storeImage(picture(), bytes, std::string("k1"), true);
    cache->storeImage(picture(), std::nullopt, std::string("memory only"), false);
    cache->flushDiskWrites();
    EXPECT_EQ(kit::storage::readWholeFile(cache->cachePathForKey("k1")), bytes);
    EXPECT_FALSE(fs::exists(cache->cachePathForKey("memory only")));
}

TEST_F(PixstashTest, ClearMemoryCancelsTheWritesNotYetRun) {
    cache->storeImage(picture(), std::string("first"));
    cache->flushDiskWrites();
    cache->clearMemory();
    EXPECT_EQ(cache->imageFromKey(std::string("first"), false), nullptr);
    EXPECT_NE(cache->imageFromKey(std::string("first")), nullptr) << "the write had run: the disk copy is found";

    // The write queue is held, so the next store's write waits behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Blocks the queue until the promise is set. Each task holds its own copy of the shared
    // future.
    cache->cacheInQueue()->async([released] { released.wait(); });
    cache->storeImage(picture(), std::string("second"));
    // Must come before the release, or the write could run first and the outcome would depend on
    // timing.
    cache->clearMemory();
    release.set_value();
    cache->flushDiskWrites();
    EXPECT_EQ(cache->imageFromKey(std::string("second")), nullptr) << "the queued write was cancelled";
}

TEST_F(PixstashTest, ARemovalWinsOverAWriteStillQueued) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    cache->cacheInQueue()->async([released] { released.wait(); });
    cache->storeImage(picture(), std::string("gone"));
    // Runs while the queue is still blocked by this same thread, so a removal that waited for the
    // whole queue would hang here.
    cache->removeImageForKey(std::string("gone"));
    // A second key shows that the removal cancels its own key's write and no other.
    cache->storeImage(picture(), std::string("kept"));
    release.set_value();
    cache->flushDiskWrites();
    EXPECT_FALSE(fs::exists(cache->cachePathForKey("gone")));
    EXPECT_TRUE(fs::exists(cache->cachePathForKey("kept")));
    cache->storeImage(picture(), std::string("gone"));
    cache->flushDiskWrites();
    EXPECT_TRUE(fs::exists(cache->cachePathForKey("gone"))) << "a store after the removal is written";
}

// A removal that comes while the key's write is under way waits for it and then
// removes the file: the picture never comes back from the disk.
TEST_F(PixstashTest, ARemovalWhileItsWriteRunsLeavesNoFile) {
    // Noise takes the encoder a while, which the removal lands in.
    const auto slowToEncode = test::noise(600);
    // The removal may land before, during or after the write, so the race is run 20 times; no
    // outcome may leave an image behind.
    for (int round = 0; round < 20; ++round) {
        std::promise<void> reached;
        // Capturing by reference is sound because the round waits for this task before the promise
        // goes out of scope.
        cache->cacheInQueue()->async([&reached] { reached.set_value(); });
        cache->storeImage(slowToEncode, std::string("racing"));
        reached.get_future().wait();  // the write is next on the queue
        cache->removeImageForKey(std::string("racing"));
        cache->flushDiskWrites();
        EXPECT_EQ(cache->imageFromKey(std::string("racing")), nullptr) << round;
    }
}

TEST_F(PixstashTest, DecodeScaleFollowsTheKey) {
    // The marker counts only with a name before it and a three- or four-letter extension after it:
    // "@2x.png" has no name and "tiffs" has five letters, so both give 1.
    const struct {
        const char* key;
        double scale;
    } cases[] = {{"a@2x.png", 2.0}, {"http://x/pic@2x.jpg", 2.0}, {"@2x.png", 1.0}, {"pic.png", 1.0},
                 {"pic@2x.jpeg", 2.0}, {"a@2x.tiffs", 1.0}};
    for (const auto& c : cases) EXPECT_EQ(Pixstash::scaleForKey(c.key), c.scale) << c.key;
}

TEST_F(PixstashTest, AsynchronousLookUpAnswersOnTheMainThread) {
    struct Listener : PixstashDelegate {
        std::vector<std::string> found, missed;
        void imageCacheDidFindImage(Pixstash&, const std::shared_ptr<const kit::Image>&, const std::string& key,
                                    const std::any&) override {
            found.push_back(key);
        }
        void imageCacheDidNotFindImageForKey(Pixstash&, const std::optional<std::string>& key,
                                             const std::any& info) override {
            // The cast throws unless the info comes back as the string passed in, so each entry
            // also ties an answer to its query.
            missed.push_back(key.value_or("<none>") + ":" + std::any_cast<std::string>(info));
        }
    };
    auto listener = std::make_shared<Listener>();
    cache->storeImage(picture(), std::string("on disk"));
    cache->flushDiskWrites();
    cache->removeImageForKey(std::string("on disk"), false);

    cache->queryDiskCacheForKey(std::nullopt, listener, std::string("a"));
    EXPECT_EQ(listener->missed, (std::vector<std::string>{"<none>:a"})) << "no key: told at once";
    cache->queryDiskCacheForKey(std::string("on disk"), listener, std::string("b"));
    cache->queryDiskCacheForKey(std::string("absent"), listener, std::string("c"));
    // Holds even if the disk has already been read, since its answers wait for the main run loop,
    // which has not been run yet.
    EXPECT_TRUE(listener->found.empty());
    // The disk's answers come through the main thread.
    ASSERT_TRUE(test::eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        // Three answers: the immediate miss for no key, the hit and the miss from disk.
        return listener->found.size() + listener->missed.size() >= 3;
    }));
    EXPECT_EQ(listener->found, (std::vector<std::string>{"on disk"}));
    EXPECT_EQ(listener->missed, (std::vector<std::string>{"<none>:a", "absent:c"}));
    EXPECT_TRUE(cache->isInMemory("on disk"));
    // The disk hit above put the image in memory, so this answer arrives before the call returns,
    // with no turn of the run loop.
    cache->queryDiskCacheForKey(std::string("on disk"), listener, std::string("d"));
    EXPECT_EQ(listener->found.size(), 2u) << "a memory hit answers on the caller's thread";
}

TEST_F(PixstashTest, CleanDiskDeletesEntriesOfAYearOrMore) {
    const double now = kit::Clock::now();
    // The age limit is inclusive: exactly the maximum age is deleted, one second less is kept.
    entry("old", 10, now - Pixstash::kMaxCacheAgeSeconds);
    entry("young", 10, now - Pixstash::kMaxCacheAgeSeconds + 1);
    cache->cleanDisk();
    EXPECT_FALSE(fs::exists(cache->cachePathForKey("old")));
    EXPECT_TRUE(fs::exists(cache->cachePathForKey("young")));
    EXPECT_EQ(cache->getDiskCount(), 1);
    EXPECT_EQ(cache->getSize(), 10);
}

TEST_F(PixstashTest, SizeCleaningStartsAboveTenMebibytesAndStopsAtFive) {
    const uint64_t mib = 1 << 20;
    const double now = kit::Clock::now();
    // Exactly 10 MiB in five files: not cleaned.
    for (int i = 0; i < 5; ++i) entry("e" + std::to_string(i), 2 * mib, now - 100 + i);
    cache->cleanDiskBySize();
    EXPECT_EQ(cache->diskUsage(), 10 * mib);
    EXPECT_EQ(cache->getDiskCount(), 5);

    // One byte more: the oldest go until at most 5 MiB remain.
    entry("e5", 1, now);
    // From 10 MiB and 1 byte, dropping e0, e1 and e2 leaves 8, 6, then 4 MiB and 1 byte. That is
    // the first total within 5 MiB, so e3, e4 and e5 stay.
    cache->cleanDiskBySize();
    EXPECT_LE(cache->diskUsage(), 5 * mib);
    EXPECT_EQ(cache->findDiskUsage(), cache->diskUsage());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(cache->cachePathForKey("e" + std::to_string(i)))) << i;
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(fs::exists(cache->cachePathForKey("e" + std::to_string(i)))) << i;
}

TEST_F(PixstashTest, ClearDiskEmptiesTheFolder) {
    entry("a", 5, kit::Clock::now());
    cache->clearDisk();
    // The folder itself must survive, since opening a file for writing does not create its
    // directory.
    EXPECT_TRUE(fs::is_directory(cache->diskCachePath()));
    EXPECT_EQ(cache->getDiskCount(), 0);
}

}  // namespace
}  // namespace tovik
