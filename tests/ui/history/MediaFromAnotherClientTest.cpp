// Pictures that carol, a client program on the test network, sends alice, whose
// viewer in this process pages them and follows a new one only from the newest.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "drivers/SourceFolders.h"
#include "harness/UiHarness.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "support/Eventually.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/TovikViewController.h"
#include "ui/history/MediaViewController.h"

namespace tovik::test {
namespace {

using nlohmann::json;

// Here carol is a separate program, so what alice sees has crossed the network. Each step
// therefore waits for its effect on alice's side before the next one begins.
class MediaFromAnotherClient : public ::testing::Test {
protected:
    // Static because it runs in the initializer of ui, while the fixture is still being built and
    // before SetUp.
    static UiHarness::Setup withNetwork() {
        UiHarness::Setup setup;
        setup.network = true;
        return setup;
    }
    void SetUp() override {
        // The order matters: alice signs in with carol already on her list, history is switched on
        // before checkHistory looks at the setting, and only then does carol come online and add
        // alice.
        ASSERT_TRUE(ui.signIn("alice", "secret", R"({"clts":5,"contact_list":[{"name":"carol"}]})"));
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
        Tovik::getClient()->checkHistory(true, nullptr);
        ASSERT_NE(Tovik::getClient()->getHistory(), nullptr);
        ASSERT_EQ(carol.registerAndSignIn("carol"), "");
        ASSERT_TRUE(ok(carol.send({{"op", "add"}, {"username", "alice"}}))) << carol.log();
        // The condition also stores the user it finds, so when the wait succeeds, user is set and
        // online for the tests.
        ASSERT_TRUE(pump([&] {
            user = Tovik::getClient()->getContactList()->getUser("carol");
            return user && user->isOnline();
        })) << "alice hears carol; her log:\n" << carol.log();
        root = std::make_shared<TovikViewController>();
        stack = SafeNavigationController::initWithRootViewController(root);
        ui.setRootViewController(stack);
        ui.pump();
    }
    void TearDown() override {
        // The program is asked to quit before its exit code is collected, so a clean end gives 0
        // and a crash shows up here with its log.
        EXPECT_TRUE(ok(carol.send({{"op", "quit"}})));
        EXPECT_EQ(carol.finish(), 0) << carol.log();
    }
    // Two clocks have to move. The sleep gives the other process real time to work, and the
    // advance lets this process handle events and timers. The condition is tested after both,
    // until it holds or the bound runs out.
    bool pump(const std::function<bool()>& done) {
        return eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ui.advance(0.05);
                return done();
            },
            kHangBoundSeconds);
    }
    std::vector<std::shared_ptr<HistoryItem>> stored() const {
        // The limit is the largest 32-bit int, so in practice the whole history is returned. A
        // missing snapshot or list counts as empty.
        const auto snapshot = Tovik::getClient()->getHistory()->getMessages(user, 2147483647);
        return snapshot && snapshot->items() ? snapshot->items()->queue() : std::vector<std::shared_ptr<HistoryItem>>{};
    }
    size_t pictures() const {
        size_t count = 0;
        for (const auto& entry : stored()) count += entry->isMedia() ? 1 : 0;
        return count;
    }
    // carol sends a picture; alice's store has it downloaded.
    void sendPicture() {
        // Counted before sending, so the wait is for one more than there was and the helper works
        // however many came before. A failed ASSERT leaves only this helper and not the test that
        // called it.
        const size_t before = pictures();
        ASSERT_TRUE(ok(carol.send({{"op", "picture"}, {"user", "alice"},
                                   {"file", test::fixturesFolder().string() + "/media/pictures/moderator.png"}})))
            << carol.log();
        ASSERT_TRUE(pump([&] { return pictures() > before; })) << carol.log();
    }

    UiHarness ui{withNetwork()};
    ClientProgram carol{"carol", (dataFolder() / "testnet-resources").string(), {}};
    std::shared_ptr<User> user;
    std::shared_ptr<TovikViewController> root;
    std::shared_ptr<SafeNavigationController> stack;
};

TEST_F(MediaFromAnotherClient, TheViewerPagesHerPicturesAndFollowsANewOneOnlyFromTheNewest) {
    for (int i = 0; i < 3; ++i) sendPicture();
    const auto viewer = MediaViewController::initWithContact(user, std::string());
    stack->pushViewController(viewer, false);
    ui.advance(0.2);
    ASSERT_EQ(viewer->arrayMedia().size(), 3u);
    // The page index follows from the scroll offset, with pages stacked downwards: an offset of
    // 1200 with pages 600 high is page 2.
    const auto at = [&] { return static_cast<int>(viewer->myScrollView->contentOffset().y / viewer->pageHeight()); };
    // With an empty id the viewer opens on the newest picture, the last of the three.
    EXPECT_EQ(at(), 2);
    ui.saveScreen("media-viewer-from-carol");

    sendPicture();
    // Both conditions are awaited together, since the new page may be listed before the scroll to
    // it has finished.
    EXPECT_TRUE(pump([&] { return viewer->arrayMedia().size() == 4 && at() == 3; })) << "on the newest: follows";

    viewer->gotoPage(1, false);
    ui.advance(0.2);
    sendPicture();
    EXPECT_TRUE(pump([&] { return viewer->arrayMedia().size() == 5; }));
    // The list has already grown to five by now. The extra half second gives an unwanted scroll
    // time to happen, so that staying on page 1 means something.
    ui.advance(0.5);
    EXPECT_EQ(at(), 1) << "on an older one: stays";
}

}  // namespace
}  // namespace tovik::test
