// The accounts grid in the left menu: its tiles by screen width and account count, the
// active account first and ringed, delete mode with its confirmation, and no network.
#include <gtest/gtest.h>

#include <vector>

#include "../common/LeftMenuFixture.h"
#include "config/TovikConfig.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "kit/net/Reachability.h"
#include "kit/ui/ButtonAlert.h"
#include "signin/AccountManager.h"
#include "ui/account/AccountsGridView.h"
#include "ui/account/AddAccountViewController.h"

namespace tovik {
namespace {

// Runs each test at two screen widths, 375 and 414 points, and compares the table's cells with the
// tiles expected for that width. A test stores accounts, opens the grid through the menu, then
// acts by real taps or by handing the grid a tile number as a cell would. The checks read cells
// through row(), on which tags() and ringed() build. In the tags a number from 0 up is an index
// into the account list, -2 is the add tile and -3 an empty place.
class AccountsGridTest : public test::LeftMenuFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        start({GetParam(), GetParam() == 414 ? 736.0 : 667.0});
        // A failed assertion inside start() only leaves start(), so the setup has to stop here
        // itself before anything uses the menu.
        ASSERT_FALSE(HasFatalFailure());
    }
    AccountsGridView& grid() const { return *menu->layout()->accountsGridView; }
    void store(std::initializer_list<const char*> names) {
        for (const char* name : names) AccountManager::storeWithPasswordHash(name, StringHelper::md5hex("pw12345"));
    }
    // Moves the clock through three grid periods before asking whether the grid is open. The
    // assertion leaves only this helper: after a failure the calling test still runs on.
    void openGrid() {
        menu->onButtonAccounts();
        for (int step = 0; step < 3; ++step) ui->advance(LeftNavigationViewController::kGridSeconds);
        ASSERT_TRUE(menu->gridOpen());
    }
    // Pumps first so that pending layout is done. The result is null when the table has no cell
    // for the row; tags() allows for that, while ringed() and the tests that use the cell directly
    // need the row on screen.
    std::shared_ptr<ImageGridTableViewCell> row(int64_t index) const {
        ui->pump();
        return std::dynamic_pointer_cast<ImageGridTableViewCell>(grid().tableAccounts()->cellForRowAtIndexPath({0, index}));
    }
    // Each row's tile tags, the tiles on screen only.
    std::vector<std::vector<int>> tags() const {
        std::vector<std::vector<int>> rows;
        for (int64_t r = 0; r < grid().tableAccounts()->numberOfRowsInSection(0); ++r) {
            std::vector<int> tiles;
            const auto cell = row(r);
            // A row without a cell is filled with -9, which no expected table contains, so it
            // fails the comparison visibly.
            for (int t = 0; t < grid().columns(); ++t) tiles.push_back(cell ? cell->tiles[size_t(t)].image->tag : -9);
            rows.push_back(tiles);
        }
        return rows;
    }
    int ringed() const {
        int count = 0;
        for (int64_t r = 0; r < grid().tableAccounts()->numberOfRowsInSection(0); ++r) {
            // Adds the comparison's result, 1 for a tile with the ring's width and 0 for others.
            for (const auto& tile : row(r)->tiles) count += tile.image->borderWidth == AccountsGridView::kRingWidth;
        }
        return count;
    }
};

TEST_P(AccountsGridTest, TilesFillTheRowsByWidthWithTheActiveAccountFirstAndAloneRinged) {
    const bool wide = GetParam() == 414;
    // The cases add up: alice is there already, so they show two, three and four accounts. Three
    // accounts and the add tile make four tiles: two full rows of two, or a row of three and one
    // holding the add tile and two empty places. With four accounts the five tiles need three
    // narrow rows, the last padded with one -3.
    const struct {
        std::initializer_list<const char*> more;
        std::vector<std::vector<int>> narrow, wideRows;
    } cases[] = {
        {{"bob"}, {{0, 1}, {-2, -3}}, {{0, 1, -2}}},
        {{"carol"}, {{0, 1}, {2, -2}}, {{0, 1, 2}, {-2, -3, -3}}},
        {{"dave"}, {{0, 1}, {2, 3}, {-2, -3}}, {{0, 1, 2}, {3, -2, -3}}},
    };
    openGrid();
    for (const auto& c : cases) {
        store(c.more);
        // The accounts were stored without the grid's part in it, so it must be told to read them
        // again.
        grid().reloadData();
        ui->pump();
        EXPECT_EQ(grid().columns(), wide ? 3 : 2);
        EXPECT_EQ(tags(), wide ? c.wideRows : c.narrow) << AccountManager::count();
        EXPECT_EQ(grid().accountList().front()->username(), "alice") << "the active account first";
        EXPECT_EQ(ringed(), 1);
    }
    EXPECT_TRUE(row(0)->tiles[0].imageDelete->hidden);
    ui->saveScreen(wide ? "accounts_grid_414" : "accounts_grid_375");
}

TEST_P(AccountsGridTest, DeleteModeAsksFirstAndRemovesAnotherAccountStayingInTheMode) {
    store({"bob", "carol"});
    openGrid();
    ASSERT_TRUE(ui->tap(grid().buttonEdit()));
    EXPECT_TRUE(grid().deleteMode());
    EXPECT_EQ(grid().buttonEdit()->accessibilityIdentifier, "button_done");
    for (int64_t r = 0; r < grid().tableAccounts()->numberOfRowsInSection(0); ++r) {
        for (const auto& tile : row(r)->tiles) {
            if (tile.image->tag == ImageGridTableViewCell::kAddTile) {
                EXPECT_TRUE(tile.button->hidden);
            }
            if (tile.image->tag >= 0) {
                EXPECT_FALSE(tile.imageDelete->hidden);
            }
        }
    }
    ui->saveScreen("accounts_grid_delete_mode");
    // Tile 1 is bob, as alice is active and comes first. In delete mode the press asks instead of
    // switching.
    grid().imageGridTableViewCell(*row(0), 1);
    ASSERT_NE(ui->visibleAlert(), nullptr);
    EXPECT_EQ(ui->visibleAlert()->accessibilityIdentifier, "alert_remove_account_confirm");
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_no")));
    // Answering no keeps all three accounts; the same press is then repeated for yes.
    EXPECT_EQ(AccountManager::count(), 3u);
    grid().imageGridTableViewCell(*row(0), 1);
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_yes")));
    EXPECT_EQ(AccountManager::count(), 2u);
    EXPECT_FALSE(AccountManager::accountExists("bob", ""));
    EXPECT_TRUE(grid().deleteMode());
    EXPECT_TRUE(hub()->signedIn()) << "another account's removal signs nobody out";
}

// Tile 0 is the active account. Its removal ends delete mode, unlike that of another account, and
// takes effect at once, while bob's turn comes later and is waited for.
TEST_P(AccountsGridTest, RemovingTheActiveAccountSignsOutAndTheNextOneTakesOver) {
    store({"bob"});
    openGrid();
    grid().onButtonEdit();
    grid().imageGridTableViewCell(*row(0), 0);
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_yes")));
    EXPECT_FALSE(grid().deleteMode());
    EXPECT_FALSE(AccountManager::accountExists("alice", ""));
    EXPECT_TRUE(waitFor([] { return AccountManager::getActiveAccount()->username() == "bob"; }));
}

TEST_P(AccountsGridTest, ATileSwitchesAndTheAddTileOpensTheAddScreenButWithoutNetworkOnlyAToastShows) {
    store({"bob"});
    openGrid();
    // The status is set through a static call and stays until it is set back, which must happen
    // before the second half.
    kit::net::Reachability::setStatusForTesting(kit::net::Reachability::Status::NotReachable);
    for (const int tile : {0, 1, ImageGridTableViewCell::kAddTile}) {
        grid().imageGridTableViewCell(*row(0), tile);
        ui->pump();
        EXPECT_EQ(ui->toast(), SystemHelper::localize("add_account_error_no_network")) << tile;
    }
    EXPECT_TRUE(menu->gridOpen()) << "nothing switched";
    EXPECT_EQ(deck->presentedViewController(), nullptr);
    kit::net::Reachability::setStatusForTesting(kit::net::Reachability::Status::WiFi);
    ui->advance(5);  // the toast goes

    // Two accounts and the add tile make three tiles: with three columns the add tile is the last
    // of row 0, with two columns the first of row 1.
    const int64_t addRow = GetParam() == 414 ? 0 : 1;
    const size_t addTile = GetParam() == 414 ? 2 : 0;
    ASSERT_TRUE(ui->tap(row(addRow)->tiles[addTile].button)) << ui->tree();
    ui->advance(1);
    const auto add = presented<AddAccountViewController>();
    ASSERT_NE(add, nullptr);
    // The flag is set while the add screen covers the grid and must be gone again once that screen
    // closes.
    EXPECT_TRUE(grid().keepVisible);
    // Done closes it and redraws the grid without telling the menu.
    add->onBackPressed();
    add->onBackPressed();
    ui->advance(1);
    EXPECT_EQ(deck->presentedViewController(), nullptr);
    EXPECT_FALSE(grid().keepVisible);
    EXPECT_TRUE(menu->gridOpen());

    grid().imageGridTableViewCell(*row(0), 1);
    EXPECT_FALSE(menu->gridOpen()) << "the switch closes the grid";
    EXPECT_TRUE(waitFor([] { return AccountManager::getActiveAccount()->username() == "bob"; }));
}

// The setting changes after the fixture has started, so the grid is told to refresh both its look
// and its rows. Three accounts then fill one wide row exactly, or leave a single -3 in the second
// narrow one.
TEST_P(AccountsGridTest, WithoutAccountManagementEveryStartedRowShowsAndNoAddTileOrEditButton) {
    (*TovikConfig::get()->getConfig())["allowAccounts"] = false;
    store({"bob", "carol"});
    openGrid();
    grid().updateThemeDetails();
    grid().reloadData();
    EXPECT_TRUE(grid().buttonEdit()->hidden);
    const std::vector<std::vector<int>> narrow{{0, 1}, {2, -3}}, wide{{0, 1, 2}};
    EXPECT_EQ(tags(), GetParam() == 414 ? wide : narrow);
}

// The names replace the default numbering of the parameters. Comparing a double with 414 is exact
// here, since both widths are whole numbers.
INSTANTIATE_TEST_SUITE_P(Widths, AccountsGridTest, ::testing::Values(375.0, 414.0),
                         [](const auto& info) { return info.param == 414 ? "Wide" : "Narrow"; });

}  // namespace
}  // namespace tovik
