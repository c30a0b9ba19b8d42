// alice in the client's window and bob as a client program of his own: bob sends her
// a text alert, a picture and a voice message, one after the other; his history
// tab, opened from his talk screen's eye, lists them in the order they came, and
// lists them so again once her history has been read back from its files, as the
// program reads it when it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "drivers/ControlledProgram.h"
#include "drivers/SourceFolders.h"
#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"
#include "history/HistoryItemAudio.h"
#include "kit/ui/ButtonAlert.h"
#include "ui/common/Slydeck.h"
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

using test::ok;

class WindowHistoryOrderTest : public WindowHistoryOfBobFixture {
protected:
    void SetUp() override {
        WindowHistoryOfBobFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(microphoneInput("bob", 4, 1.5).empty()) << "espeak-ng and sox make the phrase";
    }

    // What alice keeps of bob, oldest first (the store gives the newest first).
    std::vector<std::shared_ptr<HistoryItem>> stored() const {
        const auto snapshot = Tovik::getClient()->getHistory()->getMessages(bob, HistoryExViewController::kNoLimit);
        auto entries = snapshot && snapshot->items() ? snapshot->items()->queue()
                                                     : std::vector<std::shared_ptr<HistoryItem>>{};
        std::reverse(entries.begin(), entries.end());
        return entries;
    }
    // The kinds of the entries in order: a alert, p picture, v voice, ? another.
    static std::string kinds(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        std::string made;
        for (const auto& entry : entries)
            made += entry->isAlert() ? 'a' : entry->isMedia() ? 'p' : entry->isAudio() ? 'v' : '?';
        return made;
    }
    std::string shownKinds() const {
        std::vector<std::shared_ptr<HistoryItem>> shown;
        for (const auto& row : history->arrayItems()) shown.push_back(row->hi);
        return kinds(shown);
    }
    std::shared_ptr<HistoryItem> storedOfKind(char kind) const {
        for (const auto& entry : stored())
            if (kinds({entry}) == std::string(1, kind)) return entry;
        return nullptr;
    }
    testing::AssertionResult bobSends(const nlohmann::json& request) {
        const auto reply = whilePumping([&] { return bobsClient->send(request); });
        if (ok(reply)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << request.dump() << " -> " << reply.dump() << "\n" << bobsClient->log();
    }
    // bob signed in with a client of his own, alice in the window keeping history with
    // bob in her contacts, each online in the other's list; the deck, null when a
    // step failed.
    std::shared_ptr<Slydeck> aliceAndBob() {
        // bob signs in before alice's window moves its clock on, so that his proofs fall
        // within the login server's time window.
        bobsClient = signedInSpeaker("bob");
        if (!bobsClient) return nullptr;
        letVoiceGoAsDatagrams();
        const auto deck = signInWithHistory();
        if (!deck) return nullptr;
        EXPECT_TRUE(bobSends({{"op", "add"}, {"username", "alice"}}));
        EXPECT_TRUE(pumpUntil([&] { return bob->isOnline(); })) << "alice hears bob\n" << bobsClient->log();
        EXPECT_TRUE(whilePumping([&] { return bobsClient->awaitPresenceOf("alice"); })) << "bob hears alice\n"
                                                                                       << bobsClient->log();
        return HasFailure() ? nullptr : deck;
    }
    // The history's back arrow clicked until the deck's stack is back at its root.
    bool leaveTheHistory(const std::shared_ptr<Slydeck>& deck) {
        return clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                          [&] {
                              kit::Clock::advance(0.1);
                              return deck->rootViewController()->viewControllers().size() == 1;
                          });
    }

    std::unique_ptr<test::ClientProgram> bobsClient;
};

TEST_F(WindowHistoryOrderTest, AnAlertAPictureAndAVoiceMessageAreListedAsTheyCameAlsoAfterTheHistoryIsReadAgain) {
    const auto deck = aliceAndBob();
    ASSERT_NE(deck, nullptr);

    // The alert, then the picture, each once alice keeps the one before.
    ASSERT_TRUE(bobSends({{"op", "alert"}, {"user", "alice"}, {"text", "Call me when you hear this"}}));
    ASSERT_TRUE(pumpUntil([&] { return kinds(stored()) == "a"; })) << kinds(stored()) << "\n" << bobsClient->log();
    // It shows at once in a dialog, which alice dismisses.
    ASSERT_TRUE(pumpUntil([] { return !kit::ui::ButtonAlert::visibleAlerts().empty(); })) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("button_dismiss")); },
                           [] { return kit::ui::ButtonAlert::visibleAlerts().empty(); }))
        << ui_->tree();
    ASSERT_TRUE(bobSends({{"op", "picture"},
                          {"user", "alice"},
                          {"file", test::fixturesFolder().string() + "/media/pictures/moderator.png"}}));
    ASSERT_TRUE(pumpUntil([&] { return kinds(stored()).size() == 2; })) << kinds(stored()) << "\n"
                                                                        << bobsClient->log();
    const auto picture = storedOfKind('p');
    ASSERT_NE(picture, nullptr) << kinds(stored());

    // Then the voice message. The picture is dated in whole seconds by bob's clock,
    // the voice message by alice's client as it begins to come. Her window's clock
    // runs fast of bob's, so her client is set to the server's time as bob's has
    // it, and held there until the message is filed: it comes at the very second
    // the picture is dated, the one bob sent just before.
    ASSERT_TRUE(holdsWhilePumping([&] { return !bobsClient->send({{"op", "state"}}).value("sending", true); }))
        << bobsClient->log();
    const double aliceTime = TimeHelper::getServerSystemTime();
    TimeHelper::setTimeCorrection(*picture->getTimestamp());
    auto talked = std::async(std::launch::async, [&] { return bobsClient->send({{"op", "talk"}, {"user", "alice"}}); });
    const bool filed = pumpWithTheClockHeldUntil([&] { return kinds(stored()).size() == 3; });
    TimeHelper::setTimeCorrection(aliceTime);
    ASSERT_TRUE(ok(talked.get())) << bobsClient->log();
    ASSERT_TRUE(filed) << kinds(stored()) << "\n" << bobsClient->log();
    ASSERT_EQ(storedOfKind('v')->getTimestamp(), picture->getTimestamp());
    whilePumping([] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
    ASSERT_TRUE(bobSends({{"op", "release"}}));
    ASSERT_TRUE(pumpUntil([&] {
        const auto voice = storedOfKind('v');
        return voice && !voice->isLive();
    })) << bobsClient->log();

    // His talk screen's eye, then the history tab: the rows as the three came.
    waitForPointer();
    ASSERT_TRUE(openTheHistoryOfBob(deck, 3)) << ui_->tree();
    settle();
    ui_->saveScreen("window-history-order-live");
    EXPECT_EQ(shownKinds(), "apv") << "the alert, the picture, the voice message, oldest at the top";
    EXPECT_NE(ui_->findByText("Call me when you hear this"), nullptr) << ui_->tree();

    // Her history closed, its files left by its thread, and read again from them as
    // the program does when it starts; the tab opened again the same way: the same
    // rows in the same order.
    ASSERT_TRUE(leaveTheHistory(deck)) << ui_->tree();
    const std::weak_ptr<History> closed = Tovik::getClient()->getHistory();
    Tovik::getClient()->closeHistory();
    if (const auto store = closed.lock()) store->waitUntilStopped();
    Tovik::getClient()->checkHistory(true, nullptr);
    ASSERT_NE(Tovik::getClient()->getHistory(), nullptr);
    ASSERT_TRUE(openTheHistoryOfBob(deck, 3)) << ui_->tree();
    settle();
    ui_->saveScreen("window-history-order-read-again");
    EXPECT_EQ(shownKinds(), "apv") << "as before the history was read again";

    EXPECT_TRUE(bobSends({{"op", "quit"}}));
    EXPECT_EQ(bobsClient->finish(), 0) << bobsClient->log();
}

}  // namespace
}  // namespace tovik
