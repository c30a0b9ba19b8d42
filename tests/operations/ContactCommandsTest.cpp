// The contact commands against the test network on both roads: what reaches the
// login server, the supernode or the smart supernode, the local list and the events.
#include "RoadsFixture.h"

#include "hub/events/ContactEvents.h"
#include "kit/log/Log.h"

#include <functional>

namespace tovik::test {
namespace {

using nlohmann::json;

// Runs contact commands against the test network, on road 1 (classic) or road 2 (supernode), and
// checks their effects. A case holds the road, the command to call on the hub and a condition that
// becomes true once its effects are visible. The fixture prepares the same accounts, list and
// directory for each case, chooses the road, calls the command once and polls the condition. A
// second fixture sends the same contact request twice on both roads and checks that the repeat
// goes no further than the log.
struct CommandCase {
    const char* what;
    int road;
    std::function<void(TovikClient&)> act;
    // Reached once the command has done its work.
    std::function<bool(class ContactCommands&)> done;
};

// The conditions in the case table are plain lambdas outside the class, so the helpers they call
// are public and wrap the fixture's own members.
class ContactCommands : public RoadsTest, public ::testing::WithParamInterface<CommandCase> {
public:
    bool listed(const std::string& name) const { return list_->getUser(name) != nullptr; }
    bool channelListed(const std::string& name) const { return list_->getChannel(name) != nullptr; }
    bool ignored(const std::string& name) const { return list_->isIgnored(name); }
    // The quotes are part of the search, so bob is not found inside a longer name such as bobby.
    bool savedWith(const std::string& name) const { return savedList().find('"' + name + '"') != std::string::npos; }
    // The whole JSON object is compared: an edit with an additional or missing field does not
    // match, while the order of its keys makes no difference.
    bool editSent(const json& edit) const {
        const auto edits = smart_.edits();
        return std::find(edits.begin(), edits.end(), edit) != edits.end();
    }
    bool sawEvent(int type) { return delivered(type); }
    // A user added without authorization is asked for it in the subscription.
    bool askedToAuthorize(const std::string& user) const { return commands_->awaitingAuthorization().count(user) != 0; }
    bool declinedAtSupernode(const std::string& user) const { return commands_->declined().count(user) != 0; }
    bool ignoredAtSupernode(const std::string& user) const { return commands_->ignoreList().count(user) != 0; }
    std::vector<json> unsubscribes() const { return commands_->commandsNamed("part_unsubscribe"); }

protected:
    void SetUp() override {
        RoadsTest::SetUp();
        useRoad(GetParam().road);
        // The cases rely on this starting point: bob has an account but is not listed, carl and
        // club are listed, erin is ignored, and news exists in the directory without being listed.
        // A name in none of these places, such as nowhere, is unknown to the login server.
        accounts_->add("bob", testnet::LoginAccount{});
        list_->add(User::initWithName("carl"));
        list_->add(Channel::initWithName("club"));
        list_->addIgnore("erin");
        directory().add("news", testnet::LoginChannel{});
    }
};

TEST_P(ContactCommands, ReachesTheServersAndTheListAsItsRoadSays) {
    GetParam().act(*hub_);
    // The condition is evaluated repeatedly until it holds, so it must tolerate being called early
    // and more than once. The command itself ran only once, before the polling.
    EXPECT_TRUE(eventually([&] { return GetParam().done(*this); }));
    deliverEvents();
}

// Road 1 changes the list and saves it whole, while road 2 sends the change as an edit. Declining
// differs by number on the classic road: a single declined name is not ignored, but several names
// are, even with the block flag false, and a listed one is also taken off the list. Test names
// come from the position in this table, so a case inserted in the middle renames those after it.
const CommandCase kCases[] = {
    {"classic add: listed, saved whole, asked to authorize, event 15", 1,
     [](TovikClient& hub) { hub.addContact("bob", false); },
     [](ContactCommands& t) {
         return t.listed("bob") && t.savedWith("bob") && t.askedToAuthorize("bob") && t.sawEvent(EVENT_CONTACT_ADDED);
     }},
    {"supernode add: listed, one edit, event 15", 2, [](TovikClient& hub) { hub.addContact("bob", false); },
     [](ContactCommands& t) {
         // As edits are compared whole, this also shows that no invite field is sent when the call
         // gives no code; the next case, with K7, expects one.
         return t.listed("bob") && t.editSent({{"command", "add_contact"}, {"name", "bob"}}) &&
                t.sawEvent(EVENT_CONTACT_ADDED);
     }},
    {"supernode add with an invitation code", 2, [](TovikClient& hub) { hub.addContact("bob", false, "K7", false); },
     [](ContactCommands& t) { return t.editSent({{"command", "add_contact"}, {"name", "bob"}, {"invite", "K7"}}); }},
    {"classic remove: gone, saved, unsubscribed", 1,
     [](TovikClient& hub) { hub.removeContact(hub.getContactList()->getUser("carl"), false); },
     [](ContactCommands& t) { return !t.listed("carl") && t.savedWith("club") && !t.unsubscribes().empty(); }},
    {"supernode remove: gone, one edit", 2,
     [](TovikClient& hub) { hub.removeContact(hub.getContactList()->getUser("carl"), false); },
     [](ContactCommands& t) {
         // The channel flag tells the server which kind of contact is meant. It is sent as false
         // for a user, not left out.
         return !t.listed("carl") && t.editSent({{"command", "remove_contact"}, {"name", "carl"}, {"channel", false}});
     }},
    {"supernode remove of a channel", 2,
     [](TovikClient& hub) { hub.removeContact(hub.getContactList()->getChannel("club"), false); },
     [](ContactCommands& t) {
         return t.editSent({{"command", "remove_contact"}, {"name", "club"}, {"channel", true}}) &&
                t.sawEvent(EVENT_TRACKER);
     }},
    {"search: event 14 with the login server's users", 1, [](TovikClient& hub) { hub.searchContact("bob"); },
     [](ContactCommands& t) {
         // The event has to be there before its contents are read, so an early poll ends here and
         // the next one tries again.
         if (!t.sawEvent(EVENT_CONTACT_SEARCH_COMPLETED)) return false;
         const auto found = t.first<SearchResultEvent>(EVENT_CONTACT_SEARCH_COMPLETED);
         // Exactly one result is expected, which also rules out listed contacts being mixed in
         // with the login server's answer.
         return found && found->contacts().size() == 1 && found->contacts()[0]->name() == "bob";
     }},
    {"classic decline: declined at the supernode, not ignored", 1,
     [](TovikClient& hub) { hub.declineContactRequest("dave", false); },
     [](ContactCommands& t) { return t.declinedAtSupernode("dave") && !t.ignored("dave"); }},
    {"supernode decline: one edit", 2, [](TovikClient& hub) { hub.declineContactRequest("dave", false); },
     [](ContactCommands& t) { return t.editSent({{"command", "decline_contact"}, {"name", "dave"}}); }},
    {"classic block: ignored here and at the supernode", 1,
     [](TovikClient& hub) { hub.declineContactRequest("dave", true); },
     [](ContactCommands& t) { return t.ignored("dave") && t.ignoredAtSupernode("dave") && t.savedWith("dave"); }},
    {"supernode block: ignored, one edit", 2, [](TovikClient& hub) { hub.declineContactRequest("dave", true); },
     [](ContactCommands& t) {
         // A single blocked name travels as a string; the call for several sends an array under
         // the same key.
         return t.ignored("dave") && t.editSent({{"command", "block_contact"}, {"name", "dave"}});
     }},
    {"supernode block of several", 2, [](TovikClient& hub) { hub.declineContactRequests({"dave", "fay"}, true); },
     [](ContactCommands& t) {
         return t.ignored("fay") && t.editSent({{"command", "block_contact"}, {"name", {"dave", "fay"}}});
     }},
    {"classic decline of several ignores them all", 1,
     [](TovikClient& hub) { hub.declineContactRequests({"carl", "fay"}, false); },
     [](ContactCommands& t) { return t.ignored("carl") && t.ignored("fay") && !t.listed("carl"); }},
    {"supernode unblock: no longer ignored, one edit", 2, [](TovikClient& hub) { hub.unblockContacts({"erin"}); },
     [](ContactCommands& t) {
         // Unblocking sends an array even for one name, unlike blocking.
         return !t.ignored("erin") && t.editSent({{"command", "unblock_contact"}, {"name", {"erin"}}});
     }},
    {"classic channel add: subscribed at the login server and connected, event 27", 1,
     [](TovikClient& hub) { hub.addChannel("news"); },
     [](ContactCommands& t) {
         // The lookup gives a pointer that is tested first. The subscriber expected at the login
         // server is ann, the user of this client.
         const auto news = t.directory().find("news");
         return news && news->subscribers.count("ann") && t.sawEvent(EVENT_CHANNEL_ADDED) &&
                t.savedWith("news");
     }},
    {"supernode channel add with a password: one edit with the password-only hash", 2,
     [](TovikClient& hub) { hub.addChannel("news", std::string("0a1b")); },
     [](ContactCommands& t) {
         // The hash goes out exactly as it was given to addChannel, under passhash.
         return t.editSent({{"command", "add_contact"}, {"name", "news"}, {"channel", true}, {"passhash", "0a1b"}}) &&
                t.sawEvent(EVENT_CHANNEL_ADDED);
     }},
    {"classic add of a listed channel: ErrorEvent 15", 1, [](TovikClient& hub) { hub.addChannel("club"); },
     [](ContactCommands& t) { return t.deliveredError(CLIENT_ERROR_DUPLICATE_CHANNEL); }},
    {"supernode add of a listed channel: ErrorEvent 15, nothing sent", 2,
     [](TovikClient& hub) { hub.addChannel("club"); },
     [](ContactCommands& t) { return t.deliveredError(CLIENT_ERROR_DUPLICATE_CHANNEL) && t.editsNamed("add_contact").empty(); }},
    {"classic add of a channel the login server refuses: taken out again", 1,
     [](TovikClient& hub) { hub.addChannel("nowhere"); },
     [](ContactCommands& t) {
         // Both halves are needed: the error shows that the refusal arrived, and only then does
         // the channel's absence mean it was taken out and not merely not added yet.
         return t.deliveredError(CLIENT_ERROR_INVALID_CHANNEL) && !t.channelListed("nowhere");
     }},
};

// Lets a failing test show the case's description instead of a dump of bytes. It must stay in the
// namespace of CommandCase, or GoogleTest will not find it.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(Roads, ContactCommands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // rules out the descriptions with their spaces and colons; the index
                             // is used instead, starting with Case0.
                             return "Case" + std::to_string(info.index);
                         });

// A repeated request to a listed user inside the hour is only logged; the hour
// itself is the duplicate manager's (its own tests move the clock past it).
class RepeatedRequests : public RoadsTest, public ::testing::WithParamInterface<int> {};

// Bob is already on the list, so the first call is itself a resend. It must go out, and only the
// second is held back.
TEST_P(RepeatedRequests, ARepeatInsideTheHourOnlyLogs) {
    useRoad(GetParam());
    list_->add(User::initWithName("bob"));
    kit::log::Capture capture;
    // Adds up both ways a request can leave, an edit on road 2 and a subscribe command on road 1,
    // so that the same checks serve both roads.
    const auto requestsSent = [&] { return editsNamed("add_contact").size() + commands_->commandsNamed("subscribe").size(); };
    const size_t before = requestsSent();
    hub_->addContact("bob", false);  // registers the request and sends it
    EXPECT_TRUE(eventually([&] { return requestsSent() > before; }));
    // Lets everything the first call caused arrive before the count is taken. A late command would
    // otherwise be blamed on the repeat.
    drainCommands();
    const size_t sent = requestsSent();
    hub_->addContact("bob", false);
    // The log line proves that the repeat was handled. Without waiting for it, the equal counts
    // below could simply mean that the hub had not reached it yet.
    EXPECT_TRUE(eventually([&] { return capture.contains("Ignore duplicate Resend Contact Request"); }));
    drainCommands();
    EXPECT_EQ(requestsSent(), sent);
}

INSTANTIATE_TEST_SUITE_P(Roads, RepeatedRequests, ::testing::Values(1, 2));

}  // namespace
}  // namespace tovik::test
