// The group conversation pick list and the update notice, signed in on the test
// network: who is offered, the ticks, the busy indicator on the manual clock, and
// what the hub is asked and the delegate told.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "testnet/ClientPresence.h"
#include "testnet/ContactPeer.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "contacts/ChannelUser.h"
#include "contacts/Conversation.h"
#include "foundation/Constants.h"
#include "foundation/NetworkAddress.h"
#include "hub/events/ChannelEvents.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/ProgressHud.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/CreateConversationUserRow.h"
#include "ui/contacts/CreateConversationViewController.h"
#include "ui/contacts/RecentsFixture.h"
#include "ui/contacts/UpdateForConversationsViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

// Tells what the pick list reported.
struct Opener : CreateConversationViewDelegate {
    // A null conversation is kept as an answer too, so a test can tell a reported failure (one
    // null entry) from silence (an empty vector).
    void createConversationViewController(CreateConversationViewController&,
                                          const std::shared_ptr<Conversation>& conversation) override {
        answers.push_back(conversation);
    }
    std::vector<std::shared_ptr<Conversation>> answers;
};

class CreateConversation : public test::RecentsFixture {
protected:
    // alice is the signed-in account, echo the echo user and news a channel by its type 1; the
    // other five are ordinary users, whom SetUp puts into different states.
    static constexpr const char* kContacts =
        R"({"clts":5,"contact_list":[{"name":"alice"},{"name":"bob"},{"name":"carol"},{"name":"dave"},)"
        R"({"name":"echo"},{"name":"erin"},{"name":"frank"},{"name":"news","type":1}]})";

    explicit CreateConversation(bool enterprise = false) : RecentsFixture(enterprise) {}

    // Signing in comes first because user() finds the contacts that the list brought. The
    // assertion guards the dereference on the next line, and frank is left out of the loop on
    // purpose so that he stays offline.
    void SetUp() override {
        signIn(kContacts);
        // bob and carol take part in conversations, dave does not; erin waits for
        // authorization and frank is offline.
        for (const char* name : {"alice", "bob", "carol", "dave", "echo", "erin"}) {
            ASSERT_NE(user(name), nullptr) << name;
            user(name)->setStatus(ContactStatusOnline);
        }
        for (const char* name : {"bob", "carol"}) user(name)->setFeatureFlags(ContactFeatureConversations);
        user("erin")->setAwaitingAuthorization(true);
    }
    // The pick list is pushed above a plain root screen, so that going back has somewhere to land.
    // The delegate is set before the push, so it is in place from the moment the screen appears.
    // Anything the screen should find on opening, such as a conversation in the list, has to be
    // set up before this call.
    void open(std::shared_ptr<CreateConversationViewController> screen) {
        create = std::move(screen);
        create->setDelegate(opener);
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
        ui->setRootViewController(navigation);
        ui->pump();
        navigation->pushViewController(create, false);
        ui->pump();
    }
    // Gives the names in the order of the list, so comparing with a vector checks the order as
    // well. A user without a name shows up as an empty string instead of dropping out.
    std::vector<std::string> offered() const {
        std::vector<std::string> found;
        for (const auto& entry : create->contacts()) found.push_back(entry->user()->name().value_or(""));
        return found;
    }
    // Finds the user in the flat contact list, turns the index into a table path and calls the
    // selection handler directly. The handler may refuse the row, so a test that needs the tick
    // has to check selected() itself.
    void tick(const std::string& name) {
        const auto& entries = create->contacts();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i]->user()->name() != name) continue;
            // A negative separator means one section. Otherwise it is the index of the first
            // contact in section 1: with separator 3, the contact at index 3 is row 0 of section
            // 1, while index 2 stays row 2 of section 0.
            const int64_t separator = create->separator();
            const kit::ui::IndexPath path = separator >= 0 && static_cast<int64_t>(i) >= separator
                                                ? kit::ui::IndexPath{1, static_cast<int64_t>(i) - separator}
                                                : kit::ui::IndexPath{0, static_cast<int64_t>(i)};
            create->didSelectRowAtIndexPath(*create->tableContacts(), path);
            ui->pump();
            return;
        }
        ADD_FAILURE() << name << " is not offered";
    }
    // Reads the button of whatever screen is on top, so once the notice is pushed this is the
    // notice's button. The result is null when the screen shows none.
    std::shared_ptr<kit::ui::BarButtonItem> startButton() const {
        return navigation->topViewController()->navigationItem()->rightBarButtonItem();
    }
    // The comparisons are strict, so parts that merely touch do not overlap: a part from x 0 with
    // width 40 and one starting at x 40 pass.
    static bool overlap(const kit::Rect& a, const kit::Rect& b) {
        return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
               b.y() < a.y() + a.height();
    }
    // The row's shown parts lie inside it, clear of one another.
    void expectLaidOutInside(kit::ui::IndexPath path) const {
        const auto row = std::dynamic_pointer_cast<CreateConversationUserRow>(
            create->tableContacts()->cellForRowAtIndexPath(path));
        ASSERT_NE(row, nullptr);
        // Without this the frames could still be those from before the row's latest content was
        // laid out.
        row->layoutIfNeeded();
        const auto bounds = row->bounds();
        // The parts may sit in different parent views, so their bounds are brought into the row's
        // coordinates before they are compared with the row and with one another.
        const auto placed = [&](const std::shared_ptr<kit::ui::View>& part) {
            return part->convertRectToView(part->bounds(), row.get());
        };
        std::vector<kit::Rect> shown;
        for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{
                 row->imageView, row->textLabel, row->imageStatus, row->labelJobTitle}) {
            // A hidden part or a picture view without an image draws nothing to collide with, so
            // its frame is not checked.
            if (part->hidden || (part == row->imageView && row->imageView->image == nullptr)) continue;
            const auto rect = placed(part);
            EXPECT_GE(rect.x(), 0);
            EXPECT_GE(rect.y(), 0);
            EXPECT_LE(rect.x() + rect.width(), bounds.width());
            EXPECT_LE(rect.y() + rect.height(), bounds.height());
            // Comparing with the parts already placed covers each pair once; with four visible
            // parts that makes six comparisons.
            for (const auto& other : shown) EXPECT_FALSE(overlap(rect, other)) << "overlapping parts";
            shown.push_back(rect);
        }
    }
    // The busy flag alone is not enough, the indicator must also exist and be on screen. hud() is
    // tested before it is used because there may be none yet.
    static bool busyShows() {
        auto& app = TovikAppDelegate::sharedInstance();
        return app.hudBusy() && app.hud() && app.hud()->isShowing();
    }
    // Pumps until the busy indicator shows (or is gone): a timer that came due on
    // the clock reaches the main loop a moment later.
    bool showsWithin(bool shows) {
        // Pumps but does not advance, so waiting here adds nothing to the manual clock and the
        // half-second sums in the tests stay right. The result is false if the wanted state does
        // not come in time.
        return test::eventually([&] {
            ui->pump();
            return busyShows() == shows;
        }, 5.0);
    }
    // Plays the hub's part, so the test itself decides at which moment the conversation counts as
    // made.
    void created(const std::shared_ptr<Contact>& conversation) {
        hub()->sendEvent(Event::initWithType(EVENT_CONVERSATION_CREATED, conversation));
        ui->pump();
    }

    // The bodies of the requests with the command that reached the supernode so far.
    std::vector<nlohmann::json> sent(const std::string& command) const {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : ui->network()->supernode().requests()) {
            // With exceptions switched off, a body that is not JSON parses to a discarded value.
            // The is_object() check drops it, and must come first because value() throws on
            // anything but an object.
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_object() && body.value("command", "") == command) bodies.push_back(body);
        }
        return bodies;
    }
    // Waits for a request with the command whose body holds the text.
    bool sentWithin(const std::string& command, const std::string& text) {
        // Moves the clock by 0.1 s on each attempt, so timers due meanwhile will fire; do not use
        // it between steps whose timing matters. The text may stand anywhere in the body, as a key
        // or a value.
        return test::eventually([&] {
            ui->advance(0.1);
            for (const auto& body : sent(command))
                if (body.dump().find(text) != std::string::npos) return true;
            return false;
        }, 10.0);
    }

    // Held by the fixture, so the delegate outlives the screen's use of it whether or not the
    // screen keeps it alive.
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<CreateConversationViewController> create;
    std::shared_ptr<SafeNavigationController> navigation;
};

// dave is offered although he lacks the conversation feature: outside the enterprise client such a
// user can be ticked and is dealt with by the notice. With nobody ticked, the start button is
// there but disabled.
TEST_F(CreateConversation, OnlyOnlineAuthorizedOtherUsersAreOffered) {
    open(std::make_shared<CreateConversationViewController>());
    EXPECT_EQ(offered(), (std::vector<std::string>{"bob", "carol", "dave"}))
        << "not the account itself, the echo user, erin awaiting authorization, offline frank or a channel";
    EXPECT_FALSE(startButton()->enabled);
    EXPECT_EQ(startButton()->title, SystemHelper::localize("button_start"));
    expectLaidOutInside({0, 0});
    ui->saveScreen("create-conversation");
}

TEST_F(CreateConversation, AMembersAreLeftOutWhenAdding) {
    auto conversation = Conversation::initWithId("c-5", "", Conversation::Names{"bob"}, 2, "alice", 0);
    // Marks the member list as known, with bob in it, before the screen opens. The tests with c-7
    // and c-8 leave this out, and there the screen has to ask for the members first.
    conversation->setConnectedListValid(true);
    conversation->onlineUsers()->add(ChannelUser::initWithName("bob"));
    list()->addConversation(conversation, 1);
    open(CreateConversationViewController::initWithConversationId("c-5"));
    EXPECT_EQ(offered(), (std::vector<std::string>{"carol", "dave"}));
    tick("carol");
    // Adding to an existing conversation changes the button's title from start to add.
    EXPECT_EQ(startButton()->title, SystemHelper::localize("button_add"));
}

TEST_F(CreateConversation, TheUserOfTheTalkScreenIsTickedAtOnce) {
    // The capital letter is deliberate: the name given must find the contact carol regardless of
    // case. She is at index 1 of bob, carol, dave.
    open(CreateConversationViewController::initWithUsername("Carol"));
    ASSERT_EQ(offered().size(), 3u);
    EXPECT_TRUE(create->contacts()[1]->selected());
    EXPECT_TRUE(startButton()->enabled);
}

TEST_F(CreateConversation, EventOneTwentyThreeGivesNothingAndASecondAnswerIsIgnored) {
    open(std::make_shared<CreateConversationViewController>());
    tick("bob");
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_start")));
    EXPECT_TRUE(busyShows());
    // The failure is reported to the delegate as a null conversation and ends the wait, so the
    // indicator must go.
    hub()->sendEvent(Event::initWithType(EVENT_CONVERSATION_FAILED));
    ui->pump();
    // A success that comes after the failure finds the screen already finished. Without that rule
    // the delegate would get a second answer contradicting the first.
    created(Conversation::initWithId("c-1", "", Conversation::Names{"bob"}, 2, "alice", 0));
    ASSERT_EQ(opener->answers.size(), 1u);
    EXPECT_EQ(opener->answers.front(), nullptr);
    EXPECT_FALSE(busyShows());
}

TEST_F(CreateConversation, BackKeepsTheTicksAndTellsNobody) {
    open(std::make_shared<CreateConversationViewController>());
    // dave lacks the conversation feature, so ticking him turns start into continue, which leads
    // to the notice instead of asking the hub straight away.
    tick("dave");
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_continue")));
    ui->advance(1);
    const auto notice = std::dynamic_pointer_cast<UpdateForConversationsViewController>(navigation->topViewController());
    ASSERT_NE(notice, nullptr);
    notice->onBackPressed();
    ui->advance(1);
    EXPECT_EQ(navigation->topViewController(), create);
    // The pick list is the same object as before and still holds its state; index 2 is dave.
    EXPECT_TRUE(create->contacts()[2]->selected());
    create->onBackPressed();
    ui->advance(1);
    EXPECT_TRUE(opener->answers.empty());
}

TEST_F(CreateConversation, APictureOpensItsUsersProfileOnThePickListAndTheNotice) {
    open(std::make_shared<CreateConversationViewController>());
    tick("dave");
    const auto pictureOf = [](const kit::ui::TableView& table, kit::ui::IndexPath path) {
        const auto row = std::dynamic_pointer_cast<CreateConversationUserRow>(table.cellForRowAtIndexPath(path));
        return row ? row->buttonProfile : nullptr;
    };
    // Opens the profile from the picture, closes it and checks that the same screen is on top
    // again. A failed assertion leaves just this lambda, and the trace tells by name which of the
    // two calls failed.
    const auto openAndAnswer = [&](const std::shared_ptr<kit::ui::Button>& picture, const char* name) {
        SCOPED_TRACE(name);
        const auto screen = navigation->topViewController();
        ASSERT_TRUE(ui->tap(picture));
        ui->advance(1);
        const auto profile = std::dynamic_pointer_cast<UserProfileViewController>(navigation->topViewController());
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->contact(), user(name));
        EXPECT_TRUE(profile->slideMenuButtonHidden);
        // Answering closes the profile, and the second advanced afterwards lets the way back to
        // the earlier screen finish.
        profile->answer(0);
        ui->advance(1);
        EXPECT_EQ(navigation->topViewController(), screen);
    };
    // carol's picture is used while dave is the one ticked, which shows that the profile follows
    // the row and not the selection.
    openAndAnswer(pictureOf(*create->tableContacts(), {0, 1}), "carol");
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_continue")));
    ui->advance(1);
    const auto notice = std::dynamic_pointer_cast<UpdateForConversationsViewController>(navigation->topViewController());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(ui->barTitle(*navigation), notice->title) << "the notice's title in the bar";
    openAndAnswer(pictureOf(*notice->tableContacts(), {0, 0}), "dave");
    EXPECT_TRUE(opener->answers.empty()) << "a profile finishes neither screen";
}

class UpdateNotice : public CreateConversation {
protected:
    // dave is present on the network, reached through the supernode's pipe, and keeps
    // what comes for him.
    void SetUp() override {
        // The peer, its presence and its route have to stand before the base SetUp signs in, so
        // that the client can learn dave's location from the network.
        daveSide = ui->network()->voicePeer("dave");
        ASSERT_NE(daveSide, nullptr);
        ui->network()->presence().addPeer("dave", daveSide->location(20));
        ui->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({daveSide}));
        CreateConversation::SetUp();
        // An alert needs a location to go to. Without this wait a test could count no alerts
        // merely because dave was not yet reachable.
        ASSERT_TRUE(test::eventually([&] {
            ui->pump();
            return user("dave")->locations() && !user("dave")->locations()->empty();
        }, 10.0)) << "dave's presence";
        // Cleared after the presence has arrived, so that dave is unsupported whatever was set on
        // the way. noticeFor() depends on this for its continue button.
        user("dave")->setFeatureFlags(0);
    }
    // The alerts that reached dave.
    size_t alertsToDave() const {
        // Other requests may reach dave as well, so the command is compared; a request without a
        // readable body is passed over.
        size_t count = 0;
        for (const auto& request : daveSide->requests())
            if (request.body && request.body->value("command", "") == "alert") ++count;
        return count;
    }
    bool daveAlertedWithin() {
        return test::eventually([&] {
            ui->advance(0.1);
            return alertsToDave() > 0;
        }, 10.0);
    }
    std::shared_ptr<testnet::VoicePeer> daveSide;

    // Ticks the users and goes on to the notice.
    std::shared_ptr<UpdateForConversationsViewController> noticeFor(const std::vector<std::string>& names) {
        // The names must include an unsupported user, or the button would not say continue. The
        // result is null if the notice did not come up, so callers check it before use.
        open(std::make_shared<CreateConversationViewController>());
        for (const auto& name : names) tick(name);
        EXPECT_EQ(startButton()->title, SystemHelper::localize("button_continue"));
        create->onStartPressed();
        ui->advance(1);
        return std::dynamic_pointer_cast<UpdateForConversationsViewController>(navigation->topViewController());
    }
};

TEST_F(UpdateNotice, TheUnsupportedUserIsAlertedOnlyAfterTheConversationIsMade) {
    const auto notice = noticeFor({"bob", "carol", "dave"});
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(notice->contactsToAlert().size(), 1u);
    EXPECT_EQ(notice->contactsToAlert().front()->user()->name(), "dave");
    EXPECT_TRUE(notice->contactsToAlert().front()->selected());
    ui->saveScreen("conversation-update-notice");
    // Remembers the state instead of expecting no entry, so the later comparison tests just what
    // the alert changed.
    const auto before = Recents::hasEntry(user("dave"));
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_start")));
    EXPECT_TRUE(busyShows());
    ASSERT_TRUE(sentWithin("create_conversation", "dave"));
    const auto request = sent("create_conversation").back().dump();
    for (const char* name : {"bob", "carol"}) EXPECT_NE(request.find(name), std::string::npos) << request;
    // Two more seconds give an alert sent too early the time to arrive; checked at once, a count
    // of zero would prove little.
    ui->advance(2);
    EXPECT_EQ(alertsToDave(), 0u) << "no alert before the conversation is made";
    auto conversation = Conversation::initWithId("c-3", "", Conversation::Names{"bob", "carol", "dave"}, 4, "alice", 0);
    created(conversation);
    ASSERT_EQ(opener->answers.size(), 1u);
    EXPECT_EQ(opener->answers.front(), conversation);
    EXPECT_FALSE(busyShows());
    // This wait has to come before the recents are compared: as long as no alert has gone out,
    // unchanged recents would show nothing.
    EXPECT_TRUE(daveAlertedWithin());
    EXPECT_EQ(Recents::hasEntry(user("dave")), before) << "the alert skips the recents";
}

TEST_F(UpdateNotice, UntickingEveryoneStillCreatesAndAlertsNobody) {
    const auto notice = noticeFor({"bob", "dave"});
    ASSERT_NE(notice, nullptr);
    // The notice lists dave alone and starts with him ticked, so selecting row 0 takes the tick
    // away. That drops the alert but not his place in the conversation, as the request still names
    // him.
    notice->didSelectRowAtIndexPath(*notice->tableContacts(), {0, 0});
    EXPECT_FALSE(notice->contactsToAlert().front()->selected());
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_start")));
    ASSERT_TRUE(sentWithin("create_conversation", "dave"));
    created(Conversation::initWithId("c-4", "", Conversation::Names{"bob", "dave"}, 3, "alice", 0));
    created(Conversation::initWithId("c-5", "", Conversation::Names{"bob", "dave"}, 3, "alice", 0));
    ASSERT_EQ(opener->answers.size(), 1u) << "a second creation event is ignored";
    // Leaves time for an unwanted alert to reach dave before the count is taken.
    ui->advance(2);
    EXPECT_EQ(alertsToDave(), 0u);
}

TEST_F(CreateConversation, MembersThatArriveInTimeShowNoBusyIndicator) {
    auto conversation = Conversation::initWithId("c-7", "", Conversation::Names{"bob"}, 2, "alice", 0);
    list()->addConversation(conversation, 1);
    open(CreateConversationViewController::initWithConversationId("c-7"));
    // The answer may already be in while the screen was pumped on.
    if (create->loadingUsers()) {
        EXPECT_TRUE(create->contacts().empty()) << "no list before the members are known";
    }
    // The network answers (the members or error 26) before the half second is over.
    ASSERT_TRUE(test::eventually([&] {
        ui->pump();
        return !create->loadingUsers();
    }, 10.0));
    // Goes past the moment at which the indicator would have come up, so a delay timer left
    // running after the members arrived would be caught here.
    ui->advance(CreateConversationViewController::kBusyDelaySeconds + 0.1);
    EXPECT_FALSE(busyShows());
    EXPECT_FALSE(offered().empty());
}

TEST_F(CreateConversation, LateMembersShowTheBusyIndicatorAfterHalfASecondForHalfASecondAtLeast) {
    // The conversation is served from a location reached through the supernode's
    // pipe that keeps silent: the members come when the test hands them over.
    const auto location = std::make_shared<testnet::ContactPeer>("c-8");
    ASSERT_TRUE(location->start());
    // With no answer from the location, loading can end just when the test sends the members
    // itself, which makes the times below exact.
    location->setBehaviour(testnet::ContactPeer::Behaviour::Nothing);
    const int answerer = ui->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    auto conversation = Conversation::initWithId("c-8", "", Conversation::Names{"bob"}, 2, "alice", 0);
    auto addresses = std::make_shared<Contact::AddressQueue>();
    addresses->add(std::make_shared<NetworkAddress>(location->location(20)));
    // The address must be set before the screen opens, since the question for the members goes to
    // the conversation's location.
    conversation->setLocations(addresses);
    list()->addConversation(conversation, 1);
    open(CreateConversationViewController::initWithConversationId("c-8"));
    // Waits without moving the clock, so the 0.4 s that follow still count from the opening of the
    // screen.
    ASSERT_TRUE(test::eventually([&] { return !location->requests().empty(); }));
    ui->advance(0.4);
    ASSERT_TRUE(create->loadingUsers());
    EXPECT_FALSE(busyShows()) << "not within the first half second";
    // The clock now stands at 0.6 s, past the 0.5 s delay, so the indicator comes up as due at 0.5
    // s.
    ui->advance(0.2);
    EXPECT_TRUE(showsWithin(true));
    ui->advance(0.2);
    hub()->sendEvent(ChannelUsersEvent::initWithChannel(conversation, true, true));
    ui->pump();
    EXPECT_FALSE(create->loadingUsers());
    EXPECT_FALSE(offered().empty());
    EXPECT_TRUE(busyShows()) << "shown for 0.3 s only";
    // The members came at 0.8 s, when the indicator had been up for 0.3 s. It must stay until 1.0
    // s; the clock is now at 1.1 s, so it has to be gone.
    ui->advance(0.3);
    EXPECT_TRUE(showsWithin(false));
    // The unanswered question runs out before the network goes.
    ui->advance(Constants::toChannelTimeout() + 1);
    // The route goes before the peer is stopped, so the supernode no longer passes requests to a
    // peer that is down.
    ui->network()->supernode().removeRequestAnswerer(answerer);
    location->stop();
}

class CreateConversationEnterprise : public CreateConversation {
protected:
    CreateConversationEnterprise() : CreateConversation(true) {}
};

TEST_F(CreateConversationEnterprise, UnsupportedUsersAreListedApartAndCannotBeTicked) {
    // Makes three supported users (bob, carol, dave) and two without the feature (erin, frank),
    // both online and authorized so that they are listed at all. The separator is therefore 3, and
    // erin is row 0 of section 1.
    user("dave")->setFeatureFlags(ContactFeatureConversations);
    user("erin")->setAwaitingAuthorization(false);
    user("frank")->setStatus(ContactStatusOnline);
    // Gives one row a job title, so the layout check further down covers rows with and without
    // that label.
    user("bob")->setJobTitle("Dispatcher");
    open(CreateConversationViewController::initWithUsername("erin"));
    EXPECT_EQ(create->separator(), 3);
    const auto& table = *create->tableContacts();
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(table.numberOfRowsInSection(1), 2);
    EXPECT_EQ(table.rectForHeaderInSection(1).height(), CreateConversationViewController::kHeaderHeight);
    EXPECT_FALSE(create->contacts()[3]->selected()) << "an unsupported pre-set user stays unticked";
    EXPECT_FALSE(startButton()->enabled);
    // Tries by selection what the pre-set name did not achieve; index 3 becomes row 0 of section
    // 1, and the handler must refuse it.
    tick("erin");
    EXPECT_FALSE(create->contacts()[3]->selected());
    const auto row = std::dynamic_pointer_cast<CreateConversationUserRow>(table.cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->checked());
    for (int64_t i = 0; i < 3; ++i) expectLaidOutInside({0, i});
    ui->saveScreen("create-conversation-enterprise");
}

TEST_F(CreateConversationEnterprise, NobodySupportedShowsTheEmptyLabel) {
    // bob and carol were the two with the feature, so now nobody has it. Then the table gives way
    // to the label, and the start button is missing altogether, not just disabled.
    for (const char* name : {"bob", "carol"}) user(name)->setFeatureFlags(0);
    open(std::make_shared<CreateConversationViewController>());
    EXPECT_TRUE(create->tableContacts()->hidden);
    EXPECT_FALSE(create->noContactsLabel()->hidden);
    EXPECT_EQ(create->noContactsLabel()->text, SystemHelper::localize("conversation_no_contacts"));
    EXPECT_EQ(startButton(), nullptr);
}

}  // namespace
}  // namespace tovik
