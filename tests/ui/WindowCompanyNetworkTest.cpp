// tovik --window at work, as a company's person uses it: from the welcome screen's
// at-work choice the sign-in form takes the user name, the password and the company
// network's name, and the client signs in to the company network that the test
// network keeps. There the channels tab lists the company's channels in its own rows,
// quick dial finds a colleague by the first letters of his name, and the side menu's
// profile button opens the custom status screen, whose Done sends the new status.
// That screen's field shows where it lies, and under its bar nothing of the menu
// behind it shows through.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Window.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "signin/AccountManager.h"
#include "testnet/CompanyNetworks.h"
#include "ui/account/SignInViewController.h"
#include "ui/channels/ChannelMeshTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/QuickDialViewController.h"
#include "ui/settings/CustomStatusViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowCompanyNetworkTest : public WindowProgramFixture {
protected:
    // erin and finn of the company network "acme", which has the channel "dispatch"
    // and quick dial on.
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        const std::vector<testnet::CompanyNetworks::Colleague> people = {{"erin", "Erin Bell"}, {"finn", "Finn Holt"}};
        for (size_t i = 0; i < people.size(); ++i) {
            testnet::CompanyNetworks::Member member;
            member.network = "acme";
            member.username = people[i].username;
            member.passwordHash = StringHelper::md5hex("secret12");
            member.fullName = people[i].fullName;
            member.colleagues = {people[1 - i]};
            member.channels = {"dispatch"};
            member.settings = {{"quickDial", true}};
            ui_->network()->companies().addMember(member);
        }
    }
    // The side menu's profile button clicked: the custom status screen it presents,
    // once shown and settled; null when it does not show.
    std::shared_ptr<CustomStatusViewController> customStatusFromTheMenu(const std::shared_ptr<Slydeck>& deck) {
        if (!revealMenu(deck)) return nullptr;
        const auto menu = deck->leftViewController();
        std::shared_ptr<CustomStatusViewController> screen;
        const bool shown = clickUntil([&] { return centreOfShown(menu->layout()->buttonProfile); },
                                      [&] {
                                          kit::Clock::advance(0.1);
                                          const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(
                                              deck->presentedViewController());
                                          screen = stack ? std::dynamic_pointer_cast<CustomStatusViewController>(
                                                               stack->topViewController())
                                                         : nullptr;
                                          return screen && screen->isVisible();
                                      });
        if (!shown) return nullptr;
        settle();
        return screen;
    }
    // The presented screen's Done clicked: whether it closed.
    bool closedByDone(const std::shared_ptr<Slydeck>& deck) {
        const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
        if (!stack || !clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_done"))) return false;
        return pumpUntil([&] {
            kit::Clock::advance(0.1);
            return deck->presentedViewController() == nullptr;
        });
    }
    // The colours of the window's two pixel rows where the bar's foot meets the screen
    // under it, each row's set: at the window's scale that edge falls inside a pixel.
    std::vector<std::set<std::tuple<int, int, int>>> coloursWhereTheBarEnds() const {
        const auto frame = backend_->shownFrame();
        const double factor = frame->pixelWidth() / kit::Screen::bounds().width();
        const int edge = int(std::floor((kit::ui::Window::kStatusBarHeight + kit::ui::NavigationBar::kHeight) * factor));
        std::vector<std::set<std::tuple<int, int, int>>> rows;
        for (int y = edge; y <= edge + 1; ++y) {
            rows.emplace_back();
            for (int x = 0; x < frame->pixelWidth(); ++x) {
                const kit::Pixel p = frame->pixelAt(x, y);
                rows.back().emplace(p.red, p.green, p.blue);
            }
        }
        return rows;
    }
    // The status text of the network's last own status update.
    std::string lastSentStatusText() const {
        return ui_->network()->commands().status().value("status_message", std::string("(none)"));
    }
    // From the welcome screen's at-work button, erin signs in to "acme" with the form;
    // the side menu, once it is the root; null, with the failure recorded, when a step failed.
    std::shared_ptr<Slydeck> signInAtWork() {
        launchAtWelcome();
        if (HasFatalFailure()) return nullptr;
        ui_->window()->hidden = true;
        waitForPointer();
        auto& app = TovikAppDelegate::sharedInstance();
        if (!clickView(ui_->findByIdentifier("button_at_work"))) {
            ADD_FAILURE() << ui_->tree();
            return nullptr;
        }
        std::shared_ptr<SignInViewController> form;
        if (!pumpUntil([&] {
                kit::Clock::advance(0.1);
                form = std::dynamic_pointer_cast<SignInViewController>(app.navController()->topViewController());
                return form && form->isVisible() && !form->arrayCachedCells.empty() &&
                       form->arrayCachedCells.size() == form->arrayRows.size();
            })) {
            ADD_FAILURE() << ui_->tree();
            return nullptr;
        }
        ui_->saveScreen("window-at-work-form");
        std::vector<std::pair<size_t, std::string>> rows;
        for (size_t i = 0; i < form->arrayRows.size(); ++i) {
            const int type = form->arrayRows[i].type;
            if (type == AccountRowUsername) rows.emplace_back(i, "erin");
            if (type == AccountRowPassword) rows.emplace_back(i, "secret12");
            if (type == AccountRowNetwork) rows.emplace_back(i, "acme");
        }
        typeIntoRows(*form, rows);
        if (HasFatalFailure()) return nullptr;
        ui_->saveScreen("window-at-work-form-filled");
        if (!clickContinue()) {
            ADD_FAILURE() << ui_->tree();
            return nullptr;
        }
        const auto deck = app.menuController();
        if (!pumpUntil([&] {
                return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn() &&
                       app.window()->rootViewController() == deck && deck->rootViewController() != nullptr;
            })) {
            ADD_FAILURE() << ui_->tree();
            return nullptr;
        }
        return deck;
    }
};

// The company's channel, once connected.
bool dispatchOnline() {
    const auto channel = Tovik::getContactList()->getContact("dispatch", ContactTypeChannel);
    return channel && channel->isOnline();
}

TEST_F(WindowCompanyNetworkTest, QuickDialFromTheContactsFindsTheChannelByItsFirstLettersAndTalksToIt) {
    const auto deck = signInAtWork();
    if (!deck) return;
    EXPECT_TRUE(Version::isMesh());
    EXPECT_EQ(AccountManager::getActiveAccount()->network(), "acme");
    const auto stack = deck->rootViewController();
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil(dispatchOnline)) << ui_->tree();
    settle();
    ui_->saveScreen("window-at-work-contacts");

    // The bar's dial button opens quick dial with the keyboard up; typed letters
    // leave the one channel they begin, whose row a click talks to.
    std::shared_ptr<QuickDialViewController> dial;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            const auto item = contacts->navigationItem()->rightBarButtonItem();
            return item ? centreOfShown(item->customView) : std::nullopt;
        },
        [&] {
            kit::Clock::advance(0.1);
            dial = std::dynamic_pointer_cast<QuickDialViewController>(stack->topViewController());
            return dial && dial->isVisible();
        }))
        << ui_->tree();
    settle();
    ASSERT_TRUE(centreOfText("dispatch").has_value()) << ui_->tree();
    typeKeys("dis");
    settle();
    ui_->saveScreen("window-at-work-quick-dial");
    EXPECT_EQ(dial->tableContacts()->numberOfRowsInSection(0), 1) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfText("dispatch"); },
                           [&] {
                               kit::Clock::advance(0.1);
                               const auto talk = std::dynamic_pointer_cast<TalkViewController>(
                                   deck->rootViewController()->topViewController());
                               return talk && talk->isVisible() && talk->contact() &&
                                      talk->contact()->name() == std::optional<std::string>("dispatch");
                           }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-at-work-quick-dial-talk");
}

TEST_F(WindowCompanyNetworkTest, TheTalkHeaderStartsTheNameWhereThePictureWouldBe) {
    const auto deck = signInAtWork();
    if (!deck) return;
    ASSERT_TRUE(pumpUntil(dispatchOnline)) << ui_->tree();
    const auto talk = talkScreenOf(deck, "dispatch");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-at-work-talk-header");
    const auto& l = *talk->layout();
    ASSERT_TRUE(l.imageProfile->hidden);
    const auto picture = inWindow(*l.imageProfile);
    const auto title = inWindow(*l.labelTitle);
    EXPECT_LT(title.x(), picture.x() + picture.width()) << "a picture-sized gap before the name\n" << ui_->tree();
    // The state dot and the line below the name move with it, clear of it.
    const auto state = inWindow(*l.imageState);
    EXPECT_LE(state.x() + state.width(), title.x()) << ui_->tree();
    EXPECT_LT(inWindow(*l.labelChannelUserCount).x(), picture.x() + picture.width()) << ui_->tree();
}

TEST_F(WindowCompanyNetworkTest, TheContactsSearchFieldShowsItsMagnifierWithTheTextAfterIt) {
    const auto deck = signInAtWork();
    if (!deck) return;
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(deck->rootViewController()->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    const auto& field = contacts->searchBar()->searchField();
    ASSERT_TRUE(pumpUntil([&] { return field->window() != nullptr; })) << ui_->tree();
    settle();
    ui_->saveScreen("window-at-work-contacts-search");
    ASSERT_NE(field->leftView, nullptr) << ui_->tree();
    const auto glass = inWindow(*field->leftView);
    const auto box = inWindow(*field);
    EXPECT_TRUE(field->leftView->window() && glass.x() >= box.x() && glass.x() + glass.width() < box.x() + box.width() / 2)
        << ui_->tree();
    EXPECT_GE(field->textRoom().x(), glass.x() + glass.width() - box.x()) << "the text starts after the magnifier";
}

TEST_F(WindowCompanyNetworkTest, TheChannelsTabShowsTheCompanysChannelInItsOwnRowWithThePowerButtonAndUsers) {
    const auto deck = signInAtWork();
    if (!deck) return;
    ASSERT_TRUE(pumpUntil(dispatchOnline)) << ui_->tree();
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-at-work-channels"));
    const auto channels = std::dynamic_pointer_cast<ChannelViewController>(deck->rootViewController()->topViewController());
    std::shared_ptr<ChannelMeshTableViewCell> row;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        row = std::dynamic_pointer_cast<ChannelMeshTableViewCell>(
            channels->myTableView()->cellForRowAtIndexPath({0, 0}));
        return row && row->window() && row->imageUsers->window() && !row->imageUsers->hidden;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-at-work-channels");
    EXPECT_TRUE(centreOfText("dispatch").has_value()) << ui_->tree();
    // The power button of the connected channel disconnects it.
    ASSERT_TRUE(centreOfShown(row->buttonConnect).has_value()) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(row->buttonConnect); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return !dispatchOnline();
                           }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-at-work-channels-disconnected");
}

TEST_F(WindowCompanyNetworkTest, TheMenusProfileButtonOpensTheCustomStatusWhoseDoneSendsTheTypedStatus) {
    const auto deck = signInAtWork();
    if (!deck) return;
    settle();
    const auto screen = customStatusFromTheMenu(deck);
    ASSERT_NE(screen, nullptr) << ui_->tree();
    ui_->saveScreen("window-at-work-custom-status");
    // The title lies clear of the Done button beside it.
    const auto& bar = *std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController())
                           ->navigationBar();
    const auto drawn = bar.drawnButtons();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_GE(bar.titleFrame().x(), drawn[0].frame.x() + drawn[0].frame.width());
    ASSERT_TRUE(centreOfText(SystemHelper::localize("button_clear")).has_value()) << ui_->tree();
    ASSERT_TRUE(centreOfText(SystemHelper::localize("change_password_title")).has_value()) << ui_->tree();

    ASSERT_TRUE(clickView(screen->textCustomStatus)) << ui_->tree();
    typeKeys("On the road");
    settle();
    ui_->saveScreen("window-at-work-custom-status-typed");
    ASSERT_TRUE(closedByDone(deck)) << ui_->tree();
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "On the road");
    // The status update that carries it reaches the network.
    EXPECT_TRUE(pumpUntil([&] {
        for (const auto& update : ui_->network()->commands().commandsNamed("status_update"))
            if (update.dump().find("On the road") != std::string::npos) return true;
        return false;
    })) << ui_->tree();
}

TEST_F(WindowCompanyNetworkTest, TheCustomStatusFieldShowsItsEdgesAndTheMenuBehindDoesNotShowUnderTheBar) {
    const auto deck = signInAtWork();
    if (!deck) return;
    settle();
    // The menu, open behind the screen, has the user's picture and name at the height of
    // the bar's foot.
    const auto screen = customStatusFromTheMenu(deck);
    ASSERT_NE(screen, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-at-work-custom-status-empty");
    ASSERT_TRUE(screen->textCustomStatus->text.empty());
    EXPECT_GE(strongestContrastIn(inWindow(*screen->textCustomStatus), ThemeSettings::getBackgroundColor().value()), 3)
        << "the empty field shows where it lies";
    const auto rows = coloursWhereTheBarEnds();
    for (size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(rows[row].size(), 1u) << "pixel row " << row << " of the bar's foot holds more than its own colour";
}

TEST_F(WindowCompanyNetworkTest, ACustomStatusSetAtWorkStaysWithTheCompanyAccountAcrossASwitchToAConsumerOne) {
    testnet::LoginAccount carl;
    carl.passwordHash = StringHelper::md5hex("carl1234");
    carl.buddyList = R"({"clts":1,"contact_list":[]})";
    ui_->network()->loginServers().accounts()->add("carl", carl);
    const auto deck = signInAtWork();
    if (!deck) return;
    settle();
    const auto screen = customStatusFromTheMenu(deck);
    ASSERT_NE(screen, nullptr) << ui_->tree();
    ASSERT_TRUE(clickView(screen->textCustomStatus)) << ui_->tree();
    typeKeys("On the road");
    ASSERT_TRUE(closedByDone(deck)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return lastSentStatusText() == "On the road"; })) << lastSentStatusText();

    // carl, stored as an earlier sign-in leaves him, is one tile of the grid away.
    AccountManager::storeWithPasswordHash("carl", StringHelper::md5hex("carl1234"));
    const auto switchTo = [&](const std::string& name) {
        clickTileOfTheGrid(deck, name);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pumpUntil([&] {
            const auto& hub = Tovik::getClient();
            return AccountManager::getActiveAccount()->username() == name && hub->signedIn() && !hub->signingIn();
        })) << ui_->tree();
        settle();
    };
    switchTo("carl");
    if (HasFatalFailure()) return;
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "");
    EXPECT_TRUE(pumpUntil([&] { return lastSentStatusText().empty(); })) << lastSentStatusText();

    switchTo("erin");
    if (HasFatalFailure()) return;
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "On the road");
    EXPECT_TRUE(pumpUntil([&] { return lastSentStatusText() == "On the road"; })) << lastSentStatusText();
}

}  // namespace
}  // namespace tovik
