// The contact, channel and conversation ops of the client's control: their
// argument checks and what an accepted one hands to the hub.
#include "control/ContactControl.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "hub/TovikClient.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tovik {
namespace {

using nlohmann::json;

// Each test gets a fresh hub, signed in, that lists the user bob and the conversation room_. A
// request goes in through reader_, reaches an op of control_, and its reply comes back as the
// return value of send(), while the tests look at hub_ and room_ for what the op changed.
class ContactControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Signed in once the command thread, which starts signed out, runs.
        hub_->start();
        // If the thread does not come up in time, the assertion leaves SetUp and gtest skips the
        // test body, so no test runs against a half-built list.
        ASSERT_TRUE(test::eventually([&] { return hub_->running(); }));
        hub_->setSignedIn(true);
        hub_->getContactList()->add(User::initWithName("bob"));
        hub_->getContactList()->addConversation(room_, 1);
    }
    // The writer fills a local by reference, so this suits ops that answer before handle()
    // returns. With no answer the result is a null json, which equals none of the expected
    // objects.
    json send(const json& request) {
        json reply;
        reader_.handle(request.dump(), [&](const std::string& line) { reply = json::parse(line); });
        return reply;
    }

    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>("device");
    // Kept as a member because the list holds this same object: the tests read its name and its
    // removed mark after a request has named it by "c##4".
    std::shared_ptr<Conversation> room_ = Conversation::initWithId("c##4", "old", std::nullopt, 2, "bob", 0);
    ControlLineReader reader_;
    // Declared last, since it is built from hub_ and reader_ and must be destroyed before them.
    ContactControl control_{hub_, reader_};
};

TEST_F(ContactControlTest, ARequestWithoutItsNamesOrNamingNothingListedIsRefused) {
    const std::vector<std::pair<json, std::string>> cases = {
        {{{"op", "add"}}, "\"username\" must be a text, not empty"},
        {{{"op", "block"}, {"username", ""}}, "\"username\" must be a text, not empty"},
        {{{"op", "remove"}, {"username", "nobody"}}, "\"nobody\" is not in the contact list"},
        {{{"op", "remove"}, {"channel", "nowhere"}}, "\"nowhere\" is not in the contact list"},
        {{{"op", "channeladd"}, {"channel", 5}}, "\"channel\" must be a text, not empty"},
        {{{"op", "channeladd"}, {"channel", "news"}, {"password", ""}}, "\"password\" must be a text, not empty"},
        {{{"op", "channelconnect"}}, "\"channel\" must be a text, not empty"},
        {{{"op", "channelsearch"}, {"text", 3}}, "\"text\" must be a text"},
        {{{"op", "channelmute"}, {"channel", "news"}}, "\"username\" must be a text, not empty"},
        {{{"op", "channelmute"}, {"channel", "news"}, {"username", "ben"}, {"duration", 0}},
         "\"duration\" must be 1 to 31536000 seconds"},
        {{{"op", "channelmute"}, {"channel", "news"}, {"username", "ben"}, {"duration", "1h"}},
         "\"duration\" must be 1 to 31536000 seconds"},
        {{{"op", "channelmute"}, {"channel", "nowhere"}, {"username", "ben"}}, "\"nowhere\" is not a listed channel"},
        {{{"op", "conversationcreate"}, {"users", json::array()}}, "\"users\" must be an array of user names, not empty"},
        {{{"op", "conversationcreate"}, {"users", {"bob", 3}}}, "\"users\" must be an array of user names, not empty"},
        {{{"op", "conversationrename"}, {"conversation", "c##4"}}, "\"name\" must be a text"},
        {{{"op", "conversationrename"}, {"conversation", "c##0"}, {"name", "x"}}, "\"c##0\" is not a listed conversation"},
        {{{"op", "conversationleave"}, {"conversation", "c##0"}}, "\"c##0\" is not a listed conversation"},
    };
    int id = 0;
    for (const auto& [request, error] : cases) {
        SCOPED_TRACE(request.dump());
        json line = request;
        // A new id for each case shows that the reply belongs to this request and not to the one
        // before.
        line["id"] = ++id;
        // The whole object is compared, so a surplus member in the reply fails the case as well as
        // a wrong text.
        EXPECT_EQ(send(line), json({{"id", id}, {"ok", false}, {"error", error}}));
    }
    // One refused rename did name the listed "c##4" and lacked just the new name, so an op that
    // changed the conversation before checking would show here.
    EXPECT_EQ(room_->conversationName(), "old");
    EXPECT_FALSE(room_->removed());
}

TEST_F(ContactControlTest, AnAcceptedRequestReachesTheHub) {
    // The order matters: the channel is added before it is connected, and bob and "c##4" are used
    // here before the second list removes them.
    const std::vector<json> accepted = {
        {{"op", "add"}, {"username", "carl"}},
        {{"op", "block"}, {"username", "dave"}},
        {{"op", "unblock"}, {"username", "dave"}},
        {{"op", "channeladd"}, {"channel", "news"}, {"password", "pw"}},
        {{"op", "channelconnect"}, {"channel", "news"}},
        {{"op", "channeldisconnect"}, {"channel", "news"}},
        {{"op", "channelsearch"}, {"text", "ne"}},
        {{"op", "conversationcreate"}, {"users", {"bob"}}},
        {{"op", "conversationrename"}, {"conversation", "c##4"}, {"name", "new"}},
    };
    // A removal and a leave change the list kept here also while signed out.
    const std::vector<json> local = {
        {{"op", "remove"}, {"username", "bob"}},
        {{"op", "conversationleave"}, {"conversation", "c##4"}},
    };
    int id = 0;
    for (const auto* requests : {&accepted, &local}) {
        // Signed in for the first list and signed out for the second; the pointer comparison tells
        // which one is running. The ids run on, 1 to 9 and then 10 and 11.
        hub_->setSignedIn(requests == &accepted);
        for (auto request : *requests) {
            SCOPED_TRACE(request.dump());
            request["id"] = ++id;
            EXPECT_EQ(send(request), json({{"id", id}, {"ok", true}}));
        }
    }
    // Signed out, the leave only marks the conversation.
    EXPECT_TRUE(room_->removed());
}

TEST_F(ContactControlTest, AMuteMarksTheUserMutedInTheChannelAsTheModeratorToolsDo) {
    const auto news = Channel::initWithName("news");
    // The channel has to be listed first, or the op would answer that "news" is not a listed
    // channel.
    ASSERT_TRUE(hub_->getContactList()->add(news));
    for (const auto& [user, more] : {std::pair{"ben", json{{"duration", 3600}}}, std::pair{"eve", json::object()}}) {
        SCOPED_TRACE(user);
        json request = {{"op", "channelmute"}, {"channel", "news"}, {"username", user}, {"id", 1}};
        // For ben this adds a duration of 3600; for eve the empty object changes nothing, so the
        // mute goes out without a duration.
        request.update(more);
        EXPECT_EQ(send(request), json({{"id", 1}, {"ok", true}}));
        EXPECT_TRUE(news->isUserMutedEx(user));
    }
    // A user no request named stays unmuted, so the mute is kept per user and not for the whole
    // channel.
    EXPECT_FALSE(news->isUserMutedEx("bob"));
}

}  // namespace
}  // namespace tovik
