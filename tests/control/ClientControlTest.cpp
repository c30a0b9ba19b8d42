// The client's ops on the control, against a hub of this process: each op's reply,
// the events written as lines and the waits that take them.
#include "control/ClientControl.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "control/ControlEventJson.h"
#include "control/ControlInput.h"
#include "foundation/StringHelper.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/SessionEvents.h"
#include "kit/audio/AudioDevice.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "foundation/PersistentStorageImpl.h"
#include "history/History.h"

#include "drivers/SourceFolders.h"
#include "kit/net/Reachability.h"
#include "support/Eventually.h"
#include "support/LargePictures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {
namespace {

// Each request goes through the control's reader, and both replies and event lines end up in
// lines_ in the order they were written. Tests therefore compare whole vectors where no event may
// come, and look at front() where events may follow the reply.
class ClientControlTest : public ::testing::Test {
protected:
    // The lines written for the request and for the events it brought.
    std::vector<nlohmann::json> send(const nlohmann::json& request) {
        // A reply written later than the main loop's next idle moment is not in the result; a test
        // that expects one has to keep calling take() until it is there.
        control_.reader().handle(request.dump(), writer());
        return take();
    }
    std::vector<nlohmann::json> take() {
        // The loop runs before the lock is taken: work on it may call the writer, which locks the
        // same mutex, and a std::mutex locked twice by one thread would hang.
        kit::RunLoop::main()->runUntilIdle();
        std::lock_guard lock(linesMutex_);
        auto lines = std::move(lines_);
        // A vector that was moved from is valid but its content is unspecified, so it is emptied
        // explicitly for the next take.
        lines_.clear();
        return lines;
    }
    // Replies may come from the hub's queues.
    ControlReply::Writer writer() {
        // Parsing here makes each line prove that it is complete JSON by itself; a malformed one
        // throws instead of being stored.
        return [this](const std::string& line) {
            std::lock_guard lock(linesMutex_);
            lines_.push_back(nlohmann::json::parse(line));
        };
    }
    // Extra members go in "fields". Comparisons with the result are exact, so a reply with one
    // member more or less than expected does not pass.
    static nlohmann::json ok(int id, nlohmann::json fields = nlohmann::json::object()) {
        fields["id"] = id;
        fields["ok"] = true;
        return fields;
    }
    static nlohmann::json error(int id, const std::string& text) {
        return {{"id", id}, {"ok", false}, {"error", text}};
    }
    // Signed in as far as the control can tell, once the command thread, which
    // starts signed out, runs.
    void signIn() {
        hub_->start();
        ASSERT_TRUE(test::eventually([&] { return hub_->running(); }));
        hub_->setSignedIn(true);
    }

    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>("device");
    std::mutex linesMutex_;
    std::vector<nlohmann::json> lines_;
    // Counts the calls of the control's quit callback, so tests can tell one quit from none.
    int quits_ = 0;
    // The control's input, for the cases that read lines as the program does.
    std::unique_ptr<ControlInput> input_;
    // Declared last because members are built in order and destroyed in reverse: the hub, the
    // mutex and the lines exist before the control can write, and stay until it is gone. The quit
    // callback also ends the waits still open on the input, if the test has made one.
    ClientControl control_{hub_, writer(), [this] {
                               ++quits_;
                               if (input_) input_->endOpen("ended by quit");
                           }};
};

TEST_F(ClientControlTest, OpsWithBadMembersGetTheirErrorAndChangeNothing) {
    // Without this, ops such as "status" would be refused for being signed out, and the check of
    // their members would not show.
    signIn();
    struct Case {
        nlohmann::json request;
        std::string error;
    };
    // The values lie just past the limits where there are limits: status 0 and 5 around 1 to 4,
    // and a shift of 4e8 seconds, which is about 12.7 years against the ten allowed. Others have
    // the wrong type, such as "17" for an error code or 1 for a true or false.
    const std::vector<Case> cases = {
        {{{"op", "register"}, {"username", "ann"}}, "\"username\" and \"password\" must be texts"},
        {{{"op", "register"}, {"username", "ann"}, {"password", 5}}, "\"username\" and \"password\" must be texts"},
        {{{"op", "status"}, {"status", 0}}, "\"status\" must be 1 to 4"},
        {{{"op", "status"}, {"status", 5}}, "\"status\" must be 1 to 4"},
        {{{"op", "status"}, {"status", "busy"}}, "\"status\" must be 1 to 4"},
        {{{"op", "customstatus"}}, "\"text\" must be a text, not empty"},
        {{{"op", "customstatus"}, {"text", ""}}, "\"text\" must be a text, not empty"},
        {{{"op", "wait"}}, "\"event\" must name an event type"},
        {{{"op", "wait"}, {"event", "EVENT_NO_SUCH"}}, "\"event\" must name an event type"},
        {{{"op", "wait"}, {"event", -1}}, "\"event\" must name an event type"},
        {{{"op", "wait"}, {"event", 1}, {"errorCode", "17"}}, "\"errorCode\" must be an integer"},
        {{{"op", "advance"}, {"seconds", 1}}, "the clock is not manual (start with --manual-clock)"},
        {{{"op", "clock"}}, "\"shift\" must be seconds within ten years either way"},
        {{{"op", "clock"}, {"shift", 4e8}}, "\"shift\" must be seconds within ten years either way"},
        {{{"op", "clock"}, {"shift", "1d"}}, "\"shift\" must be seconds within ten years either way"},
        {{{"op", "signin"}, {"username", "ann"}}, "\"username\" and \"password\" go together, both texts"},
        {{{"op", "signin"}, {"password", "pw"}}, "\"username\" and \"password\" go together, both texts"},
        {{{"op", "softsignout"}, {"reconnecting", 1}}, "\"reconnecting\" must be true or false"},
        // The picture has a name of its own: the request's "id" is not it.
        {{{"op", "review"}, {"approve", true}},
         "\"picture\" must name a picture (\"id\" is the request's own, given back in its reply)"},
        {{{"op", "review"}, {"picture", "pic1"}}, "\"approve\" must be true or false"},
    };
    int id = 0;
    // Taken by value, since the request gets its id added below while the table stays const.
    for (auto c : cases) {
        SCOPED_TRACE(c.request.dump());
        c.request["id"] = ++id;
        // The whole list is compared, so a refused op may bring no event line either.
        EXPECT_EQ(send(c.request), std::vector<nlohmann::json>{error(id, c.error)});
    }
    // The status is still the initial 1, no quit was called and no account was stored by the
    // half-filled sign-ins.
    EXPECT_EQ(hub_->getOnlineStatus(), 1);
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(AccountManager::count(), 0u);
}

// Signed out, no op that only the service can carry out answers ok: each is
// refused with the reason and changes nothing, also with members that are fine.
TEST_F(ClientControlTest, OpsThatNeedTheServiceAreRefusedWhileSignedOut) {
    // The contacts named by the talk, alert and channel requests are listed and the picture is a
    // fixture, so that a refusal for an unknown target or a bad file cannot stand in for the one
    // expected here. Only carl is left out, as the requests would add him.
    hub_->getContactList()->add(User::initWithName("bob"));
    hub_->getContactList()->add(Channel::initWithName("news"));
    const std::string picture = test::fixturesFolder().string() + "/media/pictures/grey.png";
    const std::vector<nlohmann::json> requests = {
        {{"op", "status"}, {"status", 2}},
        {{"op", "customstatus"}, {"text", "at lunch"}},
        {{"op", "add"}, {"username", "carl"}},
        {{"op", "block"}, {"username", "carl"}},
        {{"op", "unblock"}, {"username", "carl"}},
        {{"op", "channeladd"}, {"channel", "sport"}},
        {{"op", "channelconnect"}, {"channel", "news"}},
        {{"op", "channelsearch"}, {"text", "sp"}},
        {{"op", "channeldisconnect"}, {"channel", "news"}},
        {{"op", "conversationcreate"}, {"users", {"bob"}}},
        {{"op", "conversationrename"}, {"conversation", "c##4"}, {"name", "x"}},
        {{"op", "url"}, {"url", "tovik://add?user=carl"}},
        {{"op", "alert"}, {"user", "bob"}, {"text", "hi"}},
        {{"op", "alert"}, {"channel", "news"}, {"text", "hi"}},
        {{"op", "location"}, {"user", "bob"}},
        {{"op", "alertlevel"}, {"channel", "news"}},
        {{"op", "picture"}, {"user", "bob"}, {"file", picture}},
        {{"op", "review"}, {"picture", "pic1"}, {"approve", true}},
        {{"op", "accept"}, {"username", "carl"}},
        {{"op", "talk"}, {"user", "bob"}},
    };
    int id = 0;
    for (auto request : requests) {
        SCOPED_TRACE(request.dump());
        request["id"] = ++id;
        // One text for every op in the table: a new op that needs the service belongs in the table
        // and has to answer the same.
        EXPECT_EQ(send(request), std::vector<nlohmann::json>{error(id, "not signed in: sign in first")});
    }
    EXPECT_EQ(hub_->getOnlineStatus(), 1);
    EXPECT_EQ(hub_->getCustomStatusText(), "");
    // Neither "add", nor "accept", nor the url that adds a user has put carl on the list.
    EXPECT_EQ(hub_->getContactList()->getUser("carl"), nullptr);
}

// A talk to a user whose presence has not come would send nothing: it is refused
// until the presence is there, then answered once the engine has taken it up.
TEST_F(ClientControlTest, TalkWaitsForTheUsersPresenceAndAnswersOnceTheMessageBegan) {
    signIn();
    hub_->makeClientQueue();
    const auto bob = User::initWithName("bob");
    hub_->getContactList()->add(bob);
    // Bob is listed but has no status yet, so the refusal is about his presence and not about an
    // unknown user.
    EXPECT_EQ(send({{"id", 1}, {"op", "talk"}, {"user", "bob"}}),
              std::vector<nlohmann::json>{
                  error(1, "no presence of bob has come yet: talk once EVENT_CONTACTS_CHANGED names him")});

    bob->setStatus(ContactStatusOnline);
    // ~0 sets every bit, so the talk does not hang on which codecs bob is said to have.
    bob->setCodecs(~0);
    // Handed to the reader directly, not through send(): the reply is due only once the message
    // has begun, which can be after the loop first falls idle.
    control_.reader().handle(nlohmann::json{{"id", 2}, {"op", "talk"}, {"user", "bob"}}.dump(), writer());
    std::vector<nlohmann::json> replies;
    ASSERT_TRUE(kit::RunLoop::main()->runUntil(
        [&] {
            // Event lines carry no "id" and are dropped here; the lines with one are replies. The
            // condition is asked repeatedly, so replies gathers them over several takes.
            for (auto& line : take())
                if (line.contains("id")) replies.push_back(std::move(line));
            return !replies.empty();
        },
        5.0));
    EXPECT_EQ(replies, std::vector<nlohmann::json>{ok(2, {{"contact", "bob"}})});
    // The message from the request before is still under way, so a second talk is refused even
    // though bob is now reachable.
    EXPECT_EQ(send({{"id", 3}, {"op", "talk"}, {"user", "bob"}}).front(),
              error(3, "a message is being sent: release it first"));
    // The default is false, so a state reply without "sending" fails the check as well.
    EXPECT_TRUE(send({{"id", 4}, {"op", "state"}}).front().value("sending", false))
        << "the state tells a message under way";
    // Release succeeds only while a message is being sent, so this also shows that the refused
    // second talk left the first one running.
    EXPECT_EQ(send({{"id", 5}, {"op", "release"}}).front(), ok(5));
}

TEST_F(ClientControlTest, SignInStoresTheAccountUnderThePasswordsHashAloneAndQueuesItsSignIn) {
    // Written on the command thread.
    std::mutex mutex;
    std::vector<std::string> queued;
    // Handlers under both command ids write down what reaches the command thread, with " soft"
    // added for a soft sign-out. The id is captured by value because the loop variable is gone
    // when the handler runs.
    for (int id : {InternalCommandId::SIGN_IN, InternalCommandId::SIGN_OUT})
        hub_->commandDispatchTable().add(id, [&, id](TovikClient&, const CommandValue& data) {
            std::lock_guard lock(mutex);
            queued.push_back(std::to_string(id) + (data["soft"].asBool() ? " soft" : ""));
        });
    // Name and password are padded with blanks. Finding the account under "ann" with the hash of
    // "pw-secret" shows that both are trimmed before they are stored or hashed.
    EXPECT_EQ(send({{"id", 1}, {"op", "signin"}, {"username", " ann "}, {"password", " pw-secret "}}).front(), ok(1));
    const auto stored = AccountManager::getAccount("ann", "");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->password(), StringHelper::md5hex("pw-secret"));
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "ann");
    // Once more with a new password: the same stored account takes its hash.
    EXPECT_EQ(send({{"id", 2}, {"op", "signin"}, {"username", "ann"}, {"password", "other"}}).front(), ok(2));
    // A count of 1 tells an update from a second account under the same name, which the look-up by
    // name alone would not.
    EXPECT_EQ(AccountManager::count(), 1u);
    EXPECT_EQ(AccountManager::getAccount("ann", "")->password(), StringHelper::md5hex("other"));
    EXPECT_EQ(send({{"id", 3}, {"op", "softsignout"}}).front(), ok(3));
    EXPECT_EQ(send({{"id", 4}, {"op", "signout"}}).front(), ok(4));
    EXPECT_EQ(send({{"id", 5}, {"op", "cancel"}}).front(), ok(5));
    // An empty password is the hub's to refuse, and is not stored.
    const auto refused = send({{"id", 6}, {"op", "signin"}, {"username", "cy"}, {"password", ""}});
    // The op itself is accepted, so there are two lines: the ok reply first, then the hub's error
    // event.
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0], ok(6));
    EXPECT_EQ(refused[1].value("errorCode", 0), CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(AccountManager::getAccount("cy", ""), nullptr);
    // The hard sign-out comes last; the second sign-in may have joined the first in the queue.
    const std::string hard = std::to_string(InternalCommandId::SIGN_OUT);
    // The handlers run on another thread, so the test waits for the last entry it expects. A soft
    // sign-out does not end the wait, as its text has the suffix.
    ASSERT_TRUE(kit::RunLoop::main()->runUntil([&] {
        std::lock_guard lock(mutex);
        return !queued.empty() && queued.back() == hard;
    }));
    std::lock_guard lock(mutex);
    // The queue reads sign-in, perhaps sign-in again, soft sign-out, hard sign-out. Looking at the
    // first entry and the one before the last holds in both cases, where fixed positions would
    // not.
    EXPECT_EQ(queued.front(), std::to_string(InternalCommandId::SIGN_IN));
    EXPECT_EQ(queued[queued.size() - 2], hard + " soft");
    // Nothing this process stored holds the password in the clear.
    for (const auto& file : std::filesystem::recursive_directory_iterator(std::getenv("TOVIK_HOME"))) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        // Iterators over the stream buffer take every byte, blanks and line ends included, so the
        // search also covers files that are not text.
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find("pw-secret"), std::string::npos) << file.path();
    }
}

TEST_F(ClientControlTest, StatusAndCustomStatusReachTheHubAndStateReportsThem) {
    // "status" and "customstatus" are refused while signed out, and the state below has to report
    // "signedIn" as true.
    signIn();
    auto lines = send({{"id", 1}, {"op", "status"}, {"status", 2}});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), ok(1));
    // The reply comes before the event that the change brings; at() throws if no second line was
    // written.
    EXPECT_EQ(lines.at(1).value("event", ""), "EVENT_ONLINE_STATUS_CHANGED");
    EXPECT_EQ(send({{"id", 2}, {"op", "customstatus"}, {"text", "at lunch"}}).front(), ok(2));
    // The full state is compared, so a new member has to be added here too. The username is empty
    // because signIn() only sets the hub's flag and stores no account.
    EXPECT_EQ(send({{"id", 3}, {"op", "state"}}),
              std::vector<nlohmann::json>{ok(3, {{"signedIn", true},
                                                 {"signingIn", false},
                                                 {"signingOut", false},
                                                 {"reconnecting", false},
                                                 {"username", ""},
                                                 {"onlineStatus", 2},
                                                 {"customStatus", "at lunch"},
                                                 {"lastError", -1},
                                                 {"fastReconnect", false},
                                                 {"background", false},
                                                 {"sending", false}})});
}

TEST_F(ClientControlTest, TheNetworkOpSwitchesTheReachabilityAndRefusesWhatItCannotRead) {
    struct Case {
        nlohmann::json request;
        bool ok;
        // Empty for the requests that must be refused, where there is no new status to compare.
        std::optional<kit::net::Reachability::Status> status;
    };
    using Status = kit::net::Reachability::Status;
    const std::vector<Case> cases = {
        {{{"state", "down"}}, true, Status::NotReachable},
        {{{"state", "mobile"}, {"radio", "CTRadioAccessTechnologyLTE"}}, true, Status::Cellular},
        {{{"state", "up"}}, true, Status::WiFi},
        {{{"state", "sideways"}}, false, std::nullopt},
        {{{"radio", 4}}, false, std::nullopt},
        {nlohmann::json::object(), false, std::nullopt},
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.dump());
        auto request = c.request;
        request["id"] = ++id;
        request["op"] = "network";
        const auto lines = send(request);
        ASSERT_FALSE(lines.empty());
        // The default is the opposite of what is expected, so a reply without "ok" fails in either
        // case.
        EXPECT_EQ(lines.front().value("ok", !c.ok), c.ok);
        if (c.status) {
            EXPECT_EQ(kit::net::Reachability::currentStatus(), *c.status);
        }
    }
    // Set by the "mobile" case and still there after "up" and the three refused requests: a
    // request without a radio leaves it alone, and so does the one whose radio is a number.
    EXPECT_EQ(kit::net::Reachability::radioAccessTechnology(), "CTRadioAccessTechnologyLTE");
    // The reachability is shared by the whole process, so both values set here are taken back, or
    // later tests would see this test's network.
    kit::net::Reachability::setStatusForTesting(std::nullopt);
    kit::net::Reachability::setRadioAccessTechnologyForTesting(std::nullopt);
}

TEST_F(ClientControlTest, RegisterHandsTheAccountToTheHubWhoseRefusalComesAsAnEvent) {
    // Without a login server the command's outcome is an error event; the op
    // answers at once, and the password appears in no line.
    auto lines = send({{"id", 1}, {"op", "register"}, {"username", ""}, {"password", "pw-secret"}});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], ok(1));
    EXPECT_EQ(lines[1].value("event", ""), "EVENT_ERROR");
    EXPECT_EQ(lines[1].value("errorCode", 0), CLIENT_ERROR_INVALID_USERNAME);
    // Looks at the reply as well as the event, since either could echo the request.
    for (const auto& line : lines) EXPECT_EQ(line.dump().find("pw-secret"), std::string::npos);
}

TEST_F(ClientControlTest, AWaitTakesTheKeptEventsUpToItsMatchOrTheNextMatch) {
    // Three events are kept in this order: an info, an error with code 17, a failed sign-in. The
    // first wait goes past the info and takes the error, which leaves only the failed sign-in for
    // the second.
    hub_->sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.connecting"));
    hub_->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_NO_INTERNET));
    hub_->sendEvent(std::make_shared<Event>(EVENT_SIGN_IN_FAILED));
    // Taking the lines does not use up the events: the control keeps them apart for waits that
    // come later.
    EXPECT_EQ(take().size(), 3u) << "each event is written as it comes";

    // By name, and the error code must match too.
    auto lines = send({{"id", 1}, {"op", "wait"}, {"event", "EVENT_ERROR"}, {"errorCode", 17}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].value("id", 0), 1);
    EXPECT_EQ(lines[0]["event"].value("errorCode", 0), 17);
    // The info before the match went with it; by number the failure is next.
    lines = send({{"id", 2}, {"op", "wait"}, {"event", EVENT_INFO}});
    EXPECT_TRUE(lines.empty()) << "nothing kept matches: it waits";
    hub_->sendEvent(SignInCompletedEvent::initWithReconnecting(false));
    hub_->sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.signing_in"));
    // The completed sign-in does not match and is only written. The info matches: it is written as
    // an event line first, and then the reply to wait 2 repeats that line whole.
    lines = take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].value("event", ""), "EVENT_SIGN_IN_COMPLETED");
    EXPECT_EQ(lines[1].value("event", ""), "EVENT_INFO");
    EXPECT_EQ(lines[2], ok(2, {{"event", lines[1]}}));
}

TEST_F(ClientControlTest, WaitsOpenAtOnceTakeTheirOwnEvents) {
    // An empty result means that the wait is open: it gets no reply until its event comes.
    EXPECT_TRUE(send({{"id", 1}, {"op", "wait"}, {"event", "EVENT_SIGN_IN_FAILED"}}).empty());
    EXPECT_TRUE(send({{"id", 2}, {"op", "wait"}, {"event", "EVENT_SIGN_IN_COMPLETED"}}).empty());
    hub_->sendEvent(SignInCompletedEvent::initWithReconnecting(false));
    hub_->sendEvent(std::make_shared<Event>(EVENT_SIGN_IN_FAILED));
    const auto lines = take();
    ASSERT_EQ(lines.size(), 4u);
    // The events come in the reverse order of the waits. Each event line is followed directly by
    // the reply of the wait it ends, so wait 2 is answered before wait 1 and neither holds up the
    // other.
    EXPECT_EQ(lines[1], ok(2, {{"event", lines[0]}}));
    EXPECT_EQ(lines[3], ok(1, {{"event", lines[2]}}));
}

TEST_F(ClientControlTest, QuitAndTheEndOfTheInputEndAMinutesWaitOnTheManualClockAtOnce) {
    // The manual clock stands still at 1000, so the timeout of 60 seconds cannot run out and only
    // the quit or the end of the input can end the wait.
    kit::Clock::useManualTime(1000);
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "the end of the input");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        bool ended = false;
        // Kept in the fixture's member because the quit callback looks there for the input whose
        // open waits it ends.
        input_ = std::make_unique<ControlInput>(fds[0], control_.reader(), writer(), kit::RunLoop::main(),
                                                [&] { ended = true; });
        input_->start();
        // In the quit round both requests go into the pipe with a single write, each ended by a
        // line break.
        const std::string lines = std::string(R"({"id":1,"op":"wait","event":"EVENT_KICKED","timeout":60})") +
                                  "\n" + (quit ? R"({"id":2,"op":"quit"})" "\n" : "");
        ASSERT_EQ(write(fds[1], lines.data(), lines.size()), ssize_t(lines.size()));
        // Closing the only write end is what gives the reader its end of input. In the quit round
        // it stays open, so that the wait can end by the quit alone.
        if (!quit) close(fds[1]);
        ASSERT_TRUE(kit::RunLoop::main()->runUntil(
            [&] {
                // The lines are counted under the lock, as the writer may be called from another
                // thread. Quit must bring two lines; the end of the input brings one and also has
                // to call the end callback.
                std::lock_guard lock(linesMutex_);
                return lines_.size() >= (quit ? 2u : 1u) && (quit || ended);
            },
            1.0));
        const auto replies = take();
        // The quit is answered before the wait it ends, so reply 2 stands ahead of reply 1.
        const std::vector<nlohmann::json> expected =
            quit ? std::vector<nlohmann::json>{ok(2), error(1, "ended by quit")}
                 : std::vector<nlohmann::json>{error(1, "ended: the input ended")};
        EXPECT_EQ(replies, expected);
        EXPECT_EQ(kit::Clock::now(), 1000) << "no time passed on the clock";
        // The input goes first, while the descriptor it reads from is still open.
        input_.reset();
        close(fds[0]);
        // The other round has closed this end already; closing it twice could hit a descriptor
        // that was opened since under the same number.
        if (quit) close(fds[1]);
    }
}

TEST_F(ClientControlTest, AdvanceMovesTheManualClockAndQuitAnswersBeforeItEnds) {
    kit::Clock::useManualTime(1000);
    // A fraction is accepted, and 1000 + 2.5 can be held exactly by a double, so the clock can be
    // compared without a tolerance.
    EXPECT_EQ(send({{"id", 1}, {"op", "advance"}, {"seconds", 2.5}}), std::vector<nlohmann::json>{ok(1)});
    EXPECT_EQ(kit::Clock::now(), 1002.5);
    EXPECT_EQ(send({{"id", 2}, {"op", "advance"}, {"seconds", -1}}).front(),
              error(2, "\"seconds\" must be 0 to 86400"));
    // The single line shows that quit still writes its own reply, and the callback has run by the
    // time the lines are taken.
    EXPECT_EQ(send({{"id", 3}, {"op", "quit"}}), std::vector<nlohmann::json>{ok(3)});
    EXPECT_EQ(quits_, 1);
}

// A person who sets the device's date: the wall clock moves by the shift and runs on
// from there, the monotonic clock and the timers do not move.
TEST_F(ClientControlTest, ClockSetsTheDevicesDateEitherWayAndLeavesTheTimers) {
    const double monotonic = kit::Clock::monotonic();
    const double before = kit::Clock::now();
    EXPECT_EQ(send({{"id", 1}, {"op", "clock"}, {"shift", 8 * 86400}}), std::vector<nlohmann::json>{ok(1)});
    const double after = kit::Clock::now();
    // The shift is 8 days, or 691200 seconds. The wall clock may run on between the two readings,
    // so the difference is at least that, and the limit of 9 days leaves a day for slow runs.
    EXPECT_GE(after - before, 8 * 86400);
    EXPECT_LT(after - before, 9 * 86400);
    // Less than a day here rules out that the monotonic clock took the shift as well.
    EXPECT_LT(kit::Clock::monotonic() - monotonic, 86400);
    EXPECT_EQ(send({{"id", 2}, {"op", "clock"}, {"shift", -8 * 86400}}), std::vector<nlohmann::json>{ok(2)});
    // Shifts are relative: 8 days back from the shifted date, so the clock is now behind the
    // reading taken after the first shift.
    EXPECT_LT(kit::Clock::now() - after, 0);
}

TEST(ControlEventJson, EventsKeepTheirNamesFlagsAndTextsInOrderWithTheWallTime) {
    // The manual clock gives each event the same known time; the quarter of a second has to show
    // up as ".250" in the wall time.
    kit::Clock::useManualTime(1767225600.25);
    const auto bob = User::initWithName("bob");
    struct Case {
        std::shared_ptr<Event> event;
        std::string line;
    };
    // Each line is the event without its two times. The alert is stamped 1767225500, 100 seconds
    // before the clock's time, so its "sent" reads 23:58:20 on the last day of the year before. A
    // type without a name, such as 67, is written as EVENT_67.
    const std::vector<Case> cases = {
        {SignInCompletedEvent::initWithReconnecting(false),
         R"({"event":"EVENT_SIGN_IN_COMPLETED","type":1,"errorCode":0,"reconnecting":false})"},
        {SignOutCompletedEvent::initWithSoft(true, false),
         R"({"event":"EVENT_SIGN_OUT_COMPLETED","type":22,"errorCode":0,"soft":true,"reconnecting":false})"},
        {CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, 5),
         R"({"event":"EVENT_RECONNECT_COUNT_DOWN","type":35,"errorCode":0,"seconds":5})"},
        {ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_HOTSPOT_LOGIN_NEEDED, "Hotspot login needed"),
         R"({"event":"EVENT_ERROR","type":4,"errorCode":45,"errorMessage":"Hotspot login needed"})"},
        // The key in words from the string table.
        {InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.creating_account"),
         R"({"event":"EVENT_INFO","type":3,"errorCode":0,"infoType":1,"message":"status.creating_account",)"
         R"("text":"Creating the account"})"},
        // Numbers without a log name are named for what they announce.
        {std::make_shared<Event>(EVENT_SIGN_IN_CANCELLED),
         R"({"event":"EVENT_SIGN_IN_CANCELLED","type":115,"errorCode":0})"},
        {std::make_shared<Event>(67), R"({"event":"EVENT_67","type":67,"errorCode":0})"},
        {ContactChangeEvent::initWithContactSet({bob}, true),
         R"({"event":"EVENT_CONTACTS_CHANGED","type":117,"errorCode":0,"contacts":["bob"],"statusChange":true})"},
        {SearchResultEvent::initWithContacts({Channel::initWithName("club"), Channel::initWithName("clubs")}, false),
         R"({"event":"EVENT_CHANNEL_SEARCH_COMPLETED","type":36,"errorCode":0,"contacts":["club","clubs"]})"},
        {Event::initWithType(EVENT_CONTACT_ADDED, std::shared_ptr<Contact>(bob)),
         R"({"event":"EVENT_CONTACT_ADDED","type":15,"errorCode":0,"contact":"bob"})"},
        {CallAlertEvent::initWithTimestamp(1767225500, "call me", "ann", "", 1, "h1"),
         R"({"event":"EVENT_CALL_ALERT","type":52,"errorCode":0,"contact":"ann","from":"ann","text":"call me",)"
         R"("level":1,"history":"h1","sent":"2025-12-31T23:58:20.000Z"})"},
    };
    for (const auto& c : cases) {
        auto json = controlEventJson(*c.event);
        SCOPED_TRACE(json.dump());
        EXPECT_EQ(json["wallTime"], "2026-01-01T00:00:00.250Z");
        // Equal without a tolerance, as the manual clock does not move between writing the event
        // and this check.
        EXPECT_EQ(json["monotonic"], kit::Clock::monotonic());
        // The times are checked above and taken out, so that the rest can be compared with a fixed
        // line.
        json.erase("wallTime");
        json.erase("monotonic");
        // Compared as text, so the order of the members counts and not just their values.
        EXPECT_EQ(ControlReply::line(json), c.line);
    }
    // .9996 seconds round to 1000 milliseconds, which must become a full second and not a fourth
    // digit.
    EXPECT_EQ(controlWallTime(1767225600.9996), "2026-01-01T00:00:01.000Z") << "milliseconds carry over";
    EXPECT_EQ(ControlEventWriter::typeOf("EVENT_SIGN_IN_CANCELLED"), 115);
    EXPECT_EQ(ControlEventWriter::typeOf("EVENT_115"), std::nullopt) << "a named number goes by its name";
    EXPECT_EQ(ControlEventWriter::typeOf(115), 115);
    EXPECT_EQ(ControlEventWriter::typeOf("EVENT_KICKED"), EVENT_KICKED);
}

TEST_F(ClientControlTest, AlertOpsCheckTheirMembersAndTheirTargets) {
    signIn();
    hub_->makeClientQueue();
    hub_->getContactList()->add(User::initWithName("bob"));
    hub_->getContactList()->add(Channel::initWithName("news"));
    struct Case {
        nlohmann::json request;
        std::string error;
    };
    // The text of 141 characters is one past the limit. An alert takes levels 1 to 3 while
    // "alertlevel" also takes 0, so 4 is refused by both but with different ranges. Bob is listed,
    // so his location request gets past the user check and is refused for the location services.
    const std::vector<Case> cases = {
        {{{"op", "alert"}, {"text", "hi"}}, "give either \"user\" or \"channel\""},
        {{{"op", "alert"}, {"user", "bob"}, {"channel", "news"}}, "give either \"user\" or \"channel\""},
        {{{"op", "alert"}, {"user", "bob"}, {"text", 5}}, "\"text\" must be a text"},
        {{{"op", "alert"}, {"user", "bob"}, {"text", std::string(141, 'a')}}, "\"text\" is longer than 140 characters"},
        {{{"op", "alert"}, {"user", "eve"}}, "no such user"},
        {{{"op", "alert"}, {"channel", "elsewhere"}}, "no such channel"},
        {{{"op", "alert"}, {"channel", "news"}, {"level", 4}}, "\"level\" must be 1 to 3"},
        {{{"op", "location"}}, "\"user\" must be a text"},
        {{{"op", "location"}, {"user", "eve"}}, "no such user"},
        {{{"op", "location"}, {"user", "bob"}}, "location services are off"},
        {{{"op", "alertlevel"}}, "\"channel\" must be a text"},
        {{{"op", "alertlevel"}, {"channel", "elsewhere"}}, "no such channel"},
        {{{"op", "alertlevel"}, {"channel", "news"}, {"level", 4}}, "\"level\" must be 0 to 3"},
    };
    int id = 0;
    for (const auto& c : cases) {
        auto request = c.request;
        request["id"] = ++id;
        // Exactly one line per request: a refused alert leaves no event behind.
        EXPECT_EQ(send(request), std::vector<nlohmann::json>{error(id, c.error)}) << request.dump();
    }
}

// A picture file that is not sent says why: one that does not read, and a PNG past
// the decoder's bounds, which was called unreadable as well, told as too large with
// its size.
TEST_F(ClientControlTest, APictureFileThatIsNotSentTellsWhy) {
    signIn();
    hub_->getContactList()->add(User::initWithName("bob"));
    const auto folder = std::filesystem::path(std::getenv("TOVIK_HOME"));
    auto file = [&folder](const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before its path is handed out.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (folder / name).string();
    };
    // The second file has a PNG's name but holds plain text, so the content decides and not the
    // ending. The third is a real PNG with 8000 pixels a side against the 4096 allowed, and its
    // text has to give both sizes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {(folder / "missing.png").string(), "\"file\" is not a readable PNG or JPEG"},
        {file("notes.png", {'n', 'o', 't', 'e', 's'}), "\"file\" is not a readable PNG or JPEG"},
        {file("big.png", test::blackPng(8000, 8000)),
         "\"file\" is too large: a PNG of 8000x8000 pixels (at most 4096x4096)"},
    };
    int id = 0;
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path);
        ++id;
        EXPECT_EQ(send({{"id", id}, {"op", "picture"}, {"user", "bob"}, {"file", path}}),
                  std::vector<nlohmann::json>{error(id, text)});
    }
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

TEST_F(ClientControlTest, TalkNamesOneListedContactAndTheAudioTimelineComesAsEventLines) {
    // Bob is listed but "news" is not, and signIn() is not called: talk checks its members and its
    // target before it asks for a sign-in, so these errors come while signed out.
    hub_->getContactList()->add(User::initWithName("bob"));
    struct Case {
        nlohmann::json request;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{"op", "talk"}}, "give either \"user\" or \"channel\""},
        {{{"op", "talk"}, {"user", "bob"}, {"channel", "news"}}, "give either \"user\" or \"channel\""},
        {{{"op", "talk"}, {"user", "eve"}}, "no such user"},
        {{{"op", "talk"}, {"channel", "news"}}, "no such channel"},
    };
    int id = 0;
    for (const auto& c : cases) {
        auto request = c.request;
        request["id"] = ++id;
        EXPECT_EQ(send(request), std::vector<nlohmann::json>{error(id, c.error)}) << request.dump();
    }
    ++id;
    // With no talk under way, release is an error rather than a silent success.
    EXPECT_EQ(send({{"id", id}, {"op", "release"}}),
              std::vector<nlohmann::json>{error(id, "no message is being sent")});

    auto& device = kit::audio::AudioDevice::instance();
    // The first call starts the audio timeline and brings one line. The device is one instance for
    // the whole process, so a timeline begun earlier would leave this take empty.
    device.inputStartFrame(16000);
    const auto started = take();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["event"], "audio_in_start");
    // The event has to carry the timeline's own start, not the time at which the line was written,
    // so that other times can be set against it.
    EXPECT_DOUBLE_EQ(started[0]["monotonic"].get<double>(), *device.timelineStart());
    device.inputStartFrame(16000);
    EXPECT_TRUE(take().empty()) << "the timeline begins once";

    const auto folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "out";
    std::string failure;
    // The call fills in the reason when it fails, and the message prints it.
    ASSERT_TRUE(device.virtualBackend()->setOutputFolder(folder, failure)) << failure;
    {
        // The sink lives only in this block and is gone before the lines are taken. The 12.5 given
        // at the opening is the time the segment's line has to carry.
        auto sink = device.virtualBackend()->openOutput({16000, 1}, 12.5);
        const std::vector<int16_t> samples(160, 7);
        sink->write(samples.data(), samples.size());
    }
    const auto written = take();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["event"], "audio_out_segment");
    EXPECT_EQ(written[0]["monotonic"], 12.5);
    // The line names the segment's file, which must exist by the time the event is read.
    EXPECT_TRUE(std::filesystem::exists(written[0]["file"].get<std::string>()));
}

}  // namespace
}  // namespace tovik
