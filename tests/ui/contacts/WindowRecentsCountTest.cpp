// alice's Recents in the client's window, bob's row with pictures from him waiting to
// be seen: the red count of them stands on the row's history button, in its place
// (wholly: the screen's edge cuts none of it), and a click on the count is the button's: it opens bob's history, not his talk
// screen as a click on the rest of the row does. On the harness's small phone and on
// the program's own screen, where the row stretches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "hub/Recents.h"
#include "kit/graphics/Screen.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"

// Last: they bring Xlib, whose macros would clash with the headers above.
#include "ui/history/WindowHistoryOfBob.h"
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

struct CountCase {
    const char* name;
    kit::Size screen;
};

class WindowRecentsCountTest : public WindowHistoryOfBobFixture, public testing::WithParamInterface<CountCase> {
protected:
    WindowRecentsCountTest() { screenSize_ = GetParam().screen; }
};

TEST_P(WindowRecentsCountTest, AClickOnTheCountOverTheHistoryButtonOpensTheHistory) {
    const auto deck = signInWithHistory();
    ASSERT_NE(deck, nullptr);
    constexpr int kPictures = 3;
    for (int i = 0; i < kPictures; ++i) {
        receivePicture("picture-" + std::to_string(i));
        if (HasFatalFailure()) return;
        Recents::addEntry(bob, "", true, "picture-" + std::to_string(i), "bob", "", true);
    }
    ASSERT_EQ(bob->getPendingMessagesCount(), kPictures);
    waitForPointer();
    const std::string saved = std::string("window-recents-count-") + GetParam().name;
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", saved.c_str()));

    const auto bobsRow = [&]() -> std::shared_ptr<RecentsBaseTableViewCell> {
        for (const auto& cell : ui_->findAll<RecentsBaseTableViewCell>())
            if (cell->contactName == "bob" && cell->window() && !cell->labelCount->hidden) return cell;
        return nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return bobsRow() != nullptr; })) << ui_->tree();
    settle();
    ui_->saveScreen(saved + "-row");
    const auto row = bobsRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelCount->text, std::to_string(kPictures) + "  ");
    const kit::Point count = centreOf(row->labelCount);
    const kit::Rect button = inWindow(*row->buttonHistory);
    const kit::Rect badge = inWindow(*row->labelCount);
    ASSERT_TRUE(badge.x() >= button.x() && badge.x() + badge.width() <= button.x() + button.width() &&
                badge.y() >= button.y() && badge.y() + badge.height() <= button.y() + button.height())
        << "the count stands wholly on the history button, its rounded ends inside the row: count " << badge.x()
        << ".." << badge.x() + badge.width() << ", button " << button.x() << ".." << button.x() + button.width()
        << ", screen width " << screenSize_.width;

    const auto stack = deck->rootViewController();
    std::shared_ptr<HistoryExViewController> history;
    click(count);
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController());
        const auto tab = tabs ? std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController())
                              : nullptr;
        history = tab ? std::dynamic_pointer_cast<HistoryExViewController>(tab->topViewController()) : nullptr;
        return history && history->isVisible();
    })) << "on top: " << Tovik::getVisibleScreen() << "\n" << ui_->tree();
    EXPECT_NE(Tovik::getVisibleScreen(), ScreenNameTable::kTalkScreen);
    ui_->saveScreen(saved + "-opened");
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowRecentsCountTest,
                         testing::Values(CountCase{"phone", test::UiHarness::Setup{}.screen},
                                         CountCase{"own_screen",
                                                   {kit::Screen::kDefaultWidth, kit::Screen::kDefaultHeight}}),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tovik
