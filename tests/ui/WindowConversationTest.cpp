// Group conversations used as a person uses them, in the window on an X server of
// the test's own, with bob, carol and dave as client programs of their own: the
// recents' create button, two of them ticked and started; the conversation in the
// recents list, its talk screen opened from its row, a press of the talk button
// heard by both; the conversation menu's "Add people" bringing dave in; the bar's
// power button taking it off and on again, its spinner ending each time; the menu's
// Status Offline, then Available, leaving it on; switched off, the conversation
// menu's "Leave" row and a yes leaving it; dave as an older client, whose pick
// brings the notice that he must update.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Recents.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/CreateConversationUserRow.h"
#include "ui/contacts/CreateConversationViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/contacts/UpdateForConversationsViewController.h"
#include "ui/moderation/ModeratorToolSelectionView.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

// Where the trial clicks of waitForPointer land: the status bar, which takes none.
constexpr kit::Point kNeutral{160, 10};

// ann's window; bob, carol and dave, each a client program on the real clock, with
// ann in their lists and she with them in hers, all online to each other.
class WindowConversationTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        letVoiceGoAsDatagrams();
        // They sign in before the window moves its clock on, so that their proofs
        // fall within the login server's time window.
        for (const char* name : {"bob", "carol", "dave"}) {
            step(std::string(name) + " signs in");
            auto program = std::make_unique<test::ClientProgram>(
                name, (test::dataFolder() / "testnet-resources").string(), std::vector<std::string>{});
            ASSERT_EQ(program->registerAndSignIn(name), "");
            others[name] = std::move(program);
        }
        step("ann signs in");
        deck = signInToTheContacts(
            "ann", R"({"clts":5,"contact_list":[{"name":"bob"},{"name":"carol"},{"name":"dave"}]})");
        ASSERT_TRUE(deck);
        for (const auto& [name, other] : others)
            ASSERT_TRUE(whilePumping([&] { return test::ok(other->send({{"op", "add"}, {"username", "ann"}})); }))
                << other->log();
        ASSERT_TRUE(pumpUntil([&] {
            for (const char* name : {"bob", "carol", "dave"}) {
                const auto user = Tovik::getContactList()->getUser(name);
                if (!user || !user->isOnline()) return false;
            }
            return true;
        })) << ui_->tree();
        waitForPointer(kNeutral);
    }

    test::ClientProgram& program(const std::string& name) { return *others.at(name); }

    // The visible pick-list row of the user; null while none shows.
    static std::shared_ptr<CreateConversationUserRow> rowOf(const CreateConversationViewController& pick,
                                                            const std::string& user) {
        for (const auto& cell : pick.tableContacts()->visibleCells())
            if (const auto row = std::dynamic_pointer_cast<CreateConversationUserRow>(cell);
                row && row->contactName == user)
                return row;
        return nullptr;
    }
    // Clicks on the users' rows of the pick list until each is ticked, each row then
    // showing and saying its tick; the list saved as the name; then a click on the
    // bar's button of the title key; false when a row or the button does not show.
    bool tickAndPress(const std::shared_ptr<CreateConversationViewController>& pick,
                      const std::vector<std::string>& users, const char* buttonKey, const std::string& saved) {
        const auto ticked = [&](const std::string& user) {
            for (const auto& entry : pick->contacts())
                if (entry->user()->name() == user) return entry->selected();
            return false;
        };
        for (const auto& user : users) {
            const bool done = clickUntil(
                [&]() -> std::optional<kit::Point> {
                    if (ticked(user)) return std::nullopt;
                    const auto row = rowOf(*pick, user);
                    return row ? centreOfShown(row) : std::nullopt;
                },
                [&] { return ticked(user); });
            if (!done) return false;
        }
        settle();
        for (const auto& user : users) {
            const auto row = rowOf(*pick, user);
            if (!row) return false;
            EXPECT_FALSE(row->imageCheck->hidden) << user;
            EXPECT_EQ(row->accessibilityLabel, user + ", " + SystemHelper::localize("label_selected"));
        }
        ui_->saveScreen(saved);
        return clickBarButtonTitled(*pick->navigationController()->navigationBar(), SystemHelper::localize(buttonKey));
    }
    // Recents from the menu and a click on its create button: the pick list, visible
    // with bob's and carol's rows; null when it does not show.
    std::shared_ptr<CreateConversationViewController> pickListByClicks() {
        if (!installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-conversation-recents-empty"))
            return nullptr;
        const auto stack = deck->rootViewController();
        const auto recents = std::dynamic_pointer_cast<RecentsViewController>(stack->topViewController());
        step("ann opens the pick list");
        std::shared_ptr<CreateConversationViewController> pick;
        const bool picking = clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (pick) return std::nullopt;
                const auto& button = recents->buttonAddConversation();
                return button->hidden ? std::nullopt : centreOfShown(button);
            },
            [&] {
                kit::Clock::advance(0.1);
                pick = std::dynamic_pointer_cast<CreateConversationViewController>(stack->topViewController());
                return pick && pick->isVisible() && rowOf(*pick, "bob") && rowOf(*pick, "carol");
            });
        EXPECT_TRUE(picking) << ui_->tree();
        if (!picking) return nullptr;
        settle();
        return pick;
    }
    // The talk screen on the new conversation, visible, once each of the members
    // joined it; null when it does not come.
    std::shared_ptr<TalkViewController> talkScreenOnceJoined(const std::vector<std::string>& members) {
        const auto stack = deck->rootViewController();
        std::shared_ptr<TalkViewController> talk;
        const bool talking = pumpUntil([&] {
            kit::Clock::advance(0.1);
            talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
            return talk && talk->isVisible() && std::dynamic_pointer_cast<Conversation>(talk->contact());
        });
        EXPECT_TRUE(talking) << ui_->tree();
        if (!talking) return nullptr;
        for (const auto& name : members)
            EXPECT_FALSE(whilePumping([&] { return program(name).wait("EVENT_CONVERSATION_JOINED"); }).is_null())
                << program(name).log();
        return talk;
    }
    // The pick list by clicks, bob and carol ticked and started: the talk screen on
    // the new conversation once both joined it.
    std::shared_ptr<TalkViewController> conversationMadeByClicks() {
        const auto pick = pickListByClicks();
        if (!pick) return nullptr;
        ui_->saveScreen("window-conversation-pick-list");
        step("ann ticks bob and carol and starts");
        EXPECT_TRUE(tickAndPress(pick, {"bob", "carol"}, "button_start", "window-conversation-picked")) << ui_->tree();
        return talkScreenOnceJoined({"bob", "carol"});
    }
    // On the recents, the conversation's row (saved as the name once it shows) clicked,
    // given again while nothing was pushed, until its talk screen is the visible one:
    // that screen; null when it does not come.
    std::shared_ptr<TalkViewController> talkScreenFromItsRow(const std::shared_ptr<Contact>& conversation,
                                                             const std::string& saved) {
        const auto stack = deck->rootViewController();
        const auto row = [&] { return centreOfText(conversation->displayName()); };
        if (!pumpUntil([&] { return Recents::hasEntry(conversation) && row().has_value(); })) return nullptr;
        settle();
        ui_->saveScreen(saved);
        step("ann opens the conversation from its row");
        std::shared_ptr<TalkViewController> talk;
        const bool opened = clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (std::dynamic_pointer_cast<TalkViewController>(stack->topViewController())) return std::nullopt;
                return row();
            },
            [&] {
                kit::Clock::advance(0.1);
                talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
                // A sign-in between may have brought the list's conversations anew.
                return talk && talk->isVisible() && talk->contact()->name() == conversation->name() &&
                       Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
            });
        return opened ? talk : nullptr;
    }
    // The talk screen's conversation online, its talk button enabled.
    bool onlineToTalk(const TalkViewController& talk) {
        return pumpUntil([&] {
            kit::Clock::advance(0.1);
            return talk.contact()->isOnline() && talk.layout()->buttonPressToTalk->enabled;
        });
    }

    // The talk screen's tools button clicked until the conversation menu has slid
    // down whole with the row of the text.
    bool conversationMenuShowing(const TalkViewController& talk, const std::string& row) {
        const auto& menu = talk.layout()->viewModeratorSelections;
        return clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (menu->visible() || talk.conversationMenuBusy()) return std::nullopt;
                return centreOfShown(talk.layout()->buttonTools);
            },
            [&] {
                kit::Clock::advance(0.1);
                return menu->visible() && menu->frame().y() == 0 && !talk.conversationMenuBusy() &&
                       centreOfText(row).has_value();
            });
    }

    std::map<std::string, std::unique_ptr<test::ClientProgram>> others;
    std::shared_ptr<Slydeck> deck;
};

TEST_F(WindowConversationTest, AConversationMadeInTheRecentsShowsThereAndItsTalkReachesBothMembers) {
    auto talk = conversationMadeByClicks();
    ASSERT_NE(talk, nullptr);
    const auto conversation = std::dynamic_pointer_cast<Conversation>(talk->contact());
    const std::string title = conversation->displayName();
    EXPECT_EQ(title, "bob, carol");

    // Back on the recents, the conversation has its row, which opens its talk screen.
    step("ann goes back to the recents");
    const auto stack = deck->rootViewController();
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != talk) return std::nullopt;
            return centreOfShown(ui_->findByIdentifier("button_back"));
        },
        [&] {
            kit::Clock::advance(0.1);
            return std::dynamic_pointer_cast<RecentsViewController>(stack->topViewController()) &&
                   Tovik::getVisibleScreen() == RecentsViewController::kScreenCode;
        }))
        << ui_->tree();
    talk = talkScreenFromItsRow(conversation, "window-conversation-in-recents");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    ASSERT_TRUE(onlineToTalk(*talk)) << ui_->tree();
    settle();
    ui_->saveScreen("window-conversation-talk-screen");

    // The talk button held down: bob and carol hear her.
    step("ann holds the talk button");
    moveTo(centreOf(talk->layout()->buttonPressToTalk));
    pumpUntil([] { return false; }, 0.05);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XFlush(display_);
    for (const char* name : {"bob", "carol"})
        EXPECT_TRUE(holdsWhilePumping([&] {
            return program(name).log().find("[QC] Incoming message begins:") != std::string::npos;
        })) << name << " hears ann\n"
            << program(name).log();
    ui_->saveScreen("window-conversation-talking");
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    settle();
}

// The conversation's talk screen shows its members' pictures put together, not the
// channels' placeholder: its status names them to the client.
TEST_F(WindowConversationTest, AConversationsTalkScreenShowsItsMembersPicturesTogether) {
    const auto talk = conversationMadeByClicks();
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(onlineToTalk(*talk)) << ui_->tree();
    const auto& picture = talk->layout()->imageProfile;
    const bool grouped = pumpUntil([&] {
        kit::Clock::advance(0.1);
        return picture->image && picture->image->name() != "ChannelPlaceholder.png";
    }, 10);
    settle();
    ui_->saveScreen("window-conversation-group-picture");
    EXPECT_TRUE(grouped) << "the picture is " << (picture->image ? picture->image->name() : "none");
}

TEST_F(WindowConversationTest, AddPeopleInTheConversationMenuBringsDaveIn) {
    const auto talk = conversationMadeByClicks();
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(onlineToTalk(*talk)) << ui_->tree();
    const auto conversation = std::dynamic_pointer_cast<Conversation>(talk->contact());
    const auto stack = deck->rootViewController();

    step("ann opens the conversation menu");
    const auto addPeople = SystemHelper::localize("add_people");
    ASSERT_TRUE(conversationMenuShowing(*talk, addPeople)) << ui_->tree();
    settle();
    ui_->saveScreen("window-conversation-menu");

    step("ann chooses Add people");
    std::shared_ptr<CreateConversationViewController> pick;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != talk) return std::nullopt;
            return centreOfText(addPeople);
        },
        [&] {
            kit::Clock::advance(0.1);
            pick = std::dynamic_pointer_cast<CreateConversationViewController>(stack->topViewController());
            return pick && pick->isVisible() && rowOf(*pick, "dave");
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-conversation-add-people");
    // The members are not offered again.
    EXPECT_EQ(pick->tableContacts()->numberOfRowsInSection(0), 1) << ui_->tree();

    step("ann ticks dave and adds him");
    ASSERT_TRUE(tickAndPress(pick, {"dave"}, "button_add", "window-conversation-dave-picked")) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == talk && talk->isVisible();
    })) << ui_->tree();
    EXPECT_FALSE(whilePumping([&] { return program("dave").wait("EVENT_CONVERSATION_JOINED"); }).is_null())
        << program("dave").log();
    EXPECT_TRUE(pumpUntil([&] { return conversation->isUserSubscribed("dave"); })) << ui_->tree();
    settle();
    ui_->saveScreen("window-conversation-dave-added");
}

TEST_F(WindowConversationTest, ThePowerButtonTakesTheConversationOffAndOnAgainEachTimeEndingItsSpinner) {
    const auto talk = conversationMadeByClicks();
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(onlineToTalk(*talk)) << ui_->tree();
    const auto conversation = talk->contact();
    // The bar's power button that the label names, once no spinner stands in its place.
    const auto powerButton = [&](const char* labelKey) { return ui_->findByLabel(SystemHelper::localize(labelKey)); };
    const struct {
        const char* step;
        const char* clicked;
        const char* after;
        bool online;
        const char* saved;
    } switches[] = {
        {"ann switches the conversation off", "menu_disconnect_channel", "menu_connect_channel", false,
         "window-conversation-switched-off"},
        {"ann switches it on again", "menu_connect_channel", "menu_disconnect_channel", true,
         "window-conversation-switched-on"},
    };
    for (const auto& power : switches) {
        step(power.step);
        ASSERT_TRUE(clickUntil(
            [&]() -> std::optional<kit::Point> {
                const auto button = powerButton(power.clicked);
                return button && conversation->isOnline() != power.online ? centreOfShown(button) : std::nullopt;
            },
            [&] {
                kit::Clock::advance(0.1);
                return conversation->isOnline() == power.online && powerButton(power.after) != nullptr;
            }))
            << power.step << "\n" << ui_->tree();
        settle();
        ui_->saveScreen(power.saved);
    }
    EXPECT_TRUE(talk->layout()->buttonPressToTalk->enabled) << ui_->tree();
}

// A conversation on before the menu's Status Offline, then Available, is on again
// after them by itself: its row in the recents opens its talk screen online, its
// talk button enabled, as the network tells a member the conversations he connected
// at each sign-in of his.
TEST_F(WindowConversationTest, AConversationOnBeforeStatusOfflineThenAvailableIsOnAgainAfterThem) {
    auto talk = conversationMadeByClicks();
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(onlineToTalk(*talk)) << ui_->tree();
    const auto conversation = talk->contact();

    step("ann chooses Offline");
    chooseStatusInTheMenu(deck, "status_offline");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([&] {
        const auto& hub = Tovik::getClient();
        return !hub->signedIn() && !hub->signingIn() && !hub->signingOut() && !conversation->isOnline();
    })) << ui_->tree();
    step("ann chooses Available");
    chooseStatusInTheMenu(deck, "status_available");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
        << ui_->tree();

    step("ann opens the recents");
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-conversation-recents-again"));
    talk = talkScreenFromItsRow(conversation, "window-conversation-in-recents-again");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    EXPECT_TRUE(onlineToTalk(*talk)) << "still disconnected\n" << ui_->tree();
    settle();
    ui_->saveScreen("window-conversation-on-again");
}

// dave runs an older client, as the network relays his status: picked with bob, the
// pick list's button continues to the notice that he must update, listing him
// ticked; its start makes the conversation with both and sends dave the text alert.
TEST_F(WindowConversationTest, AnOlderClientPickedForAConversationBringsTheUpdateNoticeAndItsAlert) {
    step("dave's status reaches ann as an older client's");
    ui_->network()->presence().setWithheldFeatures("dave", ContactFeatureConversations);
    ASSERT_TRUE(whilePumping([&] { return test::ok(program("dave").send({{"op", "status"}, {"status", 2}})); }))
        << program("dave").log();
    ASSERT_TRUE(pumpUntil([] {
        const auto dave = Tovik::getContactList()->getUser("dave");
        return dave && dave->status() == ContactStatusBusy && !(dave->featureFlags() & ContactFeatureConversations);
    }));
    const auto pick = pickListByClicks();
    ASSERT_NE(pick, nullptr);
    step("ann ticks bob and dave and continues");
    ASSERT_TRUE(tickAndPress(pick, {"bob", "dave"}, "button_continue", "window-conversation-picked-older-client"))
        << ui_->tree();
    const auto stack = deck->rootViewController();
    std::shared_ptr<UpdateForConversationsViewController> notice;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        notice = std::dynamic_pointer_cast<UpdateForConversationsViewController>(stack->topViewController());
        return notice && notice->isVisible();
    })) << ui_->tree();
    ASSERT_EQ(notice->contactsToAlert().size(), 1u);
    EXPECT_EQ(notice->contactsToAlert().front()->user()->name(), "dave");
    EXPECT_TRUE(notice->contactsToAlert().front()->selected());
    settle();
    ui_->saveScreen("window-conversation-update-notice");

    step("ann starts the conversation from the notice");
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_start"))) << ui_->tree();
    const auto talk = talkScreenOnceJoined({"bob", "dave"});
    ASSERT_NE(talk, nullptr);
    const auto alert = whilePumping([&] { return program("dave").wait("EVENT_CALL_ALERT"); });
    ASSERT_FALSE(alert.is_null()) << program("dave").log();
    EXPECT_EQ(alert.value("text", ""), SystemHelper::localize("conversations_not_supported_alert")) << alert;
}

TEST_F(WindowConversationTest, SwitchedOffTheConversationMenuOffersLeaveWhoseYesLeavesIt) {
    const auto talk = conversationMadeByClicks();
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(onlineToTalk(*talk)) << ui_->tree();
    const auto conversation = talk->contact();
    const auto name = conversation->name().value_or("");

    step("ann switches the conversation off");
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            return conversation->isOnline() ? centreOfShown(ui_->findByLabel(
                                                  SystemHelper::localize("menu_disconnect_channel")))
                                            : std::nullopt;
        },
        [&] {
            kit::Clock::advance(0.1);
            return !conversation->isOnline();
        }))
        << ui_->tree();

    step("ann opens the conversation menu and chooses Leave");
    const auto leave = SystemHelper::localize("leave_conversation");
    ASSERT_TRUE(conversationMenuShowing(*talk, leave)) << ui_->tree();
    settle();
    ui_->saveScreen("window-conversation-menu-leave");
    const auto yes = SystemHelper::localize("button_yes");
    ASSERT_TRUE(clickUntil([&] { return centreOfText(yes) ? std::nullopt : centreOfText(leave); },
                           [&] { return centreOfText(yes).has_value(); }))
        << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfText(yes); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return !Recents::hasEntry(conversation) && !talk->isVisible();
                           }))
        << ui_->tree();
    // The network let her go: the conversation is off her list.
    EXPECT_TRUE(pumpUntil([&] { return Tovik::getContactList()->getChannel(name) == nullptr; })) << ui_->tree();
    ui_->saveScreen("window-conversation-left");
}

}  // namespace
}  // namespace tovik
