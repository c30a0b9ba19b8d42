// The ways to add a channel, in the client's window on the program's own screen: ann
// opens them from the channels tab's add button. Each row is as tall as its title and
// its detail need, each detail wrapped in the width the row was measured for, so that
// no row leaves an empty line under its detail.
#include <memory>
#include <string>

#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowAddChannelChooserTest : public WindowProgramFixture {
protected:
    WindowAddChannelChooserTest() { screenSize_ = {kit::Screen::kDefaultWidth, kit::Screen::kDefaultHeight}; }
};

// The height of the label's text wrapped in the label's width, in its font.
double wrappedHeight(const kit::ui::Label& label) {
    return kit::TextLayout::measure(label.text, label.font, label.bounds().width(), kit::TextLayout::Lines::Wrapped)
        .height;
}

TEST_F(WindowAddChannelChooserTest, EachWayIsAsTallAsItsTitleAndItsWrappedDetail) {
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    waitForPointer({160, 10});
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-add-channel-channels"));
    const auto chooser = clickTextFor<SelectChannelViewController>(*deck->rootViewController(),
                                                                   SystemHelper::localize("button_add_channel"));
    ASSERT_NE(chooser, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-add-channel-chooser");

    int rows = 0;
    for (const auto& cell : ui_->findAll<kit::ui::TableViewCell>()) {
        if (!cell->window() || cell->detailTextLabel->text.empty()) continue;
        ++rows;
        const auto& title = *cell->textLabel;
        const auto& detail = *cell->detailTextLabel;
        EXPECT_TRUE(showsWhole(detail)) << "\"" << detail.text << "\"";
        const double needed = wrappedHeight(title) + wrappedHeight(detail) + 24;
        EXPECT_NEAR(cell->bounds().height(), needed, 2) << "the row of \"" << title.text << "\"";
        EXPECT_EQ(inWindow(detail).x(), inWindow(title).x()) << "the detail starts where the title does";
    }
    EXPECT_GE(rows, 3) << ui_->tree();
}

}  // namespace
}  // namespace tovik
