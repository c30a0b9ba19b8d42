/*
 * Checks how voice messages are packed into a share and how the hub hands that share to a web
 * service. ShareDescription::build turns the items into JSON entries and joins their audio into
 * one block. The hub sends the description to /share/meta/, takes an id from the answer, sends the
 * audio to /share/upload/ under that id and reports the outcome in one SharedMessagesEvent. The
 * fixture puts the server, the deployment and the account in place before it makes the hub. Events
 * arrive through the main run loop, so the tests run it while they wait.
 */
#include "foundation/Constants.h"
#include "foundation/RsaKeys.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "signin/ShareDescription.h"
#include "testnet/WebServer.h"

#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"
#include "support/WebTls.h"

#include <gtest/gtest.h>

#include <map>

namespace tovik {
namespace {

// Builds a voice message of the given size and direction; with channel set, the contact name is
// that of a channel.
std::shared_ptr<HistoryItemAudio> voice(bool outgoing, const std::string& contact, int32_t size, bool channel = false) {
    std::shared_ptr<HistoryItemAudio> item;
    if (outgoing) {
        item = std::make_shared<HistoryItemAudioOut>();
    } else {
        item = std::make_shared<HistoryItemAudioIn>();
    }
    item->setContactName(contact);
    item->setContactChannel(channel);
    item->setDataInfo(size, 0, 1200);
    // The fraction of .7 shows how the date is made: the test expects 1'700'000'000, so it is cut
    // off, where rounding would give one second more.
    item->setTimestamp(1'700'000'000.7);
    return item;
}

TEST(ShareDescription, EachVoiceMessageStartsWhereTheOnesBeforeItEnd) {
    // Sizes 100, none for the alert, 0, 250 and 50: the two items without audio sit in the middle,
    // where a wrong offset or index would show.
    const std::vector<std::shared_ptr<HistoryItem>> items = {
        voice(true, "bob", 100), std::make_shared<HistoryItemAlert>(), voice(false, "carl", 0),
        voice(false, "carl", 250), voice(true, "news", 50, true)};
    // Keyed by plain pointers, which stay valid because items owns the objects throughout the
    // test.
    std::map<const HistoryItem*, std::vector<uint8_t>> stored;
    uint8_t fill = 1;
    // Gives each voice message its own byte value, also the empty one: items 0, 2, 3 and 4 get 1,
    // 2, 3 and 4. A piece in the wrong place is then seen from its first byte.
    for (const auto& item : items)
        if (const auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(item))
            stored[item.get()] = std::vector<uint8_t>(static_cast<size_t>(audio->getAudioDataSize()), fill++);
    const auto share = ShareDescription::build(items, "ann", [&](const std::shared_ptr<HistoryItem>& item) {
        // at throws for an item that has no audio, so build must not ask for the alert's data.
        return std::optional(stored.at(item.get()));
    });
    ASSERT_EQ(share.messages.size(), 3u) << "the alert and the empty message are left out";
    EXPECT_EQ(share.upload.size(), 400u);
    // Each start is the sum of the sizes before it: 0, then 100, then 100 + 250 = 350. The last 50
    // bytes bring the upload to 400.
    const int starts[] = {0, 100, 350};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(share.messages[i]["start"], starts[i]);
        // Maps a message back to its item across the two that were left out: message 0 is item 0,
        // message 1 is item 3 and message 2 is item 4.
        EXPECT_EQ(share.upload.at(static_cast<size_t>(starts[i])), stored.at(items[i == 0 ? 0 : i + 2].get()).front());
        EXPECT_EQ(share.messages[i]["date"], 1'700'000'000);
        EXPECT_EQ(share.messages[i]["duration"], 1200);
    }
    EXPECT_EQ(share.messages[0]["from"], "ann");
    EXPECT_EQ(share.messages[0]["to"], "bob");
    // For a received message the contact is the sender and the account's user the receiver.
    EXPECT_EQ(share.messages[1]["from"], "carl");
    EXPECT_EQ(share.messages[1]["to"], "ann");
    // A message to a channel names it under its own key in place of "to", so a reader can tell a
    // channel from a user of the same name.
    EXPECT_EQ(share.messages[2]["toChannel"], "news");
    EXPECT_FALSE(share.messages[2].contains("to"));
}

class SharedEvents : public EventListener {
public:
    // Drops other events, so that share can count outcomes by the length of the list.
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (const auto shared = std::dynamic_pointer_cast<const SharedMessagesEvent>(event)) events.add(shared);
    }
    test::Recorder<std::shared_ptr<const SharedMessagesEvent>> events;
};

// The sharing service on a testnet web server over TLS with a test root, as the
// deployment names it.
class Sharing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::serveTrusted(web, [&](nlohmann::json& deployment) {
            deployment["customization"]["sharingHost"] = web.authority();
            deployment["customization"]["sharingScheme"] = "https";
        }));
        // The name must be the one useKeyPair registers the key for, since the service checks the
        // signature against that user's key.
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "secret", "", false));
        hub = std::make_shared<TovikClient>("device-1");
        hub->addListener(listener);
    }
    // Lets the service check the hub's signatures. A test that wants signed requests calls this
    // before it shares; one that leaves it out finds the hub without a valid pair.
    void useKeyPair() {
        web.pages().setUserKey("ann", hub->getRSAKeyPair()->getKeyPublic()->serialize().value_or(""));
    }
    // The outcome of one share with the title.
    std::shared_ptr<const SharedMessagesEvent> share(const std::string& title) {
        // Counted beforehand so that share can be called again and again in one test and still
        // wait for its own event.
        const size_t before = listener->events.values().size();
        hub->shareMessages({voice(true, "bob", 10)}, title, "a walk");
        test::eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return listener->events.values().size() > before;
        });
        const auto events = listener->events.values();
        // Asks for exactly one new event. When none came the result is null, so callers check it
        // before they read it.
        EXPECT_EQ(events.size(), before + 1) << title;
        return events.size() > before ? events.back() : nullptr;
    }

    testnet::WebServer web;
    // Made once the deployment is in place: the hub reads it.
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<SharedEvents> listener = std::make_shared<SharedEvents>();
};

TEST_F(Sharing, ASignedShareIsDescribedThenUploadedUnderItsId) {
    useKeyPair();
    const auto outcome = share("Hike");
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->messageType(), 0);
    // The link uses http although the service itself is reached over https, and it ends in the id
    // that the service gave out.
    EXPECT_EQ(outcome->messageUrl(), "http://" + web.authority() + "/shared/share-1");
    const auto meta = web.pages().hits("/share/meta/");
    ASSERT_EQ(meta.size(), 1u);
    EXPECT_TRUE(meta[0].signatureValid);
    const auto description = nlohmann::json::parse(meta[0].body);
    EXPECT_EQ(description["user"], "ann");
    EXPECT_EQ(description["title"], "Hike");
    EXPECT_EQ(description["messages"].size(), 1u);
    const auto upload = web.pages().hits("/share/upload/");
    ASSERT_EQ(upload.size(), 1u);
    // The same id as in the link, which ties the uploaded audio to its description.
    EXPECT_EQ(upload[0].path, "/share/upload/share-1");
    EXPECT_TRUE(upload[0].signatureValid) << "signed over the id";
    EXPECT_EQ(upload[0].headers.at("User"), "ann");
    EXPECT_EQ(upload[0].headers.at("Content-Type"), "application/octet-stream");
}

TEST_F(Sharing, EveryOutcomeIsOneEvent) {
    useKeyPair();
    const std::string busy = SystemHelper::localize("service_busy");
    // The title selects the service's scripted reaction; the other members are what the event must
    // then say.
    struct Case {
        const char* title;
        int kind;
        std::string url;
        std::string message;
    };
    // Kind 0 brings a link, 1 is a failure before the upload and 2 a refused upload. A duplicate
    // needs no upload: its link is the one from the service or, failing that, is built from the
    // web address and the id. An error without a text and an answer without an id both fall back
    // to the busy text.
    const std::vector<Case> cases = {
        {"duplicate", 0, "http://share.example/s/dup-1", ""},
        {"duplicate-bare", 0, Constants::webUrl() + "/shared/dup-2", ""},
        {"error", 1, "", "Sharing is paused"},
        {"error-bare", 1, "", busy},
        {"no-id", 1, "", busy},
        {"refused-upload", 2, "", "Upload refused"},
    };
    for (const auto& c : cases) {
        const auto outcome = share(c.title);
        ASSERT_NE(outcome, nullptr) << c.title;
        EXPECT_EQ(outcome->messageType(), c.kind) << c.title;
        EXPECT_EQ(outcome->messageUrl(), c.url) << c.title;
        EXPECT_EQ(outcome->message(), c.message) << c.title;
    }
    // The hits add up over all six cases, so a duplicate or an early error that went on to upload
    // would raise the count.
    EXPECT_EQ(web.pages().hits("/share/upload/").size(), 1u) << "only the refused upload was tried";

    // Comes last because the cases above need the server. A service that cannot be reached must
    // look to the user like a busy one.
    web.stop();
    const auto unreachable = share("Hike");
    ASSERT_NE(unreachable, nullptr);
    EXPECT_EQ(unreachable->messageType(), 1);
    EXPECT_EQ(unreachable->message(), busy);
}

TEST_F(Sharing, WithoutAKeyPairNothingIsSigned) {
    // useKeyPair is left out on purpose, and the check comes first to show that the hub has no
    // pair when it shares.
    EXPECT_FALSE(hub->isRSAKeyPairValid());
    const auto outcome = share("Hike");
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->messageType(), 1) << "the service wants a signature";
    const auto meta = web.pages().hits("/share/meta/");
    ASSERT_EQ(meta.size(), 1u);
    // The description is still sent, only without the "Sign" header; it is the service that turns
    // it down.
    EXPECT_EQ(meta[0].headers.count("Sign"), 0u);

    // Calls the hub directly, because share puts a voice message in. An empty list must still end
    // in an event, the second after the one above.
    hub->shareMessages({}, "none", "");
    test::eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        return listener->events.values().size() >= 2;
    });
    EXPECT_EQ(listener->events.values().back()->messageType(), 1) << "nothing to share";
    // Still the one hit from the first share, so the empty one failed without asking the service.
    EXPECT_EQ(web.pages().hits("/share/meta/").size(), 1u);
}

TEST_F(Sharing, AConfiguredAccountHasANameAndAPassword) {
    EXPECT_TRUE(hub->isUserConfigured());
    // Replaces the active account by one with a name but no password. The same hub now answers
    // differently, so it looks at the account when asked and not only when it is made.
    test::activateStoredAccount(std::make_shared<AccountEntry>("bob", "", "", false));
    EXPECT_FALSE(hub->isUserConfigured());
}

}  // namespace
}  // namespace tovik
