// The lists a person grows, at a person's scale in the client's window, moved with the
// mouse: 120 contacts and 120 channels as the login server hands them out at the
// sign-in, 120 contact requests, 120 blocked users, a channel's 120 users, 120 users
// muted in it, a conversation's pick list among 120 contacts and 120 group
// conversations another user made with her, in her Recents. Each list shows its rows
// in order, the drags reach its last row (inside the window) and it springs back from
// past its end; the contacts' search keeps the matches in reach; a click on a row near
// the end opens that row's own screen (or ticks it, in a list of choices); and the
// contacts and channels, after Offline then Available (the list dropped and read
// again), are whole.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "contacts/Contact.h"
#include "contacts/Conversation.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/SystemHelper.h"
#include "hub/events/NotificationEvents.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "signin/AccountManager.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginServer.h"
#include "testnet/SmartSupernode.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/SettingCells.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/CreateConversationUserRow.h"
#include "ui/contacts/CreateConversationViewController.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/contacts/ContactRequestsViewController.h"
#include "ui/contacts/ContactTableViewCellBase.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/LocalBlockedUserTableViewCell.h"
#include "ui/moderation/MutedChannelUsersViewController.h"
#include "ui/profile/BlockedContactsViewController.h"
#include "ui/profile/UpdateUserInfoViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

// The drags and the checks every list shares, of a table whose entries' rows fill one
// section.
class ListsAtScaleFixture : public WindowProgramFixture {
protected:
    static constexpr int kRows = 120;

    // A row of the list shown in the window: the label with its name, and the name.
    struct ShownRow {
        std::shared_ptr<kit::ui::Label> title;
        std::string name;
    };
    static std::shared_ptr<kit::ui::Label> titleOf(const std::shared_ptr<kit::ui::TableViewCell>& cell) {
        if (const auto contact = std::dynamic_pointer_cast<ContactTableViewCellBase>(cell)) return contact->labelTitleText;
        if (const auto request = std::dynamic_pointer_cast<ContactRequestTableViewCell>(cell))
            return request->labelTitleText;
        if (const auto blocked = std::dynamic_pointer_cast<LocalBlockedUserTableViewCell>(cell)) return blocked->labelName;
        if (const auto restricted = std::dynamic_pointer_cast<InfoSelectionTableViewCell>(cell))
            return restricted->labelTitleLeft;
        if (const auto picked = std::dynamic_pointer_cast<CreateConversationUserRow>(cell)) return picked->textLabel;
        if (const auto recent = std::dynamic_pointer_cast<RecentsBaseTableViewCell>(cell)) return recent->labelTitleText;
        return nullptr;
    }
    // The rows of the section shown in the window, top to bottom.
    static std::vector<ShownRow> shownRows(const kit::ui::TableView& table, int64_t section) {
        std::vector<ShownRow> rows;
        for (const auto& path : table.indexPathsForVisibleRows()) {
            if (path.section != section) continue;
            const auto cell = table.cellForRowAtIndexPath(path);
            const auto title = titleOf(cell);
            if (cell && cell->window() && title) rows.push_back({title, title->text});
        }
        return rows;
    }
    // Drags the list up over its rows (its shown part, down to the bound), a screen at a
    // time, until it rests at its end, the names of the section's rows shown along the
    // way gathered in their order.
    bool dragToTheEnd(const kit::ui::TableView& table, int64_t section, std::vector<std::string>& seen,
                      double bottomBound = 1e9) {
        const kit::Rect shown = inWindow(table);
        const double bottom = std::min({bottomBound, shown.y() + shown.height(), ui_->window()->bounds().height()});
        const double from = bottom - 20, to = shown.y() + 20;
        const auto gather = [&] {
            for (const auto& row : shownRows(table, section))
                if (std::find(seen.begin(), seen.end(), row.name) == seen.end()) seen.push_back(row.name);
        };
        gather();
        for (int i = 0; i < 80 && table.contentOffset().y < table.maximumContentOffset().y; ++i) {
            drag({160, from}, {160, to});
            settle();
            gather();
        }
        return table.contentOffset().y == table.maximumContentOffset().y;
    }
    // A slow drag past the list's end, over its rows: it comes back to the end, rows
    // down to its bottom, the last of them the one named.
    void springsBackFromPastTheEnd(const kit::ui::TableView& table, int64_t section, const std::string& last,
                                   const std::string& saved) {
        const double end = table.maximumContentOffset().y;
        const kit::Rect shown = inWindow(table);
        const double bottom = std::min(shown.y() + shown.height(), ui_->window()->bounds().height());
        drag({160, bottom - 10}, {160, shown.y() + 10}, 60);
        settle();
        ui_->saveScreen(saved);
        EXPECT_FALSE(table.isDragging());
        EXPECT_EQ(table.contentOffset().y, end) << "the list came back to its end";
        EXPECT_TRUE(rowsFill(table));
        const auto rows = shownRows(table, section);
        ASSERT_FALSE(rows.empty()) << ui_->tree();
        EXPECT_EQ(rows.back().name, last);
        const kit::Rect lastRow = inWindow(*rows.back().title->superview());
        EXPECT_LE(lastRow.y() + lastRow.height(), ui_->window()->bounds().height() + 0.5)
            << "the last row lies below the window's bottom";
    }
    void signOutAndInAgain() {
        chooseStatusInTheMenu(deck_, "status_offline");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pumpUntil([] {
            const auto& hub = Tovik::getClient();
            return !hub->signedIn() && !hub->signingIn() && !hub->signingOut();
        })) << ui_->tree();
        chooseStatusInTheMenu(deck_, "status_available");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
            << ui_->tree();
    }
    std::shared_ptr<kit::ui::ViewController> top() const { return deck_->rootViewController()->topViewController(); }

    std::shared_ptr<Slydeck> deck_;
};

// One list the login server hands out at the sign-in: how its entries are named and
// listed.
struct ListCase {
    const char* label;
    const char* prefix;
    bool channels;
};

class WindowListsAtScaleTest : public ListsAtScaleFixture, public testing::WithParamInterface<ListCase> {
protected:
    static std::string entryName(int entry) { return fmt::format("{}{:03}", GetParam().prefix, entry); }
    static std::string saved(const std::string& stepName) {
        return fmt::format("window-{}-at-scale-{}", GetParam().label, stepName);
    }
    // The names in the order the list shows them: alphabetical, as a person reads them.
    static std::vector<std::string> namesInOrder() {
        std::vector<std::string> names;
        for (int entry = 0; entry < kRows; ++entry) names.push_back(entryName(entry));
        return names;
    }
    // Signed in with the list's kRows entries, the list opened; its table, null with
    // the failure recorded.
    std::shared_ptr<kit::ui::TableView> listOfMany() {
        nlohmann::json entries = nlohmann::json::array();
        // A fixed interleaving rather than the names' order: the screen sorts.
        for (int entry = 0; entry < kRows; ++entry) {
            nlohmann::json listed = {{"name", entryName(entry * 7 % kRows)}};
            if (GetParam().channels) listed["channel"] = true;
            entries.push_back(listed);
        }
        const std::string list = nlohmann::json{{"clts", 5}, {"contact_list", entries}}.dump();
        if (GetParam().channels) {
            // The first screen is the contacts, or the channels when the channels come
            // before it is in place.
            signInByTheControl("ann", list);
            if (HasFatalFailure()) return nullptr;
            deck_ = TovikAppDelegate::sharedInstance().menuController();
            if (!pumpUntil([&] {
                    return deck_->rootViewController() && deck_->rootViewController()->topViewController() &&
                           (Tovik::getVisibleScreen() == ContactsViewController::kScreenCode ||
                            Tovik::getVisibleScreen() == ChannelViewController::kScreenCode);
                })) {
                ADD_FAILURE() << "no first screen\n" << ui_->tree();
                return nullptr;
            }
        } else {
            deck_ = signInToTheContacts("ann", list);
        }
        if (!deck_) return nullptr;
        // Reminded to fill in her profile yesterday: no reminder takes a row's place.
        AccountManager::getActiveAccount()->setLastProfilePrompt(kit::Clock::nowSinceReferenceDate() - 86400);
        waitForPointer({160, 10});
        return listOpened("opened");
    }
    // The list, from the menu unless it shows (the contacts are the first screen),
    // saved as the step; once it shows all its rows.
    std::shared_ptr<kit::ui::TableView> listOpened(const std::string& stepName) {
        if (!shownTable()) {
            const auto installed =
                GetParam().channels
                    ? installsFromTheMenu<ChannelViewController>(deck_, "title_channels", saved(stepName).c_str())
                    : installsFromTheMenu<ContactsViewController>(deck_, "title_contacts", saved(stepName).c_str());
            if (!installed) {
                ADD_FAILURE() << installed.message();
                return nullptr;
            }
        }
        const auto table = shownTable();
        if (!table || !pumpUntil([&] { return rowsOfTheList(*table) == kRows; })) {
            ADD_FAILURE() << "no " << kRows << " rows\n" << ui_->tree();
            return nullptr;
        }
        settle();
        ui_->saveScreen(saved(stepName));
        return table;
    }
    // The table of the list's screen on top, null while another shows.
    std::shared_ptr<kit::ui::TableView> shownTable() const {
        if (GetParam().channels) {
            const auto channels = std::dynamic_pointer_cast<ChannelViewController>(top());
            return channels ? channels->myTableView() : nullptr;
        }
        const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(top());
        return contacts ? contacts->myTableView() : nullptr;
    }
    // The section of the list's entries: the contacts' last, the channels' first.
    static int64_t listSection(const kit::ui::TableView& table) {
        return GetParam().channels ? 0 : table.numberOfSections() - 1;
    }
    static int64_t rowsOfTheList(const kit::ui::TableView& table) {
        return table.numberOfSections() > 0 ? table.numberOfRowsInSection(listSection(table)) : 0;
    }
    // The screen on top of the deck's stack shows the named entry: its talk screen,
    // or its profile for a contact the list holds but who has not yet accepted.
    bool opened(const std::string& name) const {
        kit::Clock::advance(0.1);
        if (const auto talk = std::dynamic_pointer_cast<TalkViewController>(top()))
            return talk->contact() && talk->contact()->name() == name;
        if (const auto profile = std::dynamic_pointer_cast<UserProfileViewController>(top()))
            return profile->contact() && profile->contact()->name() == name;
        return false;
    }
};

TEST_P(WindowListsAtScaleTest, ItsRowsShowInOrderTheDragsReachItsEndAndSpringBackFromPastIt) {
    const auto table = listOfMany();
    ASSERT_NE(table, nullptr);
    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, listSection(*table), seen)) << ui_->tree();
    ui_->saveScreen(saved("end"));
    EXPECT_EQ(seen, namesInOrder()) << "the drags showed the rows so";
    EXPECT_TRUE(rowsFill(*table));
    springsBackFromPastTheEnd(*table, listSection(*table), entryName(kRows - 1), saved("past-the-end"));
}

TEST_P(WindowListsAtScaleTest, ARowNearTheEndClickedOpensItsOwnScreen) {
    const auto table = listOfMany();
    ASSERT_NE(table, nullptr);
    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, listSection(*table), seen)) << ui_->tree();
    const auto rows = shownRows(*table, listSection(*table));
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    // The fourth row from the end, by its name.
    const auto& row = rows[rows.size() - 4];
    ASSERT_EQ(row.name, entryName(kRows - 4));
    click(centreOf(row.title));
    EXPECT_TRUE(pumpUntil([&] { return opened(row.name); })) << "the click did not open " << row.name
                                                             << "'s screen\n" << ui_->tree();
    settle();
    ui_->saveScreen(saved("row-opened"));
}

TEST_P(WindowListsAtScaleTest, AfterOfflineThenAvailableTheListIsWhole) {
    ASSERT_NE(listOfMany(), nullptr);
    signOutAndInAgain();
    if (HasFatalFailure()) return;
    const auto table = listOpened("again");
    ASSERT_NE(table, nullptr);
    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, listSection(*table), seen)) << ui_->tree();
    ui_->saveScreen(saved("again-end"));
    EXPECT_EQ(seen, namesInOrder());
}

INSTANTIATE_TEST_SUITE_P(Lists, WindowListsAtScaleTest,
                         testing::Values(ListCase{"contacts", "user", false}, ListCase{"channels", "chan", true}),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.label); });

// The contacts' search, "user11" typed among the 120: its matches in order, the last
// of them dragged to above the keyboard.
class WindowContactSearchAtScaleTest : public WindowListsAtScaleTest {};

TEST_P(WindowContactSearchAtScaleTest, TheTypedSearchKeepsEveryMatchInReach) {
    const auto table = listOfMany();
    ASSERT_NE(table, nullptr);
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(top());
    ASSERT_NE(contacts, nullptr);
    const auto& field = contacts->searchBar()->searchField();
    // The search field above the rows, pulled into sight when the list hides it.
    for (int i = 0; i < 3 && !(centreOfShown(field) && centreOfShown(field)->y > 70); ++i) {
        drag({160, 200}, {160, 400});
        settle();
    }
    ASSERT_TRUE(clickView(field)) << ui_->tree();
    settle();
    const std::string searched = "user11";
    typeKeys(searched);
    std::vector<std::string> matches;
    for (const auto& name : namesInOrder())
        if (name.find(searched) != std::string::npos) matches.push_back(name);
    ASSERT_TRUE(pumpUntil([&] { return rowsOfTheList(*table) == int64_t(matches.size()); }))
        << rowsOfTheList(*table) << " rows\n" << ui_->tree();
    settle();
    std::vector<std::string> seen;
    // Over the rows above the keyboard.
    ASSERT_TRUE(dragToTheEnd(*table, listSection(*table), seen, kit::ui::Keyboard::frame().y())) << ui_->tree();
    ui_->saveScreen(saved("searched"));
    EXPECT_EQ(seen, matches);
    const auto rows = shownRows(*table, listSection(*table));
    ASSERT_FALSE(rows.empty()) << ui_->tree();
    EXPECT_EQ(rows.back().name, matches.back());
    const kit::Rect last = inWindow(*rows.back().title->superview());
    EXPECT_LE(last.y() + last.height(), kit::ui::Keyboard::frame().y() + 0.5) << "the last match under the keyboard";
}

INSTANTIATE_TEST_SUITE_P(Lists, WindowContactSearchAtScaleTest, testing::Values(ListCase{"contacts", "user", false}),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.label); });

// 120 contact requests waiting, gathered in the contacts' summary row, which a click
// opens as their list.
class WindowContactRequestsAtScaleTest : public ListsAtScaleFixture {
protected:
    static std::string requester(int entry) { return fmt::format("asker{:03}", entry); }
    // Signed in with no contacts, the requests kept as the network's tell them, one
    // a second; the contacts shown once their summary row shows.
    void requestsOfMany() {
        deck_ = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
        ASSERT_TRUE(deck_);
        AccountManager::getActiveAccount()->setLastProfilePrompt(kit::Clock::nowSinceReferenceDate() - 86400);
        for (int entry = 0; entry < kRows; ++entry) {
            kit::Clock::advance(1);
            Tovik::getClient()->saveNotification(
                ContactRequestNotificationEvent::initWithName(requester(entry), kit::Clock::nowSinceReferenceDate()));
        }
        waitForPointer({160, 10});
        ASSERT_TRUE(pumpUntil([&] { return centreOfText(SystemHelper::localize("contact_requests_title")).has_value(); }))
            << ui_->tree();
        settle();
    }
    // The summary row clicked: the requests' screen once it lists them all.
    std::shared_ptr<ContactRequestsViewController> requestsOpened(const char* savedAs) {
        const auto requests = clickTextFor<ContactRequestsViewController>(*deck_->rootViewController(),
                                                                          SystemHelper::localize("contact_requests_title"));
        if (!requests || !pumpUntil([&] {
                kit::Clock::advance(0.1);
                return requests->isVisible() && requests->tableContactRequests()->numberOfRowsInSection(0) == kRows;
            })) {
            ADD_FAILURE() << "no " << kRows << " requests\n" << ui_->tree();
            return nullptr;
        }
        settle();
        ui_->saveScreen(savedAs);
        return requests;
    }
    // The requesters in the order the screen keeps them.
    static std::vector<std::string> namesKept(const ContactRequestsViewController& requests) {
        std::vector<std::string> names;
        for (const auto& request : requests.arrayContactRequests()) names.push_back(request->contactName());
        return names;
    }
};

TEST_F(WindowContactRequestsAtScaleTest, TheyShowWholeTheDragsReachTheLastAndItsClickOpensItsAnswers) {
    requestsOfMany();
    if (HasFatalFailure()) return;
    const auto requests = requestsOpened("window-requests-at-scale-opened");
    ASSERT_NE(requests, nullptr);
    const auto& table = requests->tableContactRequests();
    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, 0, seen)) << ui_->tree();
    ui_->saveScreen("window-requests-at-scale-end");
    const auto kept = namesKept(*requests);
    EXPECT_EQ(seen, kept) << "the drags showed the rows so";
    std::vector<std::string> everyone;
    for (int entry = 0; entry < kRows; ++entry) everyone.push_back(requester(entry));
    std::vector<std::string> sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, everyone);
    EXPECT_TRUE(rowsFill(*table));
    springsBackFromPastTheEnd(*table, 0, kept.back(), "window-requests-at-scale-past-the-end");

    const auto rows = shownRows(*table, 0);
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    const auto& row = rows[rows.size() - 4];
    const auto stack = deck_->rootViewController();
    click(centreOf(row.title));
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto menu = std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController());
        return menu && menu->key == row.name && menu->isVisible();
    })) << "the click did not open " << row.name << "'s answers\n" << ui_->tree();
    settle();
    ui_->saveScreen("window-requests-at-scale-row-opened");
}

// 120 blocked users, as the login server hands out the ignore list, opened from the
// own profile's blocked contacts button; a click on a row unticks it, which Done would
// lift.
class WindowBlockedUsersAtScaleTest : public ListsAtScaleFixture {
protected:
    static std::string blocked(int entry) { return fmt::format("blocked{:03}", entry); }
    // Signed in with the blocked users, the own profile from the menu, dragged up to its
    // blocked contacts button, clicked: that list once it shows them all.
    std::shared_ptr<BlockedContactsViewController> blockedOfMany() {
        nlohmann::json ignores = nlohmann::json::array();
        for (int entry = 0; entry < kRows; ++entry) ignores.push_back({{"name", blocked(entry * 7 % kRows)}});
        deck_ = signInToTheContacts(
            "ann", nlohmann::json{{"clts", 5}, {"contact_list", nlohmann::json::array()}, {"ignore_list", ignores}}.dump());
        if (!deck_) return nullptr;
        waitForPointer({160, 10});
        if (!revealMenu(deck_)) return nullptr;
        click(centreOf(deck_->leftViewController()->layout()->buttonProfile));
        std::shared_ptr<kit::ui::NavigationController> stack;
        std::shared_ptr<UpdateUserInfoViewController> editor;
        if (!pumpUntil([&] {
                kit::Clock::advance(0.1);
                stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck_->presentedViewController());
                editor = stack ? std::dynamic_pointer_cast<UpdateUserInfoViewController>(stack->topViewController())
                               : nullptr;
                return editor && editor->userInfoCalled();
            })) {
            ADD_FAILURE() << "no own profile\n" << ui_->tree();
            return nullptr;
        }
        settle();
        const auto button = editor->actionButtons().front();
        for (int i = 0; i < 6 && !(centreOfShown(button) && centreOfShown(button)->y < 480); ++i) {
            drag({160, 430}, {160, 180});
            settle();
        }
        std::shared_ptr<BlockedContactsViewController> list;
        clickUntil([&] { return centreOfShown(button); },
                   [&] {
                       kit::Clock::advance(0.1);
                       list = std::dynamic_pointer_cast<BlockedContactsViewController>(stack->topViewController());
                       return list && list->isVisible() && list->tableBlockedUsers()->numberOfRowsInSection(0) == kRows;
                   });
        if (!list || list->tableBlockedUsers()->numberOfRowsInSection(0) != kRows) {
            ADD_FAILURE() << "no " << kRows << " blocked users\n" << ui_->tree();
            return nullptr;
        }
        settle();
        ui_->saveScreen("window-blocked-at-scale-opened");
        return list;
    }
};

TEST_F(WindowBlockedUsersAtScaleTest, TheyShowInOrderTheDragsReachTheLastAndAClickUnticksItsRow) {
    const auto list = blockedOfMany();
    ASSERT_NE(list, nullptr);
    const auto& table = list->tableBlockedUsers();
    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, 0, seen)) << ui_->tree();
    ui_->saveScreen("window-blocked-at-scale-end");
    std::vector<std::string> everyone;
    for (int entry = 0; entry < kRows; ++entry) everyone.push_back(blocked(entry));
    EXPECT_EQ(seen, everyone) << "the drags showed the rows so";
    EXPECT_TRUE(rowsFill(*table));
    springsBackFromPastTheEnd(*table, 0, blocked(kRows - 1), "window-blocked-at-scale-past-the-end");

    const auto rows = shownRows(*table, 0);
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    const auto& row = rows[rows.size() - 4];
    click(centreOf(row.title));
    settle();
    ui_->saveScreen("window-blocked-at-scale-row-clicked");
    for (const auto& entry : list->rows())
        EXPECT_EQ(entry.selected, entry.user != row.name) << entry.user << (entry.selected ? " ticked" : " unticked");
}

// A channel of 120 users online, as its location answers, in its users tab from the
// talk screen's eye; a click on a row near the end opens that user's screen.
class WindowChannelUsersAtScaleTest : public ListsAtScaleFixture {
protected:
    static std::string member(int entry) { return fmt::format("member{:03}", entry); }

    std::shared_ptr<RsaKeyPairImpl> keys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location_;
};

TEST_F(WindowChannelUsersAtScaleTest, TheyShowInOrderTheDragsReachTheLastAndItsClickOpensItsScreen) {
    location_ = std::make_shared<testnet::ChannelLocation>("news", keys_);
    ASSERT_TRUE(location_->start());
    nlohmann::json subscribers = nlohmann::json::array();
    for (int entry = 0; entry < kRows; ++entry) subscribers.push_back({{"n", member(entry * 7 % kRows)}});
    location_->setUsersAnswer({{{"users_online", kRows}, {"subscribers", subscribers}}});
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location_}));
    ui_->network()->loginServers().channels()->add("news", {});
    const auto screen = olgasTalkScreenOf(*location_, *keys_, [](Channel& channel) {
        channel.setIsEnabled(true);
        channel.setOnlineCount(kRows);
    });
    ASSERT_NE(screen.talk, nullptr);
    deck_ = screen.deck;
    waitForPointer();
    const auto tabs = tabsFromTheEye(deck_);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<ChannelUsersViewController> users;
    const auto stack = clickTabOf<ChannelUsersViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
        kit::Clock::advance(0.1);
        users = std::dynamic_pointer_cast<ChannelUsersViewController>(tab.topViewController());
        return users && users->isVisible() && users->tableChannelUsers()->numberOfRowsInSection(0) >= kRows;
    });
    ASSERT_NE(stack, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-users-at-scale-opened");
    const auto& table = users->tableChannelUsers();

    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, 0, seen)) << ui_->tree();
    ui_->saveScreen("window-channel-users-at-scale-end");
    std::erase(seen, "olga");
    std::vector<std::string> everyone;
    for (int entry = 0; entry < kRows; ++entry) everyone.push_back(member(entry));
    EXPECT_EQ(seen, everyone) << "the drags showed the rows so";
    EXPECT_TRUE(rowsFill(*table));
    springsBackFromPastTheEnd(*table, 0, member(kRows - 1), "window-channel-users-at-scale-past-the-end");

    const auto rows = shownRows(*table, 0);
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    const auto& row = rows[rows.size() - 4];
    ASSERT_EQ(row.name, member(kRows - 4));
    click(centreOf(row.title));
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto shown = stack->topViewController();
        if (const auto talk = std::dynamic_pointer_cast<TalkViewController>(shown))
            return talk->contact() && talk->contact()->name() == row.name;
        if (const auto profile = std::dynamic_pointer_cast<UserProfileViewController>(shown))
            return profile->contact() && profile->contact()->name() == row.name;
        return false;
    })) << "the click did not open " << row.name << "'s screen\n" << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-users-at-scale-row-opened");
    location_->stop();
}

// 120 users muted in olga's own channel, as the login server answers the list, opened
// from the channel's profile; a click on a row near the end unselects it, which Done
// would unmute.
class WindowMutedUsersAtScaleTest : public ListsAtScaleFixture {
protected:
    static std::string muted(int entry) { return fmt::format("muted{:03}", entry); }
};

TEST_F(WindowMutedUsersAtScaleTest, TheyShowInOrderTheDragsReachTheLastAndAClickUnselectsItsRow) {
    const auto owned = olgaOnHerChannel("news", "", 0);
    ASSERT_NE(owned.talk, nullptr);
    deck_ = owned.deck;
    auto known = ui_->network()->loginServers().channels()->find("news");
    ASSERT_TRUE(known);
    for (int entry = 0; entry < kRows; ++entry)
        known->muted.push_back({{"n", muted(entry * 7 % kRows)}, {"m", "olga"}, {"t", kit::Clock::now() - 10}, {"r", -1}});
    ui_->network()->loginServers().channels()->add("news", *known);
    const auto profile = ownChannelsProfile(deck_, "news", "window-muted-at-scale-channels");
    ASSERT_NE(profile, nullptr) << ui_->tree();
    settle();
    const auto stack = deck_->rootViewController();
    const auto& button = profile->buttonMutedUsers;
    ASSERT_NE(button, nullptr) << ui_->tree();
    for (int i = 0; i < 8 && !(centreOfShown(button) && centreOfShown(button)->y < 480); ++i) {
        drag({160, 430}, {160, 180});
        settle();
    }
    std::shared_ptr<MutedChannelUsersViewController> list;
    clickUntil([&] { return centreOfShown(button); },
               [&] {
                   kit::Clock::advance(0.1);
                   list = std::dynamic_pointer_cast<MutedChannelUsersViewController>(stack->topViewController());
                   return list && list->isVisible() && list->rows().size() == size_t(kRows);
               });
    ASSERT_TRUE(list && list->rows().size() == size_t(kRows)) << ui_->tree();
    settle();
    ui_->saveScreen("window-muted-at-scale-opened");
    const auto& table = list->table();

    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, 0, seen)) << ui_->tree();
    ui_->saveScreen("window-muted-at-scale-end");
    std::vector<std::string> shownOrder;
    for (const auto& row : list->rows()) shownOrder.push_back(row->user());
    EXPECT_EQ(seen, shownOrder) << "the drags showed the rows so";
    std::vector<std::string> sorted = shownOrder, everyone;
    std::sort(sorted.begin(), sorted.end());
    for (int entry = 0; entry < kRows; ++entry) everyone.push_back(muted(entry));
    EXPECT_EQ(sorted, everyone) << "every muted user once";
    EXPECT_TRUE(rowsFill(*table));
    springsBackFromPastTheEnd(*table, 0, shownOrder.back(), "window-muted-at-scale-past-the-end");

    const auto rows = shownRows(*table, 0);
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    const auto& row = rows[rows.size() - 4];
    click(centreOf(row.title));
    settle();
    ui_->saveScreen("window-muted-at-scale-row-clicked");
    for (const auto& entry : list->rows())
        EXPECT_EQ(entry->selected(), entry->user() != row.name)
            << entry->user() << (entry->selected() ? " selected" : " unselected");
}

// A conversation's pick list among 120 contacts online who take conversations, from
// the Recents' add button; a click on a row near the end ticks that row alone.
class WindowConversationPickAtScaleTest : public ListsAtScaleFixture {
protected:
    static std::string friendName(int entry) { return fmt::format("friend{:03}", entry); }
};

TEST_F(WindowConversationPickAtScaleTest, ItsRowsShowInOrderTheDragsReachTheLastAndAClickTicksItsRow) {
    nlohmann::json users = nlohmann::json::array();
    for (int entry = 0; entry < kRows; ++entry) users.push_back({{"name", friendName(entry * 7 % kRows)}});
    deck_ = signInToTheContacts("ann", nlohmann::json{{"clts", 5}, {"contact_list", users}}.dump());
    ASSERT_TRUE(deck_);
    // Online with conversations, as their statuses would tell.
    for (int entry = 0; entry < kRows; ++entry) {
        const auto user = Tovik::getContactList()->getUser(friendName(entry));
        ASSERT_TRUE(user) << friendName(entry);
        user->setStatus(ContactStatusOnline);
        user->setFeatureFlags(user->featureFlags() | ContactFeatureConversations);
    }
    waitForPointer({160, 10});
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck_, "title_recents", "window-pick-at-scale-recents"));
    const auto stack = deck_->rootViewController();
    const auto recents = std::dynamic_pointer_cast<RecentsViewController>(stack->topViewController());
    ASSERT_NE(recents, nullptr);
    std::shared_ptr<CreateConversationViewController> pick;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (pick) return std::nullopt;
            const auto& button = recents->buttonAddConversation();
            return button->hidden ? std::nullopt : centreOfShown(button);
        },
        [&] {
            kit::Clock::advance(0.1);
            pick = std::dynamic_pointer_cast<CreateConversationViewController>(stack->topViewController());
            return pick && pick->isVisible() && pick->contacts().size() == size_t(kRows);
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-pick-at-scale-opened");
    const auto& table = pick->tableContacts();
    const int64_t section = table->numberOfSections() - 1;

    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, section, seen)) << ui_->tree();
    ui_->saveScreen("window-pick-at-scale-end");
    std::vector<std::string> everyone;
    for (int entry = 0; entry < kRows; ++entry) everyone.push_back(friendName(entry));
    EXPECT_EQ(seen, everyone) << "the drags showed the rows so";
    EXPECT_TRUE(rowsFill(*table));
    springsBackFromPastTheEnd(*table, section, friendName(kRows - 1), "window-pick-at-scale-past-the-end");

    const auto rows = shownRows(*table, section);
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    const auto& row = rows[rows.size() - 4];
    click(centreOf(row.title));
    settle();
    ui_->saveScreen("window-pick-at-scale-row-clicked");
    for (const auto& entry : pick->contacts()) {
        const std::string name = entry->user()->name().value_or("");
        EXPECT_EQ(entry->selected(), name == row.name) << name << (entry->selected() ? " ticked" : " unticked");
    }
}

// ann in 120 group conversations, each made by bob (a client program of his own) and
// named by him, the invitations coming to her through the network a couple of seconds
// apart: her Recents lists them newest first, and a click on a row near the end opens
// that conversation's talk screen.
class WindowConversationsAtScaleTest : public ListsAtScaleFixture {
protected:
    static std::string group(int entry) { return fmt::format("group{:03}", entry); }

    void SetUp() override {
        ListsAtScaleFixture::SetUp();
        if (HasFatalFailure()) return;
        // He signs in before the window moves its clock on, so that his proofs fall
        // within the login server's time window.
        bob_ = std::make_unique<test::ClientProgram>("bob", (test::dataFolder() / "testnet-resources").string(),
                                                     std::vector<std::string>{});
        ASSERT_EQ(bob_->registerAndSignIn("bob"), "");
    }
    // ann signed in with bob, who lists her too; then bob makes and names each
    // conversation with her, the next once her client has the one before by its name.
    void conversationsOfMany() {
        deck_ = signInToTheContacts("ann", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
        ASSERT_TRUE(deck_);
        AccountManager::getActiveAccount()->setLastProfilePrompt(kit::Clock::nowSinceReferenceDate() - 86400);
        ASSERT_TRUE(whilePumping([&] { return test::ok(bob_->send({{"op", "add"}, {"username", "ann"}})); }))
            << bob_->log();
        ASSERT_TRUE(pumpUntil([&] {
            const auto user = Tovik::getContactList()->getUser("bob");
            return user && user->isOnline();
        })) << ui_->tree();
        for (int entry = 0; entry < kRows; ++entry) {
            const std::string made = whilePumping([&] {
                if (!test::ok(bob_->send({{"op", "conversationcreate"}, {"users", {"ann"}}}))) return std::string();
                const auto created = bob_->wait("EVENT_CONVERSATION_CREATED");
                const std::string id = created.is_object() ? created.value("contact", "") : "";
                if (id.empty() ||
                    !test::ok(bob_->send({{"op", "conversationrename"}, {"conversation", id}, {"name", group(entry)}})))
                    return std::string();
                return bob_->wait("EVENT_CONVERSATION_RENAMED").is_object() ? id : std::string();
            });
            ASSERT_FALSE(made.empty()) << group(entry) << "\n" << bob_->log();
            ASSERT_TRUE(pumpUntil([&] {
                const auto conversation =
                    std::dynamic_pointer_cast<Conversation>(Tovik::getContactList()->getConversation(made));
                return conversation && conversation->displayName() == group(entry);
            })) << group(entry) << " did not come to ann";
            kit::Clock::advance(2);
        }
        waitForPointer({160, 10});
    }
    // The Recents from the menu, once they list every conversation.
    std::shared_ptr<RecentsViewController> recentsOpened(const char* saved) {
        if (const auto installed = installsFromTheMenu<RecentsViewController>(deck_, "title_recents", saved);
            !installed) {
            ADD_FAILURE() << installed.message();
            return nullptr;
        }
        const auto recents = std::dynamic_pointer_cast<RecentsViewController>(top());
        if (!recents || !pumpUntil([&] { return recents->tableRecents()->numberOfRowsInSection(0) == kRows; })) {
            ADD_FAILURE() << "no " << kRows << " rows\n" << ui_->tree();
            return nullptr;
        }
        settle();
        ui_->saveScreen(saved);
        return recents;
    }
    // The names newest first, as the Recents list them.
    static std::vector<std::string> newestFirst() {
        std::vector<std::string> names;
        for (int entry = kRows - 1; entry >= 0; --entry) names.push_back(group(entry));
        return names;
    }

    std::unique_ptr<test::ClientProgram> bob_;
};

TEST_F(WindowConversationsAtScaleTest, RecentsListThemNewestFirstTheDragsReachTheLastAndItsClickOpensItsTalk) {
    conversationsOfMany();
    if (HasFatalFailure()) return;
    const auto recents = recentsOpened("window-conversations-at-scale-opened");
    ASSERT_NE(recents, nullptr);
    const auto& table = recents->tableRecents();
    std::vector<std::string> seen;
    ASSERT_TRUE(dragToTheEnd(*table, 0, seen)) << ui_->tree();
    ui_->saveScreen("window-conversations-at-scale-end");
    EXPECT_EQ(seen, newestFirst()) << "the drags showed the rows so";
    EXPECT_TRUE(rowsFill(*table));
    springsBackFromPastTheEnd(*table, 0, group(0), "window-conversations-at-scale-past-the-end");

    const auto rows = shownRows(*table, 0);
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    const auto& row = rows[rows.size() - 4];
    ASSERT_EQ(row.name, group(3));
    click(centreOf(row.title));
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto talk = std::dynamic_pointer_cast<TalkViewController>(top());
        const auto conversation = talk ? std::dynamic_pointer_cast<Conversation>(talk->contact()) : nullptr;
        return conversation && conversation->displayName() == row.name && talk->isVisible();
    })) << "the click did not open " << row.name << "'s talk screen\n" << ui_->tree();
    settle();
    ui_->saveScreen("window-conversations-at-scale-row-opened");
    EXPECT_TRUE(whilePumping([&] { return test::ok(bob_->send({{"op", "quit"}})); }));
    EXPECT_EQ(bob_->finish(), 0) << bob_->log();
}

}  // namespace
}  // namespace tovik
