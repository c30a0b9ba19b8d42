// alice opens what bob sent her from his history in the client's window, a picture
// in the viewer and a location on the map, and leaves it on screen: the "how long
// ago" that each shows moves on as the time passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/SystemHelper.h"
#include "ui/common/CustomAnnotationViews.h"
#include "ui/history/MediaPageViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

class WindowRelativeTimesTest : public WindowHistoryOfBobFixture {
protected:
    // The clock moved on a minute and a second while the screen stays, the window
    // drawn again.
    void letAMinutePass() {
        kit::Clock::advance(61);
        settle();
    }
    static bool saysAMinute(const std::string& text) {
        return text.find("1" + SystemHelper::localize("text_minute")) != std::string::npos;
    }
};

TEST_F(WindowRelativeTimesTest, ThePicturesTimeLineMovesOnWhileItShows) {
    const auto viewer = viewerOfAPictureFromBob();
    ASSERT_NE(viewer, nullptr) << ui_->tree();
    const auto page = viewer->pageAt(viewer->getCurrentPage());
    ASSERT_NE(page, nullptr);
    const std::string justSent = page->labelMessage->text;
    ASSERT_FALSE(saysAMinute(justSent)) << justSent;

    letAMinutePass();
    ui_->saveScreen("window-picture-a-minute-on");
    EXPECT_TRUE(saysAMinute(page->labelMessage->text)) << "was \"" << justSent << "\", now \""
                                                      << page->labelMessage->text << "\"";
    EXPECT_TRUE(page->labelMessage->window()) << "on screen";
}

TEST_F(WindowRelativeTimesTest, TheMapsBubbleMovesOnWhileItShows) {
    const auto map = mapOfALocationFromBob();
    ASSERT_NE(map, nullptr) << ui_->tree();
    // The bubble as the map shows it now: each build makes a new one.
    const auto bubbleText = [&]() -> std::string {
        for (const auto& annotation : map->mapView()->annotations())
            if (const auto pin = std::dynamic_pointer_cast<CustomAnnotationView>(
                    map->mapView()->viewForAnnotation(annotation)))
                if (pin->bubble() && pin->bubble()->window()) return pin->bubble()->detailLabel->text;
        return "";
    };
    const std::string justSent = bubbleText();
    ASSERT_FALSE(justSent.empty()) << ui_->tree();
    ASSERT_FALSE(saysAMinute(justSent)) << justSent;

    letAMinutePass();
    ui_->saveScreen("window-location-a-minute-on");
    EXPECT_TRUE(saysAMinute(bubbleText())) << "was \"" << justSent << "\", now \"" << bubbleText() << "\"";
}

}  // namespace
}  // namespace tovik
