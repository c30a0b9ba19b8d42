// The recents tab and panel inside the application's side menu, signed in on the
// test network: the menu's Recents row installs the tab, and a row tapped in the
// right panel selects that contact and slides the root screen back.
#include <gtest/gtest.h>

#include "contacts/ContactList.h"
#include "hub/Recents.h"
#include "kit/ui/Window.h"
#include "ui/common/LeftMenuFixture.h"
#include "ui/contacts/RecentsSlideViewController.h"
#include "ui/contacts/RecentsViewController.h"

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

TEST_F(RecentsSideMenu, TheRecentsRowInstallsTheTabAndAPanelRowSelectsItsContact) {
    menu->selectController(LeftRowRecents, 2);
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<RecentsViewController>(rootTop()) != nullptr; }));
    const auto tab = std::dynamic_pointer_cast<RecentsViewController>(rootTop());
    ui->advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_EQ(tab->tableRecents()->numberOfRowsInSection(0), 1);

    // The panel the shell puts on the right when it builds the side menu.
    const auto panel = std::make_shared<RecentsSlideViewController>();
    deck->setRightViewController(panel);
    deck->showRightController(false);
    ui->advance(Slydeck::kSlideSeconds);
    ASSERT_TRUE(deck->rightVisible());
    ASSERT_EQ(panel->tableRecents()->numberOfRowsInSection(0), 1);
    const auto& table = panel->tableRecents();
    EXPECT_GE(table->convertRectToView(table->rectForRowAtIndexPath({0, 0}), nullptr).y(),
              kit::ui::Window::kStatusBarHeight)
        << "the first row shows below the status bar";
    ui->saveScreen("recents-panel-side-menu");
    panel->didSelectRowAtIndexPath(*panel->tableRecents(), {0, 0});
    // The selection slides the root screen back, which then opens the talk screen.
    ASSERT_TRUE(waitFor([&] { return hub()->activeContact() == bob && !deck->rightVisible(); }));
    EXPECT_EQ(deck->rootViewController()->viewControllers().front(), tab);
}

}  // namespace
}  // namespace tovik
