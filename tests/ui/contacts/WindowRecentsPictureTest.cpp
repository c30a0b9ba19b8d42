// alice's Recents in the client's window on the program's own screen, wider than the
// phone the rows were first laid out for, bob's latest message a picture: a click on
// the row's thumbnail opens the picture in the viewer, with or without messages
// waiting to be heard, whose count lies on the history button beside the thumbnail.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "hub/Recents.h"
#include "kit/graphics/Screen.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"

#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

struct ThumbnailCase {
    const char* name;
    bool waitingToBeHeard;
};

class WindowRecentsPictureTest : public WindowHistoryOfBobFixture,
                                 public testing::WithParamInterface<ThumbnailCase> {
protected:
    WindowRecentsPictureTest() { screenSize_ = {kit::Screen::kDefaultWidth, kit::Screen::kDefaultHeight}; }
};

TEST_P(WindowRecentsPictureTest, AClickOnTheRowsThumbnailOpensThePicture) {
    const auto deck = signInWithHistory();
    ASSERT_NE(deck, nullptr);
    receivePicture("picture-0");
    if (HasFatalFailure()) return;
    Recents::addEntry(bob, "", true, "picture-0", "bob", "", false);
    // The received picture counts as waiting; the first case has it heard.
    bob->setPendingMessagesCount(GetParam().waitingToBeHeard ? 1 : 0);
    waitForPointer();
    const std::string saved = std::string("window-recents-picture-") + GetParam().name;
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", saved.c_str()));

    const auto bobsRow = [&]() -> std::shared_ptr<RecentsBaseTableViewCell> {
        for (const auto& cell : ui_->findAll<RecentsBaseTableViewCell>())
            if (cell->contactName == "bob" && cell->window() && !cell->imageMessage->hidden) return cell;
        return nullptr;
    };
    // Where the thumbnail shows, as a person sees it.
    const auto thumbnail = [&]() -> std::optional<kit::Point> {
        const auto row = bobsRow();
        return row ? centreOfShown(row->imageMessage) : std::nullopt;
    };
    ASSERT_TRUE(pumpUntil([&] { return thumbnail().has_value(); })) << ui_->tree();
    settle();
    ui_->saveScreen(saved + "-row");
    if (GetParam().waitingToBeHeard) {
        const auto row = bobsRow();
        ASSERT_NE(row, nullptr);
        const auto right = [](const kit::Rect& frame) { return frame.x() + frame.width(); };
        const double badge = inWindow(*row->labelCount).x();
        EXPECT_GE(badge, right(inWindow(*row->imageMessage))) << "the count lies beside the thumbnail";
        EXPECT_LT(badge, right(inWindow(*row->buttonHistory))) << "the count lies on the history button";
    }
    const auto stack = deck->rootViewController();
    std::shared_ptr<MediaViewController> viewer;
    EXPECT_TRUE(clickUntil(thumbnail, [&] {
        kit::Clock::advance(0.1);
        viewer = std::dynamic_pointer_cast<MediaViewController>(stack->topViewController());
        return viewer && viewer->isVisible();
    })) << "on top: " << Tovik::getVisibleScreen() << "\n" << ui_->tree();
    ui_->saveScreen(saved + "-opened");
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowRecentsPictureTest,
                         testing::Values(ThumbnailCase{"with_the_history_button", false},
                                         ThumbnailCase{"with_a_message_waiting", true}),
                         [](const testing::TestParamInfo<ThumbnailCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tovik
