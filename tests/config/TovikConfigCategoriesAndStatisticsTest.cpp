/*
 * Exercises the category list and the talk and listen counters of TovikConfig. Each counter exists
 * twice, as a total behind its getter and as an entry in the live dictionary, so the tests read
 * both and expect them to agree except after a clear. An accepted addition also asks for a save,
 * which saveConfigIfNeeded() then carries out. Both suites are aliases of one fixture, which only
 * gives them separate names in the test output.
 */
#include "ConfigTestSupport.h"

#include <thread>
#include <vector>

namespace tovik {
namespace {

using test::ConfigTest;

using TovikConfigCategories = ConfigTest;

TEST_F(TovikConfigCategories, BeforeTheServerListTheElevenBuiltInOnesAreOffered) {
    TovikConfig* config = TovikConfig::get();
    // hasCategories() reports a list set from the server, so it is false here although
    // getCategoryList() has entries to offer.
    EXPECT_FALSE(config->hasCategories());
    const auto categories = config->getCategoryList();
    // ASSERT ends the test on a wrong size, so categories[6] is not read from a shorter list.
    ASSERT_EQ(categories.size(), 11u);
    EXPECT_EQ(categories.front(), CategoryEntry("news", "News"));
    EXPECT_EQ(categories[6], CategoryEntry("technology", "Technology"));
    EXPECT_EQ(categories.back(), CategoryEntry("marketplace", "Marketplace"));
}

TEST_F(TovikConfigCategories, TheServerListIsACopyAndAnEmptyOneBringsTheBuiltInOnesBack) {
    TovikConfig* config = TovikConfig::get();
    std::vector<CategoryEntry> fromServer = {{"music", "Music"}, {"games", "Games"}};
    config->setCategoryList(fromServer);
    fromServer.clear();
    EXPECT_TRUE(config->hasCategories());
    EXPECT_EQ(config->getCategoryList(), (std::vector<CategoryEntry>{{"music", "Music"}, {"games", "Games"}}));
    config->setCategoryList({});
    EXPECT_FALSE(config->hasCategories());
    EXPECT_EQ(config->getCategoryList().size(), 11u);
}

using TovikConfigStatistics = ConfigTest;

TEST_F(TovikConfigStatistics, TalkTimeBelowOneSecondChangesNothing) {
    TovikConfig* config = TovikConfig::get();
    config->saveTalkTime(0);
    config->saveTalkTime(-4);
    EXPECT_EQ(config->getTalktime(), 0);
    EXPECT_FALSE(liveConfig().contains("talktime"));
    // The ignored calls must not ask for a save either, so the stored text stays empty.
    config->saveConfigIfNeeded();
    EXPECT_EQ(storedText(), "");
}

TEST_F(TovikConfigStatistics, TalkTimeAddsUpAndIsStoredAndClearedInMemoryOnly) {
    TovikConfig* config = TovikConfig::get();
    config->saveTalkTime(5);
    config->saveTalkTime(7);
    EXPECT_EQ(config->getTalktime(), 12);
    EXPECT_EQ(liveConfig()["talktime"], 12);
    config->clearTotalTalkTime();
    EXPECT_EQ(config->getTalktime(), 0);
    EXPECT_EQ(liveConfig()["talktime"], 12);
    // The addition starts from the cleared total and overwrites the old entry: 0 + 1 gives 1, not
    // 12 + 1.
    config->saveTalkTime(1);
    EXPECT_EQ(liveConfig()["talktime"], 1);
}

TEST_F(TovikConfigStatistics, EachKindCountsApartAndAcceptsAnySign) {
    TovikConfig* config = TovikConfig::get();
    struct Counter {
        void (TovikConfig::*add)(int);
        int (TovikConfig::*read)() const;
        const char* key;
    };
    const Counter counters[] = {
        {&TovikConfig::savePrivateTalkTime, &TovikConfig::getPrivateTalkTime, "privateTalkTime"},
        {&TovikConfig::savePublicTalkTime, &TovikConfig::getPublicTalkTime, "publicTalkTime"},
        {&TovikConfig::savePrivateGroupTalkTime, &TovikConfig::getPrivateGroupTalkTime, "privateGroupTalkTime"},
        {&TovikConfig::savePrivateListenTime, &TovikConfig::getPrivateListenTime, "privateListenTime"},
        {&TovikConfig::savePublicListenTime, &TovikConfig::getPublicListenTime, "publicListenTime"},
        {&TovikConfig::savePrivateGroupListenTime, &TovikConfig::getPrivateGroupListenTime, "privateGroupListenTime"},
    };
    // Every counter gets a different amount, leaving 99 in the first and 199 in the second, so a
    // method tied to the wrong counter or key shows up. Unlike saveTalkTime(), these methods
    // subtract when given -1.
    int amount = 100;
    for (const Counter& counter : counters) {
        (config->*counter.add)(amount);
        (config->*counter.add)(-1);
        EXPECT_EQ((config->*counter.read)(), amount - 1) << counter.key;
        EXPECT_EQ(liveConfig()[counter.key], amount - 1) << counter.key;
        amount += 100;
    }
}

TEST_F(TovikConfigStatistics, ACounterStopsAtItsLimitsInsteadOfWrapping) {
    TovikConfig* config = TovikConfig::get();
    config->savePublicTalkTime(2147483000);
    // The sum would be 4294966000, beyond the int range, so the counter stays at 2147483647.
    config->savePublicTalkTime(2147483000);
    EXPECT_EQ(config->getPublicTalkTime(), 2147483647);
    config->saveTalkTime(2147483647);
    config->saveTalkTime(10);
    EXPECT_EQ(config->getTalktime(), 2147483647);
    config->savePrivateListenTime(-2147483647);
    config->savePrivateListenTime(-10);
    // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
    EXPECT_EQ(config->getPrivateListenTime(), -2147483647 - 1);
}

TEST_F(TovikConfigStatistics, AdditionsFromManyThreadsAreAllCounted) {
    TovikConfig* config = TovikConfig::get();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([config] {
            for (int i = 0; i < 500; ++i) {
                config->savePrivateTalkTime(3);
                config->saveTalkTime(1);
            }
        });
    }
    // The totals are final only after every thread has ended. The dictionary must match too: if a
    // thread could write an older total after a newer one, the entry would end below 12000 or
    // 4000.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(config->getPrivateTalkTime(), 8 * 500 * 3);
    EXPECT_EQ(config->getTalktime(), 8 * 500);
    EXPECT_EQ(liveConfig()["privateTalkTime"], 8 * 500 * 3);
    EXPECT_EQ(liveConfig()["talktime"], 8 * 500);
}

}  // namespace
}  // namespace tovik
