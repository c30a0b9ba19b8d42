// The recents tab and panel inside the application's side menu, signed in on the
// test network: the menu's Recents row installs the tab; on a talk screen a drag
// to the left shows the panel, whose row tapped selects that contact.
#include <gtest/gtest.h>

#include "contacts/ContactList.h"
#include "hub/Recents.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Window.h"
#include "ui/common/LeftMenuFixture.h"
#include "ui/contacts/RecentsSlideViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

class RecentsSideMenu : public test::LeftMenuFixture {
protected:
    void SetUp() override {
        start();
        bob = hub()->getContactList()->getUser("bob");
        ASSERT_NE(bob, nullptr);
        bob->setStatus(ContactStatusOnline);
        ui->advance(5);
        Recents::addEntry(bob, "on my way", true, "", "", "", false, 0, 0, 0, false);
    }
    std::shared_ptr<User> bob;
};

TEST_F(RecentsSideMenu, TheRecentsRowInstallsTheTabAndADragOnATalkScreenShowsThePanel) {
    menu->selectController(LeftRowRecents, 2);
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<RecentsViewController>(rootTop()) != nullptr; }));
    const auto tab = std::dynamic_pointer_cast<RecentsViewController>(rootTop());
    ui->advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_EQ(tab->tableRecents()->numberOfRowsInSection(0), 1);

    // The panel the shell puts on the right when it builds the side menu.
    const auto panel = std::make_shared<RecentsSlideViewController>();
    deck->setRightViewController(panel);
    // bob's row opens his talk screen, where a drag to the left shows the panel.
    tab->didSelectRowAtIndexPath(*tab->tableRecents(), {0, 0});
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<TalkViewController>(rootTop()) != nullptr; }));
    ui->advance(1);
    // The talk screen keeps drags inside its margins for its own controls: the drag
    // starts at the right edge.
    const double right = kit::Screen::bounds().width();
    ui->drag({right - 10, 300}, {right - 110, 300}, 0.2);
    ui->advance(Slydeck::kSlideSeconds);
    ASSERT_TRUE(deck->rightVisible());
    ASSERT_EQ(panel->tableRecents()->numberOfRowsInSection(0), 1);
    const auto& table = panel->tableRecents();
    EXPECT_GE(table->convertRectToView(table->rectForRowAtIndexPath({0, 0}), nullptr).y(),
              kit::ui::Window::kStatusBarHeight)
        << "the first row shows below the status bar";
    ui->saveScreen("recents-panel-side-menu");
    panel->didSelectRowAtIndexPath(*panel->tableRecents(), {0, 0});
    // The selection slides the root screen back.
    ASSERT_TRUE(waitFor([&] { return hub()->activeContact() == bob && !deck->rightVisible(); }));
}

}  // namespace
}  // namespace tovik
