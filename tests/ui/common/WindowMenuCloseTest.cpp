// The left menu opened over a talk screen in the client's window and closed again by
// a drag to the left on the strip of the screen it leaves showing, as a person closes
// it with the mouse, slowly and with a flick: every frame the window shows meanwhile
// draws the talk screen once, whole at some offset, with nothing of a second copy.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"
#include "ui/common/Slydeck.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

struct CloseDrag {
    const char* name;
    kit::Point to;
    int steps;
};

class WindowMenuCloseTest : public WindowProgramFixture, public testing::WithParamInterface<CloseDrag> {
protected:
    // The offset in pixels at which the band of rows (points) of the frame shows the
    // same pixels as the settled screen's, its left edge there; none when no offset
    // does (a frame that draws something else there, such as a second screen).
    static std::optional<int> offsetOfTheScreenIn(const kit::Image& frame, const kit::Image& settled, double top,
                                                  double bottom) {
        const int width = frame.pixelWidth();
        const int from = int(top * frame.scale()), to = int(bottom * frame.scale());
        for (int dx = 0; dx < width; ++dx) {
            long long difference = 0, compared = 0;
            for (int y = from; y < to; y += 3)
                for (int x = dx; x < width; x += 2) {
                    const auto a = frame.pixelAt(x, y), b = settled.pixelAt(x - dx, y);
                    difference += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
                    ++compared;
                }
            // Text drawn at a fraction of a pixel differs at its edges only.
            if (compared > 0 && double(difference) / double(compared) < 4) return dx;
        }
        return std::nullopt;
    }
    // Whether the band's columns left of the pixel show what the open menu showed
    // there, but for the talk screen's shadow just before it.
    static bool showsTheMenuLeftOf(const kit::Image& frame, const kit::Image& open, int right, double top,
                                   double bottom) {
        const int shadow = int(8 * frame.scale());
        long long difference = 0, compared = 0;
        for (int y = int(top * frame.scale()); y < int(bottom * frame.scale()); y += 3)
            for (int x = 0; x < right - shadow; x += 2) {
                const auto a = frame.pixelAt(x, y), b = open.pixelAt(x, y);
                difference += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
                ++compared;
            }
        return compared == 0 || double(difference) / double(compared) < 4;
    }
};

TEST_P(WindowMenuCloseTest, EachFrameOfADragClosingTheMenuDrawsTheTalkScreenOnce) {
    const auto olga = olgaOnHerChannel("club", "", 0);
    ASSERT_NE(olga.talk, nullptr);
    // The toasts of the first talk screen gone, which stand still over the deck.
    for (int i = 0; i < 7; ++i) settle();
    ASSERT_TRUE(revealMenu(olga.deck)) << ui_->tree();
    settle();
    recordFrames();
    drag({295, 300}, GetParam().to, GetParam().steps);
    ASSERT_TRUE(pumpAtRealPaceUntil([&] { return olga.deck->showingRoot() == false && !olga.deck->leftVisible(); }, 5))
        << ui_->tree();
    settle();
    stopRecordingFrames();
    ui_->saveScreen(std::string("window-menu-closed-by-a-") + GetParam().name);
    ASSERT_FALSE(framesShown_.empty());
    const auto settled = framesShown_.back();
    // The bar and the talk screen's header: the back arrow and the picture.
    int index = 0;
    for (const auto& frame : framesShown_) {
        const auto offset = offsetOfTheScreenIn(*frame, *settled, 20, 150);
        EXPECT_TRUE(offset.has_value()) << "frame " << index << " of " << framesShown_.size();
        const bool menu = offset && showsTheMenuLeftOf(*frame, *framesShown_.front(), *offset, 20, 150);
        EXPECT_TRUE(menu) << "frame " << index << ": beside the talk screen lies something else than the menu";
        if (!offset || !menu) frame->writeAtomically(::testing::TempDir() + "menu-close-frame-" + std::to_string(index) + ".png");
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(SlowAndFlick, WindowMenuCloseTest,
                         testing::Values(CloseDrag{"slow-drag", {40, 300}, 8}, CloseDrag{"partial-drag", {180, 300}, 3},
                                         CloseDrag{"flick", {100, 310}, 2}),
                         [](const testing::TestParamInfo<CloseDrag>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace tovik
