// The channel web path editor on the test network: the check button only for a new
// path, one check at a time, the three answers of the profile server, and what the
// opener is handed on Back (a path edited after its check is not taken unchecked).
#include <gtest/gtest.h>

#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ViewController.h"
#include "support/Eventually.h"
#include "testnet/ProfileServer.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ChannelProfileEditPathViewController.h"

namespace tovik {
namespace {

class Back : public ChannelProfileEditPathViewDelegate {
public:
    void channelProfileEditPathViewController(ChannelProfileEditPathViewController& screen) override {
        ++times;
        valid = screen.isValid();
        path = screen.currentPath();
    }
    int times = 0;
    bool valid = false;
    std::string path;
};

class ChannelPathEditorTest : public ::testing::Test {
protected:
    static test::UiHarness::Setup withNetwork() {
        test::UiHarness::Setup setup;
        setup.network = true;
        return setup;
    }
    void SetUp() override {
        ASSERT_TRUE(ui.signIn("olga", "secret"));
        ui.network()->profileServer().setProfile({{"channel", "news"}, {"path", "daily-news"}});
    }
    void open(const std::string& path) {
        screen = ChannelProfileEditPathViewController::initWithPath(path);
        screen->delegate = back;
        stack = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
        ui.setRootViewController(stack);
        stack->pushViewController(screen, false);
        ui.pump();
    }
    void retype(const std::string& text) {
        screen->pathText()->text = text;
        screen->onPathTextChanged();
    }
    size_t pathChecks() {
        size_t count = 0;
        for (const auto& request : ui.network()->profileServer().requests())
            if (request.body.value("command", "") == "channel_check_path") ++count;
        return count;
    }
    bool checkShown() const { return screen->navigationItem()->rightBarButtonItem() != nullptr; }
    // Checks the typed path and answers the alert; its message.
    std::string check() {
        screen->onNavButtonCheck();
        std::string message;
        test::eventually([&] {
            ui.advance(0.1);
            const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
            if (alert) message = alert->message;
            return alert != nullptr;
        });
        ui.tapAlertButton(SystemHelper::localize("button_ok"));
        ui.pump();
        return message;
    }

    test::UiHarness ui{withNetwork()};
    std::shared_ptr<ChannelProfileEditPathViewController> screen;
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<Back> back = std::make_shared<Back>();
};

TEST_F(ChannelPathEditorTest, TheProfileServersThreeAnswersSetWhetherThePathIsTaken) {
    struct Case {
        const char* path;
        const char* status;
        bool valid;
    };
    const Case cases[] = {
        {"weekly", "url_available", true},
        {"Daily-News", "url_not_available", false},
        {"no/way", "url_invalid", false},
    };
    open("old");
    EXPECT_EQ(screen->pathLabel()->text, ChannelProfileEditPathViewController::publicWebPrefix());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        retype(std::string("  ") + c.path + "\t");
        ASSERT_TRUE(checkShown());
        EXPECT_EQ(check(), SystemHelper::localize(c.status));
        EXPECT_EQ(screen->isValid(), c.valid);
        EXPECT_FALSE(screen->isChecking());
    }
    ui.saveScreen("channel_path_editor");
}

TEST_F(ChannelPathEditorTest, AnUnchangedOrEmptiedPathOffersNoCheck) {
    open("old");
    retype(" old ");
    EXPECT_FALSE(checkShown()) << "only spaces around the old path";
    retype("");
    EXPECT_FALSE(checkShown());
    screen->onNavButtonCheck();
    EXPECT_FALSE(screen->isChecking());
    screen->onBackPressed();
    screen->onBackPressed();
    EXPECT_EQ(back->times, 1);
    EXPECT_TRUE(back->valid) << "an emptied field hands over the empty path";
    EXPECT_EQ(back->path, "");
}

TEST_F(ChannelPathEditorTest, AnEditAfterASuccessfulCheckIsNotTakenUnchecked) {
    open("");
    EXPECT_TRUE(screen->isValid());
    retype("weekly");
    EXPECT_FALSE(screen->isValid()) << "a typed path is unchecked";
    screen->onNavButtonCheck();
    EXPECT_EQ(check(), SystemHelper::localize("url_available"));
    EXPECT_EQ(pathChecks(), 1u) << "the tap while checking sent nothing more";
    EXPECT_TRUE(screen->isValid());
    retype("Daily-News");
    screen->onBackPressed();
    EXPECT_EQ(back->times, 1);
    EXPECT_FALSE(back->valid) << "the taken path typed after the check is not handed over";
}

}  // namespace
}  // namespace tovik
